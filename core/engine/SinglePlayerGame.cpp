/*
 * Runs the single-player game on top of WellEngine: starting A-type and B-type games, score, lines
 * and level, pause, restart, the end and the B-type win. The view learns of changes through the
 * Screen fields followed by Changed(), and the animations alternate Screen changes with
 * platform::Delay. Type 1 counts lines up and raises the level every ten lines. Type 2 starts at
 * 25 lines with garbage rows and counts down to a win at zero. MayClose is cleared while an ending
 * runs and set again once the highscore step has returned.
 */
#include "core/engine/SinglePlayerGame.h"
#include "common/game/FallInterval.h"
#include "platform/core/AppLifetime.h"
#include "platform/core/Dialogs.h"
#include "platform/core/VirtualKeys.h"

SinglePlayerGame::SinglePlayerGame(RandomSource& random)
    : WellEngine(0, 600, random)
{
    Timer1.OnTimer = platform::guard([this] { Timer1Timer(); });
}

std::string SinglePlayerGame::Text(const std::string& key) const
{
    // Without a LangText hook, the key itself is shown.
    return LangText ? LangText(key) : key;
}

void SinglePlayerGame::NewGame(int32_t level, int type, int height)
{
    Random.reseedFromClock();
    GameGeneration.next();
    Cells.clear();
    Level = level;
    StartLevel = level;
    Timer1.setInterval(uint32_t(FallInterval(Level)));
    // The first preview is drawn before the garbage rows, so a scripted list must give it first.
    NextPieceType = Random.next(7);
    Score = 0;
    DropRows = 0;
    GameType = type;
    StartHeight = height;
    Screen.PanelButtonsEnabled = true;
    // Both start off, so without a ReadSoundSwitches hook no sound gated by either switch plays.
    Sounds.SoundsOn = false;
    Sounds.LinekillSoundsOn = false;
    if (ReadSoundSwitches)
        ReadSoundSwitches(Sounds.SoundsOn, Sounds.LinekillSoundsOn);
    if (GameType == 1) {
        Lines = 0;
    } else {
        Lines = 25;
        // The bottom 2 x height rows, each place filled with probability one half.
        for (int line = 0; line < 2 * height; ++line)
            for (int column = 0; column < Columns; ++column)
                if (Random.next(10) < 5) {
                    const int block = Random.next(7);
                    Cells.push_back(MakeCell(Rows - 1 - line, column, "Block" + std::to_string(block)));
                }
    }
    UpdateStatus();
}

void SinglePlayerGame::UpdateStatus()
{
    // B-type clears subtract rows; this floor stops the count at 0, so ClearFinished can see
    // exactly 0 and call the win.
    if (Lines < 0)
        Lines = 0;
    Changed();
    // Type 1 only: the level rises once Lines is above ten times the level, so level 2 rises at 21
    // lines. Each call raises at most one level, and the product is taken in 64 bits.
    if (GameType != 1 || !(int64_t(10) * Level < Lines))
        return;
    ++Level;
    Timer1.setInterval(uint32_t(FallInterval(Level)));
    Screen.LevelupText = "Level " + std::to_string(Level);
    Screen.LevelupVisible = true;
    Sounds.play("Levelup");
    LevelUpAnimation();
}

