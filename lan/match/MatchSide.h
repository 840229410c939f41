#pragma once
// One side of a match without its window: the match well, what the window
// shows, the keys, the chat line being typed, the chat display and the
// opponent-height cover, and what both matches share around it: the
// switches read from Settings.dat, the timers run through the window's
// release gate, one opponent's-well window per match and the leave prompt.
// The local match and the online match each derive their side from it and
// add how lines travel, how the match starts and how it ends; the reader of
// the match lines (MatchReader.h) works on it.
#include "lan/match/MatchWell.h"

#include <cstdint>
#include <functional>
#include <string>

class OpponentWell;

// What the match window shows besides the well's cells.
struct MatchScreen {
    static constexpr uint32_t White = 0xFFFFFF, Red = 0xFF0000, Green = 0x008000;

    bool PanelsVisible = false;   // Panel1 (side panel), Panel2 (height bar), Panel3 (chat bar)
    bool ButtonsEnabled = true;   // MenuButton, ExitButton
    int32_t GegnerHeight = 600;   // pixels of the black cover over the height bar
    std::string StatusText;       // StatusLabel: connecting text, end texts
    uint32_t StatusColor = White;
    bool StatusVisible = true;
    bool StatusOverWell = false;  // over the well, ten cells wide, in front; else its own place
    std::string ChatLine;         // ChatLabel: the line being typed
    std::string ChatRecieve;      // the opponent's last chat line or the no-chat notice
    unsigned ChatToFront = 0;     // how often ChatRecieve was brought to the front
    unsigned ButtonsLeft = 0;     // how often MenuButton and ExitButton got their leave colour
};

// The switches a match window takes from Settings.dat when it is made.
struct MatchSwitches {
    bool SoundsOn = false;
    bool LinekillSoundsOn = false;
    bool ChatOn = false;
    bool ShowFieldOn = false;
    bool AllowFieldOn = false;
};
// Records 1 to 7 are read; 1 and 4 are not used. Raises platform::IoError
// when the file cannot be read, and then no switch is taken.
MatchSwitches ReadMatchSwitches(const std::string& userDataFolder);

class MatchSide {
public:
    static constexpr size_t MaxChatLine = 60;

    explicit MatchSide(RandomSource& random = gameRandom());
    virtual ~MatchSide() = default;
    MatchSide(const MatchSide&) = delete;
    MatchSide& operator=(const MatchSide&) = delete;

    MatchWell Well;
    MatchScreen Screen;
    platform::Timer ChatTimer{0};
    bool ChatOn = false;
    bool SpaceDropOn = true;

    // The window draws Screen and the well after each change; Repaint
    // also wants the picture on screen before the next wait.
    std::function<void()> OnChanged;
    std::function<void()> OnRepaint;

    // A line to the opponent; nothing once the link has gone.
    virtual void SendLine(const std::string& line) = 0;

    // The switches into the well and the side.
    void ApplySwitches(const MatchSwitches& switches);
    // Every timer of the side (the tick, the height report, the chat
    // display) runs its handler through run: the window's release gate.
    using Runner = std::function<void(const std::function<void()>& handler)>;
    void RunTimersThrough(Runner run);
    void StopTimers();
    // The warning box MPLeavePrompt with Yes and No; true on Yes.
    static bool LeavePromptSaysYes();
    // The confirmation box QuitPrompt with Yes and No; true on Yes.
    static bool QuitPromptSaysYes();

    // What the window does for the opponent's-well window.
    std::function<void()> OpenMirrorWindow;     // creates and places it
    std::function<OpponentWell*()> MirrorCells; // its cells while it is open
    std::function<void()> ReleaseMirror;        // releases it without "GET FIELD NO"

    // Keys as virtual-key codes. A key set to 0 goes no further.
    void FormKeyDown(int& key);
    void FormKeyUp(int key);
    // A typed character (Windows-1252) for the chat line.
    void FormKeyPress(char c);
    void StatusImage1Click();
    void StatusImage2Click();
    void ChatTimerTimer();
    void Timer1Timer() { Well.Tick(); }

    // What the reader shows: the cover over the height bar for the
    // opponent's highest row (0-20), and a chat notice for showMs.
    void ShowOpponentHeight(int32_t rows);
    void ShowChat(const std::string& text, uint32_t showMs, bool toFront);

    // The reader's questions and orders to the window it reads for.
    // Local start line ("We ..."): true when the match started from it.
    virtual bool StartFromLine(const std::string& /*line*/) { return false; }
    virtual bool Started() const = 0;
    virtual void SendStartLineAgain() {}
    virtual void RestartWatchdog() {}
    // The opponent's-well window while it is open, else null.
    virtual OpponentWell* Mirror();
    // "SEND FIELD": opens the opponent's-well window, once a match: a
    // repeated "SEND FIELD" opens no second one.
    virtual void OpenMirror();
    virtual void OpponentLeft() = 0;  // "QUIT"
    virtual void OpponentLost() = 0;  // "LOOSE"

protected:
    void Changed();
    // A new match may open its own opponent's-well window.
    void NewMirrorMatch() { mirrorOpened_ = false; }
    // Enter sends the chat line only while the chat bar shows.
    virtual bool ChatBarShown() const { return Screen.PanelsVisible; }

private:
    bool mirrorOpened_ = false;
};
