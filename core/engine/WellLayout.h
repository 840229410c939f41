#pragma once
// Where the wells and the panels around them lie on the game's windows, in
// pixels: the match well's cells are placed by it, and the windows lay out
// their controls by it.

// Panel1, the side panel right of the well (score, level, lines, the next
// piece and the buttons), alike in the main window and the match windows.
constexpr int SidePanelWidth = 100;

// A match window, local or online: the opponent-height bar Panel2 at the
// left edge, the well beside it, the side panel at the right, and the chat
// bar Panel3 under all three.
struct MatchLayout {
    static constexpr int ClientWidth = 420;
    static constexpr int ClientHeight = 620;
    static constexpr int PanelWidth = SidePanelWidth; // Panel1
    static constexpr int BarWidth = 20;               // Panel2
    static constexpr int ChatBarHeight = 20;          // Panel3
    // The bottom edge of the well and of the two panels beside it.
    static constexpr int WellBottom = ClientHeight - ChatBarHeight;
};