void SinglePlayerGame::LevelUpAnimation()
{
    using S = SinglePlayerScreen;
    // Each step shows the current Screen and then waits; the steps add up to 4 × 400 + 2 × 400 +
    // 1000 = 3400 ms.
    auto step = [this](uint32_t ms) {
        Changed();
        platform::Delay(ms);
    };
    Screen.LevelBold = true;
    for (int i = 0; i < 4; ++i) {
        Screen.Label2Color = S::Red;
        step(100);
        Screen.Label2Color = S::Black;
        Screen.LevelLabelColor = S::Red;
        step(100);
        Screen.LevelLabelColor = S::Black;
        step(200);
    }
    Screen.LevelupVisible = false;
    Screen.Shape4Width = 3;
    for (int i = 0; i < 2; ++i) {
        Screen.Shape4Color = S::Red;
        step(100);
        Screen.Shape4Color = S::SkyBlue;
        Screen.Label2Color = Screen.LevelLabelColor = S::Red;
        step(100);
        Screen.Label2Color = Screen.LevelLabelColor = S::Black;
        step(200);
    }
    Screen.Shape4Color = S::Red;
    Screen.Label2Color = Screen.LevelLabelColor = S::Red;
    step(1000);
    Screen.Shape4Color = S::SkyBlue;
    Screen.Shape4Width = 1;
    Screen.Label2Color = Screen.LevelLabelColor = S::Black;
    Screen.LevelBold = false;
    Changed();
}

void SinglePlayerGame::PlayClearSound(int rows)
{
    // A clear that raises the level plays the level-up sound instead.
    const bool raisesLevel = GameType == 1 && int64_t(Lines) + rows > int64_t(10) * Level;
    if (!raisesLevel)
        Sounds.play(rows >= 4 ? "4er" : "Linekill");
}

void SinglePlayerGame::AddClearToScore(int rows)
{
    Score += RowScore(rows, Level);
    Lines += GameType == 1 ? rows : -rows;
    UpdateStatus();
}

void SinglePlayerGame::ClearFinished(int)
{
    Clearing = false;
    // A B-type game is won when the clamped count reaches 0.
    if (GameType == 2 && Lines == 0)
        WinBType();
}

void SinglePlayerGame::FreeAllCells()
{
    Cells.clear();
    PieceFalling = false;
}

void SinglePlayerGame::ShowHighscoreThenAllowClose(int type, int height)
{
    struct AllowClose {
        bool& flag;
        // Runs on every exit from the function, including an exception from ShowHighscore, so
        // MayClose is set again in each case.
        ~AllowClose() { flag = true; }
    } allow{MayClose};
    if (ShowHighscore)
        ShowHighscore(type, Score, height);
}

void SinglePlayerGame::WinBType()
{
    Timer1.setEnabled(false);
    Screen.PanelButtonsEnabled = false;
    MayClose = false;
    GameGeneration.next();
    Screen.LevelupText = Text("Win");
    Screen.LevelupVisible = true;
    Sounds.play("Levelup");
    Changed();
    // The win text stays on screen for three seconds while the timer is stopped.
    platform::Delay(3000);
    Screen.LevelupVisible = false;
    FreeAllCells();
    ++Screen.PanelFontResets;
    Screen.MenuVisible = true;
    Screen.PanelVisible = false;
    Changed();
    ShowHighscoreThenAllowClose(2, StartHeight);
}

void SinglePlayerGame::EndGame(bool entry)
{
    Timer1.setEnabled(false);
    Screen.PanelButtonsEnabled = false;
    MayClose = false;
    GameGeneration.next();
    Changed();
    Sounds.play("Meep");
    // The well stays filled for three seconds before its cells are freed.
    FillWell();
    platform::Delay(3000);
    FreeAllCells();
    LooseCount = 0;
    ++Screen.PanelFontResets;
    Screen.PauseButtonRed = false;
    Screen.PauseHoverAttached = true;
    Screen.MenuVisible = true;
    Screen.PanelVisible = false;
    Screen.LevelupVisible = false;
    Changed();
    // Only A-type games that ended in play open the highscore window, not those ended by the menu
    // button; every other ending allows closing at once.
    if (GameType == 1 && entry)
        ShowHighscoreThenAllowClose(1, 0); // the shown B-type height stays as it was
    else
        MayClose = true;
}

void SinglePlayerGame::BackToMenu()
{
    Timer1.setEnabled(false);
    FreeAllCells();
    Screen.PanelVisible = false;
    Screen.MenuVisible = true;
    Changed();
}

