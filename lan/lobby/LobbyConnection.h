#pragma once
// One connection of the lobby's handshake: its socket, what arrived on it,
// the waits that complete its text, and whether it got its verdict.
#include "lan/match/Handshake.h"
#include "platform/core/Clock.h"
#include "platform/netapi/NetSockets.h"

#include <cstdint>
#include <string>

// Qt reports a connection that its peer reset as one that the peer closed,
// and closes its own handle on the socket at once. A second handle keeps
// the connection's state readable until we are done with it: a reset
// leaves it closed, an orderly close leaves it waiting for our own close.
class ResetWitness {
public:
    ResetWitness() = default;
    ResetWitness(const ResetWitness&) = delete;
    ResetWitness& operator=(const ResetWitness&) = delete;
    ~ResetWitness() { release(); }

    void watch(intptr_t descriptor);
    bool sawReset() const;
    // Must come before our own close: the connection lasts while a handle does.
    void release();

private:
    int fd_ = -1;
};

struct LobbyConnection {
    LobbyConnection(net::SocketPtr s, handshake::TextBuffer t, bool isGuest)
        : socket(std::move(s)), text(std::move(t)), guest(isGuest)
    {
    }
    ~LobbyConnection() { close(); }
    LobbyConnection(const LobbyConnection&) = delete;
    LobbyConnection& operator=(const LobbyConnection&) = delete;

    // Nothing more is read, sent or waited for.
    void close()
    {
        closed = true;
        wait.setEnabled(false);
        silence.setEnabled(false);
        witness.release();
        socket.reset();
    }

    net::SocketPtr socket;
    std::string peerAddress; // kept: a closed socket forgets it
    handshake::TextBuffer text;
    const bool guest;
    // The quiet time after a digit, or the wait for the first digit.
    platform::Timer wait{handshake::QuietMs};
    // Host: a connection that stays silent is given up.
    platform::Timer silence{handshake::SilenceMs};
    ResetWitness witness; // guest
    bool judged = false;
    bool closed = false;
    int running = 0; // handlers of it that have not returned yet
};
