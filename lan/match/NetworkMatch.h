#pragma once
// The local-network match without its window: the host's line server or
// the guest's line connection, the start of the match, the silence and
// start watchdogs, the reader of the opponent's lines, and the seven ends.
// TNetworkGame draws it and hands it the keys and clicks. Every entry point
// runs through the release gate, so the window that owns this goes only
// when no handler of it is running any more, a waiting one included.
#include "common/net/LineConnection.h"
#include "lan/match/MatchReader.h"
#include "lan/match/MatchServer.h"
#include "lan/match/MatchSide.h"
#include "platform/core/Guard.h"

#include <functional>
#include <memory>
#include <string>

class MainWindowLink;

class NetworkMatch : public MatchSide {
public:
    NetworkMatch(MainWindowLink& mainWindow, LanEndpoint endpoint, RandomSource& random = gameRandom());
    ~NetworkMatch() override;

    bool IsHost = false;
    int32_t Level = 0; // the host's from the lobby; the guest's from the start line
    // Silence watchdog, start time-out, the guest's poll of its link.
    platform::Timer Timer3{8000};
    platform::Timer Timer4{15000};
    platform::Timer ClientTimer{250};
    MatchReader Reader;
    platform::ReleaseGate Gate;

    // What the window does for it (and the opponent's-well window's hooks of MatchSide).
    std::function<void()> ReleaseWindow;     // the window (and this) goes
    // The window leaves the screen as the main window comes back; its
    // release may still wait for a handler (a box) of it to return.
    std::function<void()> HideWindow;
    // Every line taken from the opponent, before the reader has it (tests listen here).
    std::function<void(const std::string& line)> OnLineTaken;

    // Host: listens on the match port for the guest at that address.
    // Raises platform::SocketError when the port cannot be opened.
    void HostFor(const std::string& guestAddress);
    // Guest: the connected link to the host; the poll starts.
    void Adopt(std::unique_ptr<LineConnection> client);
    MatchServer* Server() { return server_.get(); }
    LineConnection* Client() { return client_.get(); }

    // Handlers, each through the release gate.
    void MenuButtonClick();   // end F after Yes
    // The window is asked to close: true when it may (end G after Yes).
    bool FormCloseQuery();
    void FormClose();
    void OpponentsFieldClosed();
    void KeyDown(int& key);
    void KeyUp(int key);
    void KeyPress(char c);
    void StatusImageClick(int image);

    // Once an end has begun: no second end, no lines taken.
    bool Ending() const { return ending_; }
    bool Started() const override { return started_; }

    void SendLine(const std::string& line) override;
    bool StartFromLine(const std::string& line) override;
    void SendStartLineAgain() override;
    void RestartWatchdog() override;
    void OpponentLeft() override { MultiplayerDisconnect(); }
    void OpponentLost() override;

    // The ends, by their triggers.
    void EndGame();               // A: the own loss
    void MultiplayerDisconnect(); // C: the opponent left or the link was lost
    void Timer3Timer();           // D: silence
    void Timer4Timer();           // E: no start in time

private:
    void run(const std::function<void()>& handler);
    void Take(const std::string& line);
    void ServerInit();
    void ServerDisconnected();
    void ClientTimerTimer();
    void BeginPlay();
    // Closes the link: the host's opponent or the guest's connection.
    void CloseLink();
    void StopServer();
    void ShowStatus(const std::string& text, uint32_t color, bool overWell);
    // Shows the main window again and releases the mirror and the window.
    void CommonEnd();
    // The ends of a link that went or never came: the text for 4 s, then out.
    void LinkEnd(const std::string& text, uint32_t color, bool clearWell);
    bool BeginEnd();

    MainWindowLink& main_;
    LanEndpoint endpoint_;
    RandomSource& random_;
    std::unique_ptr<MatchServer> server_;
    std::unique_ptr<LineConnection> client_;
    bool started_ = false;
    bool ending_ = false;
    // The guest's host has closed; since when (TickCount).
    bool hostClosed_ = false;
    uint32_t hostClosedAt_ = 0;
};
