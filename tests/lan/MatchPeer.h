#pragma once
// The opponent of a match window, played by hand through the real sockets.
#include "common/net/LineConnection.h"
#include "platform/core/Errors.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/Support.h"

#include <QEvent>
#include <QObject>
#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace match_test {

// The other side of the match, played by hand: against a host a raw
// guest's link to the match server, against a guest the fake host's
// connection to it (the fake's client 1).
struct Peer {
    std::unique_ptr<LineConnection> link;
    support::FakeGameServer* host = nullptr;
    std::vector<std::string> heard;
    bool closed = false;

    void say(const std::string& line)
    {
        if (link)
            link->WriteLn(line);
        else if (host)
            host->sendLine(1, line);
    }
    void hangUp()
    {
        if (link)
            link->Disconnect();
        else if (host)
            host->close(1);
    }
    void drain()
    {
        if (link && !closed) {
            try {
                std::string line;
                while (link->TakeLine(line))
                    heard.push_back(line);
                if (!link->Connected())
                    closed = true;
            } catch (const platform::NetError&) {
                closed = true;
            }
        } else if (host && host->clientCount() > 1) {
            heard = host->received(1);
            closed = !host->isOpen(1);
        }
    }
    // Real events are handled meanwhile; the program's clock stands still.
    bool hearsClose(int realMs = 2000)
    {
        return support::clock().pumpUntil([this] {
            drain();
            return closed;
        }, realMs);
    }
    bool hears(const std::string& line, int realMs = 2000)
    {
        return support::clock().pumpUntil([&] {
            drain();
            return std::find(heard.begin(), heard.end(), line) != heard.end();
        }, realMs);
    }
    std::vector<std::string> heardFrom(size_t index) const
    {
        std::vector<std::string> out;
        for (size_t i = index; i < heard.size(); ++i)
            if (heard[i].rfind("HEIGHT ", 0) != 0)
                out.push_back(heard[i]);
        return out;
    }
};

// Records when a widget is shown.
struct ShowWatch : QObject {
    uint64_t at = std::numeric_limits<uint64_t>::max();
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && at == std::numeric_limits<uint64_t>::max())
            at = support::clock().now();
        return false;
    }
};

} // namespace match_test