void SinglePlayerGame::Button3Click(int32_t level, bool aType, int height)
{
    // The menu is hidden before NewGame; if NewGame throws, BackToMenu shows the menu again before
    // the exception moves on.
    Screen.MenuVisible = false;
    Changed();
    try {
        NewGame(level, aType ? 1 : 2, aType ? 1 : height);
    } catch (...) {
        BackToMenu();
        throw;
    }
    Screen.PanelVisible = true;
    Timer1.setEnabled(true);
    Changed();
    if (SwitchToInGameTrack)
        SwitchToInGameTrack();
}

void SinglePlayerGame::PauseButtonClick()
{
    // Ignored during a clear, and while an ending has disabled the panel buttons.
    if (Clearing || !Screen.PanelButtonsEnabled)
        return;
    if (Timer1.enabled()) {
        Timer1.setEnabled(false);
        Screen.PauseHoverAttached = false;
        Screen.PauseButtonRed = true;
        const std::string text = Text("Pause");
        std::string spaced;
        // Puts a space between characters, so "Pause" becomes "P a u s e".
        for (size_t i = 0; i < text.size(); ++i) {
            if (i > 0)
                spaced += ' ';
            spaced += text[i];
        }
        Screen.LevelupText = spaced;
        Screen.LevelupVisible = true;
        // The cells are hidden while the game is paused and shown again on resume.
        for (Cell& c : Cells)
            c.Visible = false;
        Changed();
    } else {
        Timer1.setEnabled(true);
        Screen.PauseHoverAttached = true;
        Screen.PauseButtonRed = false;
        Screen.LevelupVisible = false;
        for (Cell& c : Cells)
            c.Visible = true;
        Changed();
        // Resuming takes a fall step at once instead of waiting for the timer's first tick.
        Tick();
    }
}

void SinglePlayerGame::RestartButtonClick()
{
    // Ignored while the game is paused or between games, when the timer is off.
    if (!Timer1.enabled())
        return;
    Timer1.setEnabled(false);
    FreeAllCells();
    Changed();
    try {
        // Restarts at the level and height the game began with, not at the current level.
        NewGame(StartLevel, GameType, GameType == 1 ? 1 : StartHeight);
    } catch (...) {
        BackToMenu();
        throw;
    }
    Timer1.setEnabled(true);
}

void SinglePlayerGame::MenuButtonClick()
{
    EndGame(false);
}

void SinglePlayerGame::ExitButtonClick()
{
    // The game goes on behind the box.
    if (platform::MessageBox(platform::BoxKind::Confirmation, Text("QuitPrompt"), platform::BoxButtons::YesNo) ==
        platform::BoxAnswer::Yes)
        platform::terminateApplication();
}

void SinglePlayerGame::FormKeyDown(int& key)
{
    namespace vk = platform::vk;
    // When the game is paused or no piece is falling, Left, Right, Up and Space do nothing.
    const bool moving = PieceFalling && Timer1.enabled();
    switch (key) {
    case vk::Left:
        if (moving)
            MovePiece(0, -CellSize, true);
        break;
    case vk::Right:
        if (moving)
            MovePiece(0, CellSize, true);
        break;
    case vk::Up:
        if (moving)
            RotatePiece();
        break;
    case vk::Down:
        SoftDrop(); // with no piece falling, the next one enters at once
        break;
    case vk::Space:
        if (moving)
            HardDrop();
        break;
    case vk::Pause:
    case vk::P:
        if (Screen.PanelVisible)
            PauseButtonClick();
        break;
    case vk::Alt:
    case vk::F10:
        key = 0; // never reaches the window's menu handling
        break;
    default:
        break;
    }
}

void SinglePlayerGame::FormKeyUp(int key)
{
    // Releasing Down sets DropRows back to 0, as NewGame also does.
    if (key == platform::vk::Down)
        DropRows = 0;
}
