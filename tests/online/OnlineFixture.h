#pragma once
// The online window against the scripted game server on loopback, over a
// program folder of the test's own (the shipped language files and a
// Brimfall.ini that points at the server) and a fresh user data folder.
#include "common/game/Config.h"
#include "common/look/LabelButton.h"
#include "common/link/MainWindowLink.h"
#include "common/game/Session.h"
#include "online/LevelLabel.h"
#include "online/NewsBox.h"
#include "online/OnlineForm.h"
#include "online/session/OnlineMatch.h"
#include "online/OnlineMatchView.h"
#include "online/WhosOnlineForm.h"
#include "platform/core/Text1252.h"
#include "quilmar/Quilmar.h"
#include "tests/support/ScriptedGameServer.h"
#include "tests/support/Support.h"
#include "tests/support/TestFiles.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace online_test {

inline const std::vector<std::string> kDefaultSettings = {"1", "1", "1", "0", "1", "0", "0", "English"};

struct FakeMainWindow : MainWindowLink {
    int shown = 0;
    uint64_t shownAt = 0;
    int trackSwitches = 0;
    QWidget widget;
    void ShowMainWindow() override
    {
        ++shown;
        shownAt = support::clock().now();
    }
    void SwitchToInGameTrack() override { ++trackSwitches; }
    QWidget* MainWindow() override { return &widget; }
};

struct FakeRegistration : RegistrationLink {
    std::vector<std::string> calls;
    void ShowRegistration() override { calls.push_back("show"); }
    void UsernameExists() override { calls.push_back("username exists"); }
    void MailExists() override { calls.push_back("mail exists"); }
    void Registered() override { calls.push_back("registered"); }
};

struct FakeMail : MailLink {
    int shown = 0;
    void ShowMail() override { ++shown; }
};

inline std::string text(const QLabel* label)
{
    return platform::from1252QString(label->text());
}

inline void click(QWidget* widget)
{
    QTest::mouseClick(widget, Qt::LeftButton);
}

struct OnlineTest : ::testing::Test {
    support::ScriptedGameServer game {GetVersionInt()};
    FakeMainWindow mainWindow;
    FakeRegistration registration;
    FakeMail mail;
    TWhosOnline whosOnline;
    QPointer<TOnline> online;
    std::string programFolder = support::tempFolder() + "program/";
    std::string userData = support::tempFolder() + "data/";

    OnlineTest()
    {
        const std::string source = std::string(BRIMFALL_SOURCE_DIR) + "/data/lang/";
        for (const char* language : {"English.lng", "Deutsch.lng"})
            writeBytes(programFolder + "lang/" + language, readBytes(source + language));
        pointAt(game.server.address());
        session() = Session{programFolder, userData, "English"};
        writeSettings(kDefaultSettings);
        game.accounts["alice"] = {"secret", false};
        game.accounts["carol"] = {"secret", true};
        game.playersOnline = {"bob", "alice", "Zed"};
    }

    ~OnlineTest() override
    {
        delete online.data();
        flushReleases();
        pointAt("games.morvino.example");
    }

    void pointAt(const std::string& gameServer)
    {
        writeBytes(programFolder + "Brimfall.ini",
                   "[General]\nGameServerHost=" + gameServer + "\nWebHost=www.morvino.example\n");
        LoadConfig(programFolder);
    }
    void writeSettings(const std::vector<std::string>& records)
    {
        writeBytes(userData + "Settings.dat", recordBytes(records));
    }

    // The online window that the registration and mail windows hold (they
    // are handed the same one), null when none.
    OnlineWindowLink* handed() const
    {
        EXPECT_EQ(registration.OnlineWindow(), mail.OnlineWindow());
        return registration.OnlineWindow();
    }

    TOnline& open()
    {
        online = OpenOnlineWindow({&mainWindow, &registration, &mail, &whosOnline});
        EXPECT_TRUE(online);
        return *online;
    }

    // Time runs on while the loopback traffic is handled.
    static void run(uint32_t ms)
    {
        support::clock().waitUntil([] { return false; }, ms);
    }
    static bool runUntil(const std::function<bool()>& done, uint32_t ms = 20000)
    {
        return support::clock().waitUntil(done, ms);
    }
    static void flushReleases()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    bool released()
    {
        flushReleases();
        return online.isNull();
    }

