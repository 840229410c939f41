#pragma once
// What the tests of the registration and mail windows share: the shipped
// language texts, a fake web host on loopback named in Brimfall.ini, and a
// stand-in for the online window.
#include "online/session/OnlineLinks.h"
#include "tests/support/FakeHttpServer.h"
#include "tests/support/Support.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

// The online window as the two windows see it: what they asked of it.
class FakeOnlineWindow : public OnlineWindowLink {
public:
    struct Registration {
        std::string userName, password, mail, reply;
        bool operator==(const Registration&) const = default;
    };

    void SendRegister(const std::string& userName, const std::string& password, const std::string& mail,
                      const std::string& reply) override;
    std::string LoginName() const override { return loginName; }
    void ShowOnlineWindow() override { ++shown; }
    void EnableOnlineWindow() override { ++enabled; }

    std::string loginName = "Tester";
    std::vector<Registration> sent;
    int shown = 0;
    int enabled = 0;
    // The write fails as on a dropped connection.
    bool sendFails = false;
};

// The decoding of a form body or query value, as a web host does it.
std::string formDecode(const std::string& encoded);
// name and decoded value of each field of a body "a=1&b=2&".
std::vector<std::pair<std::string, std::string>> formFields(const std::string& body);

struct WebTest : ::testing::Test {
    support::FakeHttpServer web;
    FakeOnlineWindow online;

    WebTest();
    ~WebTest() override;

    // Brimfall.ini names this web host (the fake one by default).
    void useWebHost(const std::string& host);
    // The boxes shown so far, as "kind: text".
    std::vector<std::string> boxes() const;
    // An address on loopback where nothing listens.
    static std::string unreachableHost();
};

// "Error raised: " boxes among the boxes shown.
int failureBoxes();
