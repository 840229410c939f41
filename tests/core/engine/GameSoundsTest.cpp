/*
 * Checks which names GameSounds plays under each of the four settings of its two switches, and
 * that beep counts only while SoundsOn is set. Each case uses a fresh GameSounds and compares the
 * sound log, and the beep count since the case began.
 */
#include "core/engine/GameSounds.h"
#include "tests/support/CoreSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Sounds = std::vector<std::string>;

TEST(GameSounds, EachSoundFollowsItsOwnSwitchAndTheBeepFollowsSounds)
{
    const Sounds asked = {"Plock", "Linekill", "4er", "Levelup", "Meep", "OpponentLine", "GameFound", "NoSuchSound"};
    struct Case {
        bool soundsOn;
        bool linekillSoundsOn;
        Sounds played;
    };
    // Linekill and 4er follow LinekillSoundsOn; Plock, Levelup, Meep and OpponentLine follow
    // SoundsOn. GameFound plays even with both off, and NoSuchSound never plays.
    const Case cases[] = {
        {false, false, {"GameFound"}},
        {true, false, {"Plock", "Levelup", "Meep", "OpponentLine", "GameFound"}},
        {false, true, {"Linekill", "4er", "GameFound"}},
        {true, true, {"Plock", "Linekill", "4er", "Levelup", "Meep", "OpponentLine", "GameFound"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.soundsOn) + std::to_string(c.linekillSoundsOn));
        support::audio().log->sounds.clear();
        int beepsBefore = support::dialogs().beeps();
        GameSounds sounds;
        sounds.SoundsOn = c.soundsOn;
        sounds.LinekillSoundsOn = c.linekillSoundsOn;

        for (const auto& name : asked)
            sounds.play(name);
        sounds.beep();

        EXPECT_EQ(support::audio().log->sounds, c.played);
        EXPECT_EQ(support::dialogs().beeps() - beepsBefore, c.soundsOn ? 1 : 0);
    }
}

} // namespace
