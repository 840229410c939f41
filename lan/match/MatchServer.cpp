#include "lan/match/MatchServer.h"
#include "common/net/LineConnection.h"
#include "platform/core/Errors.h"
#include "platform/core/NetModule.h"
#include "platform/core/Text1252.h"

#include <QPointer>
#include <chrono>

MatchServer::MatchServer(LanEndpoint endpoint, std::string opponentAddress)
    : endpoint_(endpoint), opponentAddress_(std::move(opponentAddress)), server_(net::Network().CreateServer())
{
    server_->OnPending = [this] { accept(); };
}

MatchServer::~MatchServer()
{
    Stop();
}

void MatchServer::Listen()
{
    if (!server_->Listen(endpoint_.LoopbackOnly, endpoint_.Port))
        throw platform::SocketError(10048, platform::from1252QString(server_->ErrorText()));
}

bool MatchServer::Active() const
{
    return server_->Listening();
}

void MatchServer::accept()
{
    while (net::SocketPtr socket = server_->NextPending()) {
        auto link = std::make_unique<LineConnection>(std::move(socket));
        if (accepted_ || stopped_ || link->PeerAddress() != opponentAddress_) {
            // Nothing it sends reaches the match.
            link->WriteLn("I am already in game!");
            if (turnedAway_.size() >= MaxTurnedAway)
                turnedAway_.erase(turnedAway_.begin());
            turnedAway_.push_back(std::move(link));
            continue;
        }
        accepted_ = true;
        opponent_ = std::move(link);
        opponent_->WriteLn(MakeStartLine ? MakeStartLine() : std::string());
        opponent_->OnReadable = [this] { schedule(); };
        initPending_ = true;
        schedule();
    }
}

void MatchServer::schedule()
{
    if (scheduled_ || stopped_)
        return;
    scheduled_ = true;
    QMetaObject::invokeMethod(this, [this] { handOver(); }, Qt::QueuedConnection);
}

void MatchServer::handOver()
{
    scheduled_ = false;
    if (stopped_ || lost_ || !opponent_)
        return;
    if (initPending_) {
        initPending_ = false;
        schedule(); // lines that came with the start follow it
        if (OnInit)
            OnInit();
        return;
    }
    // Lines go on one at a time in arrival order, for a few milliseconds;
    // then the event loop has its turn before the rest, so a flood never
    // holds the main thread for long.
    const auto turnEnds = std::chrono::steady_clock::now() + TurnLength;
    QPointer<MatchServer> alive(this);
    do {
        std::string line;
        try {
            if (!opponent_->TakeLine(line))
                return; // the next arrival schedules again
        } catch (const platform::NetError&) {
            lost_ = true;
            if (OnDisconnected)
                OnDisconnected();
            return;
        }
        if (line.empty())
            continue; // reaches nobody
        // The next line may be handed on while this one's handler waits.
        schedule();
        if (OnLine)
            OnLine(line);
        if (!alive || stopped_ || lost_ || !opponent_)
            return;
    } while (std::chrono::steady_clock::now() < turnEnds);
    schedule();
}

void MatchServer::Write(const std::string& line)
{
    if (opponent_ && !stopped_)
        opponent_->WriteLn(line);
}

void MatchServer::CloseOpponent()
{
    lost_ = true;
    if (opponent_)
        opponent_->Disconnect();
}

void MatchServer::Stop()
{
    stopped_ = true;
    CloseOpponent();
    turnedAway_.clear();
    server_->Close();
}

size_t MatchServer::Pending() const
{
    return opponent_ ? opponent_->Pending() : 0;
}
