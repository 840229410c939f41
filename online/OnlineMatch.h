#pragma once
// The online match inside the online window: "START" from the server
// shows the well, the side panel with both names, the opponent-height bar
// and the chat line in place of the lobby; "READY" both ways starts a
// countdown, then play; the match lines travel through the server; every
// end but the lost connection returns to the lobby, and the connection
// stays for the next match. It plays on the match well and the match
// reader that the local match uses, and draws with the same controls.
#include "lan/MatchControls.h"
#include "lan/MatchReader.h"
#include "lan/MatchSide.h"
#include "lan/OpponentsField.h"
#include "online/OnlineMatchPart.h"
#include "platform/Guard.h"

#include <QPointer>
#include <QRgb>
#include <cstdint>
#include <memory>
#include <string>

class QLabel;
class TOnline;

class OnlineMatch : public MatchSide, public OnlineMatchPart, public OpponentsFieldOwner {
public:
    // No "READY" from the server within this time after "START": the match
    // is given up and the lobby comes back.
    static constexpr uint32_t StartTimeoutMs = 15000;
    static constexpr int CountdownPoints = 50;
    static constexpr QRgb Green = 0x008000, Yellow = 0xFFFF00, Red = 0xFF0000, White = 0xFFFFFF;

    // Made by the online window's creation, after it has read the settings.
    explicit OnlineMatch(TOnline& online, RandomSource& random = gameRandom());
    ~OnlineMatch() override;

    MatchReader Reader;
    platform::Timer StartTimer{StartTimeoutMs};
    QLabel* LabelUsername;
    QLabel* Label8;
    QLabel* LabelOpponent;
    MatchControls& Controls() { return *Controls_; }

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
    // The open opponent's-well window, or null.
    TOpponentsField* OpponentsField() const;

    // ---- the match side ---------------------------------------------------
    void SendLine(const std::string& line) override;
    bool Started() const override;
    OpponentWell* Mirror() override;
    void OpenMirror() override;
    void OpponentLeft() override;
    void OpponentLost() override;

    // ---- the opponent's-well window's owner ---------------------------------
    void OpponentsFieldClosed() override;
    QWidget* OwnerWindow() override;

    // ---- handlers -----------------------------------------------------------
    void EndGame();            // the own loss
    void MenuButtonClick();    // the leave end, after Yes
    void ExitButtonClick();
    void StartTimerTimer();    // no "READY" in time

private:
    // Runs a handler through the online window's release gate.
    void run(const std::function<void()>& handler);
    bool BeginEnd();
    void ShowStatus(const std::string& text, QRgb color, bool overWell);
    // An end's text for waitMs, then the lobby unless the match moved on.
    void ShowThenReturn(uint64_t token, const std::string& text, QRgb color, bool overWell, uint32_t waitMs);
    void ReleaseOpponentsField();
    // The match's screen goes and the lobby comes back.
    void ReturnToLobby();
    // StatusLabel hidden, in its place under the panels, at its layout size.
    void StatusLabelNormal();

    TOnline& online_;
    RandomSource& random_;
    std::unique_ptr<MatchControls> Controls_;
    QPointer<TOpponentsField> opponentsField_;
    std::string opponent_;
    // Moves on with every start and every return to the lobby: a sequence
    // that waited compares its token.
    platform::Generation match_;
    bool ending_ = false;
    bool noClose_ = false;
    bool countdownBegun_ = false;
    bool mirrorOpened_ = false;
};
