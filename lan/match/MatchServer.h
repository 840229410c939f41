#pragma once
// The host's side of a local match: a line server on the match port that
// accepts one opponent, the guest that passed the version handshake, and
// turns every other connection away with "I am already in game!". It runs
// on the main thread: the start, each received line and the loss of the
// link reach the match as events of their own, one at a time and in the
// order they happened, and a handler that waits may see the next one
// inside its wait.
#include "lan/match/LanEndpoint.h"
#include "platform/netapi/NetSockets.h"

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class LineConnection;

class MatchServer : public QObject {
public:
    // opponentAddress: the only address whose connection becomes the opponent.
    MatchServer(LanEndpoint endpoint, std::string opponentAddress);
    ~MatchServer() override;

    // Raises platform::SocketError when the port cannot be opened.
    void Listen();
    bool Active() const;
    bool OpponentAccepted() const { return accepted_; }
    // A line to the opponent; nothing when there is none or it has gone.
    void Write(const std::string& line);
    // The opponent's link is closed; nothing more comes from it.
    void CloseOpponent();
    // Stops listening and closes every connection; no event follows.
    void Stop();
    // Lines received and not handed on yet (benchmarks, tests).
    size_t Pending() const;

    // The opponent was accepted: returns the start line to send it first.
    std::function<std::string()> MakeStartLine;
    // Then, as events: the start, each line in order, the link's loss.
    std::function<void()> OnInit;
    std::function<void(const std::string& line)> OnLine;
    std::function<void()> OnDisconnected;

private:
    void accept();
    void schedule();
    void handOver();

    // How long one turn of the hand-over may take lines before the event
    // loop gets its turn (a line that is being handled finishes first).
    static constexpr std::chrono::milliseconds TurnLength{2};

    LanEndpoint endpoint_;
    std::string opponentAddress_;
    net::ServerPtr server_;
    std::unique_ptr<LineConnection> opponent_;
    // Turned-away connections stay open, as a waiting peer expects; only the
    // latest few, so that they cannot pile up.
    static constexpr size_t MaxTurnedAway = 4;
    std::vector<std::unique_ptr<LineConnection>> turnedAway_;
    bool accepted_ = false;
    bool initPending_ = false;
    bool scheduled_ = false;
    bool lost_ = false;
    bool stopped_ = false;
};
