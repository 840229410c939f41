#pragma once
// The controls of a match on its window: the opponent-height bar Panel2
// with its cover GegnerHeight, the well's cells and lose fill, the side
// panel Panel1 (score, level, lines, preview, Menu and Exit Game, the two
// status images), the chat bar Panel3 with ChatLabel, StatusLabel and
// ChatRecieve, laid out by MatchLayout. Draws a match side's state; the
// clicks go to the handlers the window gives. The local match window and
// the online window use it.
#include <QPoint>
#include <functional>
#include <memory>

class LabelButton;
class MatchSide;
class QWidget;

class MatchControls {
public:
    // chatAt: where ChatRecieve lies on the window. statusLabel: false when
    // the window has a StatusLabel of its own and writes the match's texts
    // there itself (the screen's status fields are then not drawn).
    MatchControls(QWidget& form, MatchSide& side, QPoint chatAt = QPoint(32, 32), bool statusLabel = true);
    ~MatchControls();

    std::function<void()> OnMenuClick;
    std::function<void()> OnExitClick;
    std::function<void(int image)> OnStatusImageClick; // 1 chat, 2 space drop

    // Captions of the current language: Label3, Label4, MenuButton, ExitButton.
    void Captions();
    void Sync();

    LabelButton* MenuButton() const;
    LabelButton* ExitButton() const;

private:
    struct Widgets;
    QWidget& form_;
    MatchSide& side_;
    std::unique_ptr<Widgets> w_;
};
