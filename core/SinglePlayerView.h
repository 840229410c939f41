#pragma once
// Draws the single-player game on the main window: the well (its cells and
// end fill, through WellView), the side panel Panel1 with its numbers,
// preview and label buttons, and LevelupLabel. Routes the side panel's
// clicks to the game.
#include "core/engine/SinglePlayerGame.h"

#include <QObject>
#include <functional>

class QWidget;

class SinglePlayerView : public QObject {
public:
    SinglePlayerView(QWidget& form, SinglePlayerGame& game);
    ~SinglePlayerView() override;

    // The main window hides its menu while a game is on screen (false) and
    // shows it again at the end (true); the single-player options stay hidden.
    std::function<void(bool visible)> OnMenuVisible;

    // Captions of the side panel in the current language (the main window's
    // FormShow calls this).
    void FormShowCaptions();

    // Draws the game's present state.
    void Sync();

private:
    struct Widgets;
    QWidget& form_;
    SinglePlayerGame& game_;
    Widgets* w_ = nullptr;
};
