#pragma once
// The calls into the sound library, as one table of plain functions. The
// sound module (libbrimfall-audio.so, built from SoundModule.cpp) is the only
// part of the game that links the sound library; the game opens it by its
// full path in the program folder when it opens the sound system, so that
// the sound library and the many libraries it pulls in are not loaded with
// the program, and not at all while the sound system is not open.

extern "C" {

#define BRIMFALL_SOUND_MODULE_FILE "libbrimfall-audio.so"
#define BRIMFALL_SOUND_MODULE_ENTRY "BrimfallSoundModule"
// Raised whenever the table changes, so that a module of another build is
// refused rather than called wrongly.
#define BRIMFALL_SOUND_MODULE_VERSION 2

struct BrimfallSoundModuleTable {
    int version;

    // Opens the sound system on the default sound device: the driver's
    // name, or null when there is no device (the module then holds nothing
    // open). The device itself rests (closed, nothing written to it) while
    // nothing sounds: the play calls wake it, and it rests again once no
    // music has played and no sound sounded for restAfterMs. A paused
    // track, resumed, plays on from where it paused.
    const char* (*openDevice)(int restAfterMs);
    void (*closeDevice)(void);
    // The text of the last failure.
    const char* (*lastError)(void);

    // Music: one stream at a time. The finished hook runs on the mixer's own
    // thread whenever a play ends, by its end or by a halt.
    void* (*loadMusic)(const char* path);
    void (*freeMusic)(void* music);
    int (*playMusic)(void* music); // 0 when it plays
    void (*pauseMusic)(void);
    void (*resumeMusic)(void);
    void (*haltMusic)(void);
    int (*musicPlaying)(void);
    void (*setMusicFinished)(void (*hook)(void));

    // Sounds: WAVE bytes, on one channel (a new sound stops the one playing).
    void* (*loadSound)(const void* bytes, int size);
    void (*freeSound)(void* sound);
    void (*playSound)(void* sound);
    void (*haltSounds)(void);
};

typedef const struct BrimfallSoundModuleTable* (*BrimfallSoundModuleEntry)(void);

} // extern "C"
