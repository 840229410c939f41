#pragma once
// The online match as the online session sees it. The session's reader
// hands it the server's "START" in the lobby and, while the match panels
// show, every line but "GAMES"; the session's ends stop it.
//
// OnlineSession::Match holds it. While it is empty no match can begin: a
// "START" ends the search and is answered with "QUIT", and the lobby stays.
#include <string>

class OnlineMatchPart {
public:
    virtual ~OnlineMatchPart() = default;

    // The match's side panel shows: the reader's match block runs, the
    // lobby block does not.
    virtual bool PanelShown() const = 0;
    // "START" in the lobby: positions 7 to 1000 of the line (level ";"
    // opponent ";" piece digits). A start shows the match panels.
    virtual void Start(const std::string& fields) = 0;
    // A line while the match panels show ("GAMES" never comes here).
    virtual void MatchLine(const std::string& line) = 0;
    // The connection is lost: the match stops at once (its timers off, its
    // panels hidden, the opponent's-well window released, the well emptied);
    // the window then shows its end and goes.
    virtual void StopForConnectionLost() = 0;
    // From "START" until the countdown ends a close is refused without a word.
    virtual bool RefusesClose() const = 0;
    // The window is shown again (after the registration window, say).
    virtual void FormShow() {}
    // Keys that the window has: every key while the match panels show,
    // otherwise those that no control of the window takes. Virtual-key
    // codes; a key set to 0 goes no further. FormKeyPress gets a typed
    // character (Windows-1252).
    virtual void FormKeyDown(int& /*key*/) {}
    virtual void FormKeyUp(int /*key*/) {}
    virtual void FormKeyPress(char /*c*/) {}
};
