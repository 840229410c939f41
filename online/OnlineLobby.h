#pragma once
// The online lobby's controls, which lie on the online window itself: the
// news, the nine level frames with their labels and waiting counts, the
// players online, and the label buttons Cancel, Who?, mail and Disconnect.
// The online window draws its session's lobby state on them and routes
// their clicks.
#include <QRgb>
#include <array>
#include <functional>
#include <string>

class LabelButton;
class LevelFrame;
class LevelLabel;
class NewsBox;
class QLabel;
class QWidget;

class OnlineLobby {
public:
    static constexpr int Levels = 9;

    // Makes the controls on form, hidden.
    explicit OnlineLobby(QWidget* form);
    OnlineLobby(const OnlineLobby&) = delete;
    OnlineLobby& operator=(const OnlineLobby&) = delete;

    QLabel* Label1;       // "News:"
    NewsBox* RichEdit1;   // the news
    QLabel* Label5;       // the heading of the level choice
    std::array<LevelFrame*, Levels> Shapes;       // Shape7 to Shape15
    std::array<LevelLabel*, Levels> LevelButtons; // Button1 to Button9
    std::array<LevelLabel*, Levels> Waiting;      // Waiting1 to Waiting9
    QLabel* PlayerOnline;
    LabelButton* Button10; // Cancel of a search
    LabelButton* Button15; // Who?
    LabelButton* Button12; // mail to the developer
    LabelButton* Button11; // Disconnect

    // A click on the level label or the waiting label of level (1 to 9).
    std::function<void(int level)> OnLevelClick;

    // The lobby as it shows after the log-in and after a match: Cancel hidden.
    void Show();
    // Every control of the lobby hidden, Cancel included.
    void Hide();
    bool Shown() const;

    // The frames red where searched, white elsewhere; the 18 level labels
    // enabled or not.
    void ShowSearch(const std::array<bool, Levels>& searched, bool labelsEnabled);
    // The level searched; 0 while none is.
    int SearchedLevel() const;

private:
    void setLevelLabelsEnabled(bool enabled);
};
