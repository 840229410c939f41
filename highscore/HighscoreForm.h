#pragma once
// The high-score window: shows the A-type table or one start height of the
// B-type table, enters a new score with the player's name, resets a table.
// Created once at start; the main window sets HighscoreType, NewScore and
// StartHeight and calls Show(). Its Upload label sends the shown table to
// the game server.
#include "common/look/LabelButton.h"
#include "highscore/HighscoreFile.h"
#include "highscore/upload/HighscoreUpload.h"
#include "highscore/UpDown.h"
#include "platform/core/Clock.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>
#include <string>

class THighscore : public QWidget {
public:
    static constexpr int ClientWidth = 393;
    static constexpr int ClientHeight = 481;

    explicit THighscore(QWidget* parent = nullptr);

    int32_t HighscoreType = 1; // 1 = A-type table, 2 = B-type table
    int32_t NewScore = 0;      // points of the game that just ended; 0 = only view
    int32_t StartHeight = 1;   // the B-type start height shown, 1 to 5
    // Disabled while this window shows.
    QPointer<QWidget> MainWindow;
    // Shows the game server's news in the news window, releasing an earlier
    // one; set at program start.
    std::function<void(const std::string& newsText)> ShowNews;

    // Runs the show step (the name prompt included) before the window
    // becomes visible, then shows it centred on the screen. An error stops
    // the step in the default error box; the window still comes up.
    void Show();

    // Entry table, indexed from 1: A-type uses 1 to 10, B-type
    // (height - 1) * 10 + row for all five heights.
    std::array<std::string, kBTypEntries + 1> EntryNames;
    std::array<int32_t, kBTypEntries + 1> EntryPoints {};

    void FormCreate();
    void FormShow();
    void FormClose();
    void Button1Click();
    void Button2Click();
    void Button3Click();
    bool UpDown1ChangingEx(int newValue);

    void CreateDefaultATyp();
    void CreateDefaultBTyp();
    void LoadATyp();
    void LoadBTyp(int height);

    QLabel* LabelTop;
    QLabel* LabelTyp;
    QLabel* LabelHeight;
    UpDown* UpDown1;
    LabelButton* Button1;
    LabelButton* Button2;
    LabelButton* Button3;
    // The running upload with its connection and its poll (ClientTimer).
    HighscoreUpload Upload;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QLabel* rowLabel(const char* prefix, int row) const;
    void showRow(int row, const HighscoreEntry& entry);
    std::string heightCaption(int height) const;
    // The entry index of row 1 of the shown table, less one.
    int shownBase() const;
    std::string askName(int place) const;
    // The kind and the twenty row labels as the window shows them now.
    UploadTable shownTable() const;

    bool autoUpload_ = false;
};
