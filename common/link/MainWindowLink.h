#pragma once
// What the windows of the match, the online service and the high scores may
// ask of the main window. They get this from it and never include it, so
// the layers form a line: they stand below the main window.
class QWidget;

class MainWindowLink {
public:
    virtual ~MainWindowLink() = default;
    // Shows the main window again at the end of a match or of the online window.
    virtual void ShowMainWindow() = 0;
    // At a match's start: the music changes to the in-game track while it plays.
    virtual void SwitchToInGameTrack() = 0;
    // The main window itself, as the parent of boxes and for placing windows.
    virtual QWidget* MainWindow() = 0;
};
