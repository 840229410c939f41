#pragma once
// The main window: title, menu, the single-player options, the multiplayer
// choices and the local-network lobby; the single-player well and its side
// panel are drawn into it by SinglePlayerView. It owns the game,
// the music and the start-up of the program's folders and settings.
#include "common/files/Folders.h"
#include "common/link/MainWindowLink.h"
#include "core/Music.h"
#include "core/engine/SinglePlayerGame.h"

#include <QWidget>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class LabelButton;
class LanLobby;
class QGroupBox;
class QLabel;
class QRadioButton;
class QSpinBox;
class SinglePlayerView;
namespace platform {
class KeyPreview;
}

class TMainForm : public QWidget, public MainWindowLink {
public:
    static constexpr int ClientWidth = 400;
    static constexpr int ClientHeight = 600;

    // programFolder finds the folder of the installation (the executable's
    // folder; tests give one of their own). FormCreate runs in here.
    explicit TMainForm(std::function<std::string()> programFolder = ExecutableFolder);
    ~TMainForm() override;

    // The high-score window: table kind (1 A-type, 2 B-type), the new score
    // (0: only to look at it) and the B-type start height (0: unchanged).
    std::function<void(int type, int32_t newScore, int startHeight)> ShowHighscore;
    // The settings window: shown by the Settings button.
    std::function<void()> ShowSettings;
    // Makes the online window and shows it (the Online button).
    std::function<void()> OpenOnline;

    SinglePlayerGame Game;
    Music GameMusic;

    // Event handlers, by their names in the layout.
    void FormCreate();
    void FormShow();
    void Button1Click();  // Singleplayer
    void Button2Click();  // Multiplayer
    void Button3Click();  // Start
    void Button4Click();  // A-type high scores
    void Button5Click();  // B-type high scores
    void Button6Click();  // Exit
    void Button7Click();  // Host Game
    void Button8Click();  // Join Game
    void Button9Click();  // Local Network
    void Button10Click(); // Online
    void Button11Click(); // Search
    void Button12Click(); // Settings
    void Button13Click(); // Help
    void Button14Click(); // Call Website
    void RadioButton1Enter();
    void RadioButton2Enter();

    // The menu while a game is on screen (false) and back after it (true).
    void SetMenuVisible(bool visible);

    // What the match and online windows may ask of this window.
    void ShowMainWindow() override;
    void SwitchToInGameTrack() override;
    QWidget* MainWindow() override { return this; }

    // Switches the screen to that mode for this run; true when a mode was applied.
    static bool ChangeDisplayMode(int width, int height, int bitsPerPixel);
    static int CurrentColorDepth();

    SinglePlayerView& View() { return *View_; }
    // The local-network lobby in GroupBox3, made the first time it is needed.
    LanLobby& Lobby();
    // Before the online window opens: the lobby's sockets close and the
    // lobby and the menu's groups are hidden.
    void LeaveLobbyForOnline();

    // The controls, by their names in the layout.
    QLabel* Label1;
    QLabel* Label10;
    QLabel* Label11;
    QLabel* VersionLabel;
    LabelButton* Button1;
    LabelButton* Button2;
    LabelButton* Button4;
    LabelButton* Button5;
    LabelButton* Button6;
    LabelButton* Button12;
    LabelButton* Button13;
    LabelButton* Button14;
    QGroupBox* GroupBox1;
    // GroupBox1's controls: made when the options first show (Singleplayer).
    QLabel* Label5 = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    LabelButton* Button3 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLabel* Label6 = nullptr;
    QSpinBox* SpinEdit2 = nullptr;
    QGroupBox* GroupBox2;
    LabelButton* Button9;
    LabelButton* Button10;
    QGroupBox* GroupBox3;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createControls();
    void makeOptionControls();
    void optionCaptions();
    void wireGame();
    LabelButton* button(QWidget* parent, const char* name, const char* image, QRect bounds, int textHeight,
                        void (TMainForm::*handler)());

    std::function<std::string()> programFolder_;
    std::unique_ptr<SinglePlayerView> View_;
    std::unique_ptr<platform::KeyPreview> keys_;
    std::unique_ptr<LanLobby> Lobby_;
};
