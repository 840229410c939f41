#pragma once
// The news window: a news text from the game server in a small window at
// the screen's top-left corner. After 8 s it fades out in 50 ms steps and
// releases itself; its close box releases it at once.
#include "platform/core/Clock.h"

#include <QWidget>
#include <string>

class NewsBox;

class TNewsForm : public QWidget {
public:
    // The outer size of 369 x 217 less a tool window's border and caption.
    static constexpr int ClientWidth = 361;
    static constexpr int ClientHeight = 193;

    TNewsForm();

    // Set by the creator before the window is shown.
    std::string NewsText;
    NewsBox* RichEdit1;
    platform::Timer Timer1 {8000};
    int AlphaBlendValue = 240;

    void FormCreate();
    void FormShow();
    void Timer1Timer();
    // Hidden at once, freed once its handlers have returned.
    void Release();
    bool Released() const { return released_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool released_ = false;
};

// Shows a news text in a new news window, releasing the one that shows,
// if any: at most one news window exists. Returns the new window.
TNewsForm* ShowNewsWindow(const std::string& newsText);
// The news window that exists, or null.
TNewsForm* CurrentNewsWindow();