    // The online match and its drawing, made with the window.
    OnlineMatch& onlineMatch() { return static_cast<OnlineMatch&>(*online->Session.Match); }
    OnlineMatchView& view() { return *online->MatchView; }

    std::string status() const { return online ? text(online->StatusLabel) : std::string(); }

    // What the window shows, sampled every 5 ms of the program's clock, so
    // that the waits of its ends (which run inside the test's own wait) can
    // be looked at afterwards. A sample is kept when something changed.
    struct Sample {
        uint64_t at = 0;
        std::string status;
        QRgb color = 0;
        int pixels = 0;
        bool statusShown = false;
        bool loginShown = false;
        bool lobbyShown = false;
        bool visible = false;
        int statusLeft = 0;
        bool matchShown = false; // the match's panels
        bool same(const Sample& o) const
        {
            return status == o.status && color == o.color && pixels == o.pixels && statusShown == o.statusShown &&
                   loginShown == o.loginShown && lobbyShown == o.lobbyShown && visible == o.visible &&
                   statusLeft == o.statusLeft && matchShown == o.matchShown;
        }
    };
    std::vector<Sample> timeline;
    platform::Timer watcher {5};
    void watch()
    {
        watcher.OnTimer = [this] { sample(); };
        watcher.setEnabled(true);
        sample();
    }
    void sample()
    {
        if (!online)
            return;
        Sample s;
        s.at = support::clock().now();
        s.status = text(online->StatusLabel);
        s.color = online->StatusLabel->palette().color(QPalette::WindowText).rgb() & 0xFFFFFF;
        s.pixels = online->StatusLabel->font().pixelSize();
        s.statusShown = online->StatusLabel->isVisible();
        s.loginShown = online->LoginPanel->isVisible();
        s.lobbyShown = online->Lobby.Shown();
        s.visible = online->isVisible();
        s.statusLeft = online->StatusLabel->x();
        s.matchShown = online->Session.Match && online->Session.Match->PanelShown();
        if (timeline.empty() || !timeline.back().same(s))
            timeline.push_back(s);
    }
    // The first sample that shows this status text; null when none did.
    const Sample* whenStatus(const std::string& status) const
    {
        for (const Sample& s : timeline)
            if (s.status == status)
                return &s;
        return nullptr;
    }
    const std::vector<std::string>& sent() const { return game.server.received(0); }
    std::string lastSent() const { return sent().empty() ? "" : sent().back(); }
    // Waits (in real time) until the server has the line, then lets the
    // window read what came back.
    bool serverGot(size_t count) { return game.server.waitForLines(0, count); }

    // Connected, greeted and showing the log-in panel.
    TOnline& toLogin()
    {
        open();
        EXPECT_TRUE(runUntil([this] { return online && online->LoginPanel->isVisible(); }));
        EXPECT_TRUE(serverGot(1));
        // The answer to "GET Info" (news, players online, counts) has been read.
        if (game.answering)
            runUntil([this] { return online && !text(online->Lobby.Waiting[0]).empty(); }, 2000);
        return *online;
    }
    // Logged in as alice, the lobby shown with its news and counts.
    TOnline& toLobby()
    {
        toLogin();
        online->LoginPanel->Username->setText("alice");
        online->LoginPanel->Password->setText("secret");
        click(online->LoginPanel->Button13);
        EXPECT_TRUE(runUntil([this] { return online && online->Lobby.Shown(); }));
        return *online;
    }
    // The server sends lines; the window reads them one per 250 ms tick.
    void serve(const std::vector<std::string>& lines)
    {
        const size_t before = online && online->Session.ServiceClient ? online->Session.ServiceClient->Pending() : 0;
        size_t bytes = 0;
        for (const std::string& line : lines) {
            game.server.sendLine(0, line);
            bytes += line.size() + 2;
        }
        // Everything has arrived before the window's clock moves on.
        support::clock().pumpUntil(
            [&] { return !online || !online->Session.ServiceClient || online->Session.ServiceClient->Pending() >= before + bytes; });
        run(250 * uint32_t(lines.size() + 1));
    }
};

} // namespace online_test
