#pragma once
// The sound effects and the beep, each behind the player's switch for it.
// Callers decide when a sound is due; this only applies the switches.
#include <string>

class GameSounds {
public:
    // The PlaySounds and PlayLinekillSounds records, as the owner last read them.
    bool SoundsOn = false;
    bool LinekillSoundsOn = false;

    // Whether the named sound may play now; names not in the table never do.
    bool allows(const std::string& name) const;
    // Starts the sound when allowed; it cuts off any sound still playing.
    void play(const std::string& name) const;
    // The system beep of a refused rotation.
    void beep() const;
};
