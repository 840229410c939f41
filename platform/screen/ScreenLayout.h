#pragma once
// The screen as the X server's RandR extension describes it, and the rules of
// the game's screen-mode switch over it: which output is switched, which of
// its modes are offered, what the screen looks like after a switch, and the
// lines in which the game tells the restore helper what to put back. Plain
// data: no X and no Qt, so the rules are tested without a server.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform::screen {

struct Mode {
    uint32_t id = 0;
    int width = 0;
    int height = 0;
    int frequency = 0; // whole hertz; 0 when the server gives no timings
};

struct Output {
    uint32_t id = 0;
    std::string name;
    bool connected = false;
    uint32_t crtc = 0; // 0: the output shows nothing
    std::vector<uint32_t> modes;
};

struct Crtc {
    uint32_t id = 0;
    int x = 0;
    int y = 0;
    int width = 0; // on the screen, after rotation
    int height = 0;
    uint32_t mode = 0; // 0: off
    uint16_t rotation = 1;
    std::vector<uint32_t> outputs;
};

struct Layout {
    int screenWidth = 0;
    int screenHeight = 0;
    int mmWidth = 0;
    int mmHeight = 0;
    int minWidth = 0;
    int minHeight = 0;
    int maxWidth = 0;
    int maxHeight = 0;
    uint32_t primary = 0; // 0: none is primary
    std::vector<Mode> modes;
    std::vector<Output> outputs;
    std::vector<Crtc> crtcs;

    const Mode* mode(uint32_t id) const;
    const Output* output(uint32_t id) const;
    const Crtc* crtc(uint32_t id) const;
};

// What one CRTC shows and the screen's size around it: the setting the game
// found, or one that it sets.
struct Setting {
    uint32_t crtc = 0;
    uint32_t mode = 0;
    int x = 0;
    int y = 0;
    uint16_t rotation = 1;
    std::vector<uint32_t> outputs;
    int screenWidth = 0;
    int screenHeight = 0;
    int mmWidth = 0;
    int mmHeight = 0;

    bool operator==(const Setting&) const = default;
};

// A mode's sides on the screen: a quarter turn either way swaps them.
struct Extent {
    int width = 0;
    int height = 0;
};
Extent onScreen(const Mode& mode, uint16_t rotation);

// The output that the switch concerns: the primary one, or, when none is
// primary, the first connected output that shows something. None when that
// output shows nothing, and none on an X server of a Wayland session, whose
// modes only pretend to change the screen.
const Output* switchedOutput(const Layout& layout);

// The modes offered for the switch: those the switched output lists (every
// output of its CRTC, when it has clones), in its order, except those that
// would overlap another output in use.
std::vector<Mode> offeredModes(const Layout& layout);

// The switched output's CRTC with its current setting and the screen's size.
std::optional<Setting> currentSetting(const Layout& layout);

// The setting after a switch of the switched output to that mode: the CRTC
// keeps its place, rotation and outputs, and the screen grows or shrinks to
// hold every output in use. None when the output does not list the mode or
// the picture would overlap another output in use.
std::optional<Setting> switchedSetting(const Layout& layout, uint32_t modeId);

// Millimetres of a screen side of that many pixels at the density of a
// reference side; at least 1, since the server refuses 0.
int millimetres(int pixels, int referencePixels, int referenceMm);

// The server's range of screen sizes admits the setting's screen.
bool screenSizeAllowed(const Layout& layout, const Setting& setting);

// The setting is what the server shows now.
bool inForce(const Layout& layout, const Setting& setting);

// The lines between the game and the restore helper: one "found" line with
// the setting the game found, then a "game" line for each setting the game
// makes. Numbers in decimal, separated by single spaces.
enum class SettingKind { Found, Game };
std::string settingLine(SettingKind kind, const Setting& setting);
// Anything but such a line (with its LF removed) gives none.
std::optional<std::pair<SettingKind, Setting>> parseSettingLine(const std::string& line);

} // namespace platform::screen
