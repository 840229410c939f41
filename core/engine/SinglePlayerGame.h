#pragma once
// The single-player well of the main window: A-type (endless, the level
// rises with the cleared rows) and B-type (a pre-filled well, 25 rows to
// clear), from Start to the end sequence and back to the menu. The window
// draws what this class keeps in its fields and Screen; it routes the keys
// and the side panel's buttons here.
#include "core/engine/WellEngine.h"

#include <cstdint>
#include <functional>
#include <string>

// The look of the main window's game controls, besides the cells.
struct SinglePlayerScreen {
    static constexpr uint32_t Black = 0x000000, Red = 0xFF0000, SkyBlue = 0xA6CAF0;

    bool PanelVisible = false;        // Panel1, the side panel
    bool MenuVisible = true;          // title, credit, brand and the menu's buttons
    bool PanelButtonsEnabled = true;  // Pause, Restart, Menu, Exit Game
    bool PauseButtonRed = false;
    bool PauseHoverAttached = true;   // the Pause button follows the mouse
    unsigned PanelFontResets = 0;     // counts the times the four buttons got their white font back
    std::string LevelupText;          // LevelupLabel: level-up, win and paused texts, in red
    bool LevelupVisible = false;
    uint32_t Label2Color = Black;     // the "Level " caption
    uint32_t LevelLabelColor = Black;
    bool LevelBold = false;           // Label2 and LevelLabel
    uint32_t Shape4Color = SkyBlue;   // the frame around the level
    int Shape4Width = 2;
};

class SinglePlayerGame : public WellEngine {
public:
    explicit SinglePlayerGame(RandomSource& random = gameRandom());

    // What the game needs from its surroundings; the main window fills them in.
    // Reads the sound switches (records 2 and 3 of the settings file);
    // raises an input/output error when the file cannot be read.
    std::function<void(bool& soundsOn, bool& linekillSoundsOn)> ReadSoundSwitches;
    std::function<std::string(const std::string& key)> LangText;
    // The high-score window: table kind, new score, B-type start height
    // (0: the height it shows stays as it is).
    std::function<void(int type, int32_t score, int height)> ShowHighscore;
    std::function<void()> SwitchToInGameTrack;

    int32_t StartLevel = 1;
    int GameType = 1; // 1 A-type, 2 B-type
    int StartHeight = 1;
    // False while an end sequence runs: the main window refuses to close.
    bool MayClose = true;
    SinglePlayerScreen Screen;

    void NewGame(int32_t level, int type, int height);
    void UpdateStatus() override;
    void WinBType();
    void EndGame(bool entry);

    // The window's handlers.
    void Button3Click(int32_t level, bool aType, int height); // Start
    void PauseButtonClick();
    void RestartButtonClick();
    void MenuButtonClick();
    void ExitButtonClick();
    void FormKeyDown(int& key);
    void FormKeyUp(int key);
    void Timer1Timer() { Tick(); }

protected:
    void PieceLandedInTopRow() override { EndGame(true); }
    void PlayClearSound(int rows) override;
    void AddClearToScore(int rows) override;
    bool ClearMayGoOn(uint64_t game) const override { return GameGeneration.still(game); }
    void ClearAbandoned() override { Clearing = false; }
    void ClearFinished(int rows) override;
    bool DropMayGoOn(uint64_t game) const override { return Screen.PanelVisible && GameGeneration.still(game); }

private:
    void LevelUpAnimation();
    void FreeAllCells();
    // A start that could not read its settings leaves no game on screen.
    void BackToMenu();
    void ShowHighscoreThenAllowClose(int type, int height);
    std::string Text(const std::string& key) const;
};
