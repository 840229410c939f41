#pragma once
// Posts a form to the web host and waits for the answer in the program's
// one non-freezing wait: timers, clicks and sockets go on meanwhile, so the
// caller checks after it that its window and its generation are still there.
#include "platform/netapi/NetSockets.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Each text "name=value" with the value already percent-encoded
// (FormText.h); the body is each of them followed by "&".
using FormFields = std::vector<std::string>;

struct PostResult {
    // The web host answered with a success status (2xx).
    bool ok = false;
    // The reply body, at most MaxReplyBytes of it; empty after a failure.
    std::string body;
};

// A web host that has not answered by then has failed.
constexpr uint32_t kPostTimeoutMs = 15000;
// What the game keeps of a reply; the rest is not read (the transfer ends).
// The registration puts the reply into a line to the game server, so it
// stays well below that line's limit.
constexpr size_t kMaxReplyBytes = 8192;

// POSTs the fields to url ("http://host[:port]/path?query", already
// encoded) as "application/x-www-form-urlencoded". Redirects are not
// followed. A failure (no connection, an error or redirect status, the
// time-out) is shown as "Error raised: " and its message in a plain box, and
// the result is not ok. Without an HTTP component nothing happens. When the
// program ends during the wait, nothing is shown.
PostResult PostForm(net::HttpClient* http, const std::string& url, const FormFields& fields);

// A window's HTTP component, made by its first post (so that the
// program's start does not wait for it) and owned by the window.
net::HttpClient* HttpComponent(std::unique_ptr<net::HttpClient>& component);

// The plain-HTTP address of pathAndQuery on the web host (WebHost of
// Brimfall.ini, which may carry ":port").
std::string WebHostUrl(const std::string& pathAndQuery);
