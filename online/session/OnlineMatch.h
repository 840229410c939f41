#pragma once
// The online match without its window: "START" from the server shows the
// well, the side panel with both names, the opponent-height bar and the
// chat line in place of the lobby; "READY" both ways starts a countdown,
// then play; the match lines travel through the server; every end but the
// lost connection returns to the lobby, and the connection stays for the
// next match. It plays on the match well and the match reader that the
// local match uses; OnlineMatchView draws it, and the online window's
// StatusLabel (the session's screen) carries its count and its end texts.
#include "lan/match/MatchReader.h"
#include "lan/match/MatchSide.h"
#include "online/session/OnlineMatchPart.h"
#include "platform/core/Guard.h"

#include <cstdint>
#include <functional>
#include <string>

class OnlineSession;

class OnlineMatch : public MatchSide, public OnlineMatchPart {
public:
    // No "READY" from the server within this time after "START": the match
    // is given up and the lobby comes back.
    static constexpr uint32_t StartTimeoutMs = 15000;
    static constexpr int CountdownPoints = 50;
    // The count's middle colour; the others are the match screen's.
    static constexpr uint32_t Yellow = 0xFFFF00;

    // Made by the online window's creation, after the session has read the switches.
    explicit OnlineMatch(OnlineSession& session, RandomSource& random = gameRandom());
    ~OnlineMatch() override;

    MatchReader Reader;
    platform::Timer StartTimer{StartTimeoutMs};
    // From "START" until the return to the lobby.
    bool MatchStarted = false;
    // The server's "READY" came for this match.
    bool OpponentReady = false;
    // The names in the side panel: the own one is OK's ("You" until a match
    // of a log-in that OK sent), the opponent's from "START".
    std::string OwnName = "You";
    std::string OpponentName = "Opponent";

    // ---- what the online window asks --------------------------------------
    bool PanelShown() const override { return Screen.PanelsVisible; }
    void Start(const std::string& fields) override;
    void MatchLine(const std::string& line) override;
    void StopForConnectionLost() override;
    bool RefusesClose() const override { return noClose_; }
    void FormShow() override;
    void FormKeyDown(int& key) override { MatchSide::FormKeyDown(key); }
    void FormKeyUp(int key) override { MatchSide::FormKeyUp(key); }
    void FormKeyPress(char c) override { MatchSide::FormKeyPress(c); }

    // The countdown once both sides are ready, then play.
    void StartCountdown();
    // An end of this match has begun and the lobby has not come back yet.
    bool Ending() const { return ending_; }

    // ---- the match side ---------------------------------------------------
    void SendLine(const std::string& line) override;
    bool Started() const override { return MatchStarted; }
    void OpponentLeft() override;
    void OpponentLost() override;

    // ---- handlers, each through the online window's release gate ------------
    void EndGame();            // the own loss
    void MenuButtonClick();    // the leave end, after Yes
    void StartTimerTimer();    // no "READY" in time
    // The user closed the opponent's-well window: "GET FIELD NO".
    void OpponentsFieldClosed();
    void StatusImageClick(int image);
    // Runs a handler through the online window's release gate.
    void Run(const std::function<void()>& handler);

private:
    bool BeginEnd();
    // An end's text for waitMs, then the lobby unless the match moved on.
    void ShowThenReturn(uint64_t token, const std::string& text, uint32_t color, bool overWell, uint32_t waitMs);
    // The match's screen goes and the lobby comes back.
    void ReturnToLobby();

    OnlineSession& session_;
    RandomSource& random_;
    // Moves on with every start and every return to the lobby: a sequence
    // that waited compares its token.
    platform::Generation match_;
    bool ending_ = false;
    bool noClose_ = false;
    bool countdownBegun_ = false;
};
