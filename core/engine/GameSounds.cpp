/*
 * Lets each named sound effect, and the beep, play only when the player's switch for it is on.
 * kSounds names the switch for each sound, allows looks that switch up, and play and beep act only
 * when it permits.
 */
#include "core/engine/GameSounds.h"
#include "platform/core/Audio.h"
#include "platform/core/Dialogs.h"

namespace {

enum class Switch { Sounds, LinekillSounds, Always };

struct SoundEntry {
    const char* name;
    Switch gatedBy;
};

const SoundEntry kSounds[] = {
    {"Plock", Switch::Sounds},
    {"Linekill", Switch::LinekillSounds},
    {"4er", Switch::LinekillSounds},
    {"Levelup", Switch::Sounds},
    {"Meep", Switch::Sounds},
    {"OpponentLine", Switch::Sounds},
    {"GameFound", Switch::Always}, // finding an opponent is always announced
};

} // namespace

bool GameSounds::allows(const std::string& name) const
{
    // A linear search: the first entry with the name decides, and a name not in the table falls
    // through to false.
    for (const auto& sound : kSounds) {
        if (name != sound.name)
            continue;
        switch (sound.gatedBy) {
        case Switch::Sounds:
            return SoundsOn;
        case Switch::LinekillSounds:
            return LinekillSoundsOn;
        case Switch::Always:
            return true;
        }
    }
    return false;
}

void GameSounds::play(const std::string& name) const
{
    if (allows(name))
        platform::audio().playSound(name);
}

void GameSounds::beep() const
{
    // The beep follows the general sounds switch only.
    if (SoundsOn)
        platform::dialogs().beep();
}
