/*
 * Holds one side of a match. The constructor routes the well's outgoing lines, changes and
 * repaints through the side. The key and click handlers edit the well and the chat line, and
 * ShowChat and ShowOpponentHeight turn what the reader finds into MatchScreen fields. Each change
 * ends in Changed, which calls the window's OnChanged. RunTimersThrough later replaces the guarded
 * timer handlers set at construction.
 */
#include "lan/match/MatchSide.h"
#include "common/game/Session.h"
#include "common/files/SettingsFile.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Guard.h"
#include "platform/core/VirtualKeys.h"

#include <algorithm>

MatchSide::MatchSide(RandomSource& random) : Well(random)
{
    // The well's lines go through the virtual SendLine, so the derived side decides how they
    // travel.
    Well.Send = [this](const std::string& line) { SendLine(line); };
    Well.OnChanged = [this] { Changed(); };
    Well.OnRepaint = [this] {
        if (OnRepaint)
            OnRepaint();
    };
    ChatTimer.OnTimer = platform::guard([this] { ChatTimerTimer(); });
}

MatchSwitches ReadMatchSwitches(const std::string& userDataFolder)
{
    const SettingsReading settings = ReadSettings(userDataFolder, SettingsRecord::AllowField);
    MatchSwitches switches;
    switches.SoundsOn = settings.On(SettingsRecord::PlaySounds);
    switches.LinekillSoundsOn = settings.On(SettingsRecord::PlayLinekillSounds);
    switches.ChatOn = settings.On(SettingsRecord::Chat);
    switches.ShowFieldOn = settings.On(SettingsRecord::ShowField);
    switches.AllowFieldOn = settings.On(SettingsRecord::AllowField);
    return switches;
}

void MatchSide::ApplySwitches(const MatchSwitches& switches)
{
    Well.Sounds.SoundsOn = switches.SoundsOn;
    Well.Sounds.LinekillSoundsOn = switches.LinekillSoundsOn;
    ChatOn = switches.ChatOn;
    Well.ShowFieldOn = switches.ShowFieldOn;
    Well.AllowFieldOn = switches.AllowFieldOn;
}

void MatchSide::RunTimersThrough(Runner run)
{
    // These replace the guarded handlers set by MatchWell's constructor and by this one. The tick
    // reaches Well.Tick through Timer1Timer.
    Well.Timer1.OnTimer = [this, run] { run([this] { Timer1Timer(); }); };
    Well.Timer2.OnTimer = [this, run] { run([this] { Well.Timer2Timer(); }); };
    ChatTimer.OnTimer = [this, run] { run([this] { ChatTimerTimer(); }); };
}

void MatchSide::StopTimers()
{
    for (platform::Timer* t : {&Well.Timer1, &Well.Timer2, &ChatTimer})
        t->setEnabled(false);
}

bool MatchSide::LeavePromptSaysYes()
{
    return platform::MessageBox(platform::BoxKind::Warning, LangText("MPLeavePrompt"), platform::BoxButtons::YesNo) ==
           platform::BoxAnswer::Yes;
}

bool MatchSide::QuitPromptSaysYes()
{
    return platform::MessageBox(platform::BoxKind::Confirmation, LangText("QuitPrompt"),
                                platform::BoxButtons::YesNo) == platform::BoxAnswer::Yes;
}

OpponentWell* MatchSide::Mirror()
{
    return MirrorCells ? MirrorCells() : nullptr;
}

void MatchSide::OpenMirror()
{
    // Opens at most once until NewMirrorMatch. When no OpenMirrorWindow is set, the flag stays
    // false, so a later SEND FIELD can still open one.
    if (mirrorOpened_ || !OpenMirrorWindow)
        return;
    mirrorOpened_ = true;
    OpenMirrorWindow();
}

void MatchSide::Changed()
{
    if (OnChanged)
        OnChanged();
}

void MatchSide::FormKeyDown(int& key)
{
    namespace vk = platform::vk;
    // Left, Right, Up and Space also need the tick timer running. That timer is off while opponent
    // lines go in and after StopPlay, so the piece cannot be moved then. Down is not tested here.
    const bool moving = Well.PieceFalling && Well.Timer1.enabled();
    switch (key) {
    case vk::Left:
        if (moving)
            Well.MovePiece(0, -Well.CellSize, true);
        break;
    case vk::Right:
        if (moving)
            Well.MovePiece(0, Well.CellSize, true);
        break;
    case vk::Up:
        if (moving)
            Well.RotatePiece();
        break;
    case vk::Down:
        Well.SoftDrop();
        break;
    case vk::Space:
        // Space drops only while nothing is typed. This matches FormKeyPress, which turns away a
        // leading Space for the same reason.
        if (SpaceDropOn && Screen.ChatLine.empty() && moving)
            Well.HardDrop();
        break;
    case vk::Back:
        if (ChatOn && !Screen.ChatLine.empty()) {
            Screen.ChatLine.pop_back();
            Changed();
        }
        break;
    case vk::Return:
        if (ChatBarShown() && ChatOn && !Screen.ChatLine.empty()) {
            SendLine("CHAT " + Screen.ChatLine);
            Screen.ChatLine.clear();
            Changed();
        }
        break;
    case vk::F8:
        StatusImage1Click();
        break;
    case vk::F9:
        StatusImage2Click();
        break;
    case vk::Alt:
    case vk::F10:
        // Zero keeps Alt and F10 from going any further.
        key = 0;
        break;
    default:
        break;
    }
}

void MatchSide::FormKeyUp(int key)
{
    if (key == platform::vk::Down)
        Well.DropRows = 0;
}

void MatchSide::FormKeyPress(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    // Control characters (Backspace, Enter, Escape, Tab) are keys, not text.
    // "%", "&", "'" and "(" are never appended: they share the codes 37 to
    // 40 with the arrow keys.
    if (u < 32 || u == 127 || c == '%' || c == '&' || c == '\'' || c == '(')
        return;
    // Typing stops at MaxChatLine, which is 60 characters.
    if (!ChatOn || Screen.ChatLine.size() >= MaxChatLine)
        return;
    if (c == ' ' && Screen.ChatLine.empty() && SpaceDropOn)
        return; // that Space drops the piece
    Screen.ChatLine += c;
    Changed();
}

void MatchSide::StatusImage1Click()
{
    ChatOn = !ChatOn;
    // Switching chat off discards the line being typed.
    if (!ChatOn)
        Screen.ChatLine.clear();
    Changed();
}

void MatchSide::StatusImage2Click()
{
    SpaceDropOn = !SpaceDropOn;
    Changed();
}

void MatchSide::ChatTimerTimer()
{
    Screen.ChatRecieve.clear();
    Changed();
}

void MatchSide::ShowOpponentHeight(int32_t rows)
{
    // The cover is rows times CellSize pixels; a report of 25 is cut to MatchWell::Rows first.
    Screen.GegnerHeight = std::clamp(rows, 0, int32_t(MatchWell::Rows)) * Well.CellSize;
    Changed();
}

void MatchSide::ShowChat(const std::string& text, uint32_t showMs, bool toFront)
{
    Screen.ChatRecieve = text;
    if (toFront)
        ++Screen.ChatToFront;
    // Switching off before setting the interval restarts the countdown, so a new notice gets its
    // full showMs even over an older one.
    ChatTimer.setEnabled(false);
    ChatTimer.setInterval(showMs);
    ChatTimer.setEnabled(true);
    Changed();
}
