/*
 * Works on a Layout without talking to the server. It picks the output the game switches,
 * describes that output's current setting, and builds the setting a given mode would need,
 * including the screen size around the other CRTCs. It also lists the modes that can be switched
 * to, checks size limits and whether a setting is in force, and writes or parses settings as
 * single text lines. Every lookup goes through byId, so an id of 0 never matches.
 */
#include "platform/screen/ScreenLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

namespace platform::screen {
namespace {

// RandR's rotations by a quarter turn either way swap the mode's sides.
constexpr uint16_t Rotate90 = 2;
constexpr uint16_t Rotate270 = 8;

// Id 0 stands for none in RandR and always yields null. Otherwise the first item with that id is
// returned.
template <typename T> const T* byId(const std::vector<T>& items, uint32_t id)
{
    if (id == 0)
        return nullptr;
    for (const T& item : items)
        if (item.id == id)
            return &item;
    return nullptr;
}

bool lists(const Output& output, uint32_t modeId)
{
    return std::find(output.modes.begin(), output.modes.end(), modeId) != output.modes.end();
}

// Rectangles are half-open: a CRTC starting at x 1920 beside one that ends at 1920 touches it but
// does not overlap, since 1920 < 1920 is false.
struct Rect {
    int x, y, width, height;
    int right() const { return x + width; }
    int bottom() const { return y + height; }
    bool overlaps(const Rect& o) const
    {
        return x < o.right() && o.x < right() && y < o.bottom() && o.y < bottom();
    }
};

bool isXwayland(const Layout& layout)
{
    // rfind from position 0 matches only at the start, so this is a prefix test on each output's
    // name.
    return std::any_of(layout.outputs.begin(), layout.outputs.end(),
                       [](const Output& o) { return o.name.rfind("XWAYLAND", 0) == 0; });
}

// The whole token must parse as T. Trailing characters, an empty token, a leading plus or a value
// outside T's range all fail, so "-1" is no uint16_t and "70000" no int16_t.
template <typename T> bool number(const std::string& token, T& out)
{
    const char* end = token.data() + token.size();
    auto [ptr, ec] = std::from_chars(token.data(), end, out);
    return ec == std::errc() && ptr == end && !token.empty() && token[0] != '+';
}

} // namespace

// Scales pixels by the reference's millimetres per pixel, for example 1280 px against 1920 px and
// 508 mm gives 338.67, rounded to 339. Without a usable reference it assumes 96 dots per inch, so
// 1920 px gives 508 mm. The result is never below 1.
int millimetres(int pixels, int referencePixels, int referenceMm)
{
    if (referencePixels <= 0 || referenceMm <= 0)
        return std::max(1, int(std::lround(pixels * 25.4 / 96)));
    return std::max(1, int(std::lround(double(pixels) * referenceMm / referencePixels)));
}

const Mode* Layout::mode(uint32_t id) const { return byId(modes, id); }
const Output* Layout::output(uint32_t id) const { return byId(outputs, id); }
const Crtc* Layout::crtc(uint32_t id) const { return byId(crtcs, id); }

Extent onScreen(const Mode& mode, uint16_t rotation)
{
    // A mode shown a quarter turn either way covers the screen with its width and height swapped.
    if (rotation & (Rotate90 | Rotate270))
        return {mode.height, mode.width};
    return {mode.width, mode.height};
}

// Under Xwayland no output is switched. With a primary output set, only that one counts, and it
// must be connected and shown by a CRTC in the layout. Without a primary, the first such output in
// layout order is used. An output with crtc 0 never qualifies.
const Output* switchedOutput(const Layout& layout)
{
    if (isXwayland(layout))
        return nullptr;
    if (layout.primary != 0) {
        const Output* primary = layout.output(layout.primary);
        return primary && primary->connected && layout.crtc(primary->crtc) ? primary : nullptr;
    }
    for (const Output& o : layout.outputs)
        if (o.connected && layout.crtc(o.crtc))
            return &o;
    return nullptr;
}

std::optional<Setting> currentSetting(const Layout& layout)
{
    const Output* output = switchedOutput(layout);
    if (!output)
        return std::nullopt;
    // switchedOutput has already made sure this CRTC exists, so the dereference holds.
    const Crtc& crtc = *layout.crtc(output->crtc);
    return Setting{crtc.id,           crtc.mode,          crtc.x,          crtc.y,
                   crtc.rotation,     crtc.outputs,       layout.screenWidth, layout.screenHeight,
                   layout.mmWidth,    layout.mmHeight};
}

std::optional<Setting> switchedSetting(const Layout& layout, uint32_t modeId)
{
    const Output* output = switchedOutput(layout);
    const Mode* mode = layout.mode(modeId);
    if (!output || !mode)
        return std::nullopt;
    const Crtc& crtc = *layout.crtc(output->crtc);
    // A CRTC that shows clones shows the mode on all of them.
    std::vector<uint32_t> outputs = crtc.outputs.empty() ? std::vector<uint32_t>{output->id} : crtc.outputs;
    // Every output the CRTC shows must list the mode. One that does not, or an id missing from the
    // layout, rules the mode out.
    for (uint32_t id : outputs) {
        const Output* o = layout.output(id);
        if (!o || !lists(*o, modeId))
            return std::nullopt;
    }
    // The picture keeps the CRTC's position and rotation, so a rotated mode counts with its sides
    // swapped.
    const Extent extent = onScreen(*mode, crtc.rotation);
    const Rect picture{crtc.x, crtc.y, extent.width, extent.height};
    int width = picture.right();
    int height = picture.bottom();
    // Other CRTCs that show a mode stay where they are. Any overlap with the new picture rules the
    // mode out, and the screen becomes the bounding box of all pictures from the origin. A
    // 1280x1024 picture at 0,0 beside a 1920x1080 CRTC at 1920,0 gives a 3840x1080 screen.
    for (const Crtc& other : layout.crtcs) {
        if (other.id == crtc.id || other.mode == 0)
            continue;
        const Rect rect{other.x, other.y, other.width, other.height};
        if (rect.overlaps(picture))
            return std::nullopt;
        width = std::max(width, rect.right());
        height = std::max(height, rect.bottom());
    }
    return Setting{crtc.id,
                   modeId,
                   crtc.x,
                   crtc.y,
                   crtc.rotation,
                   std::move(outputs),
                   width,
                   height,
                   millimetres(width, layout.screenWidth, layout.mmWidth),
                   millimetres(height, layout.screenHeight, layout.mmHeight)};
}

std::vector<Mode> offeredModes(const Layout& layout)
{
    std::vector<Mode> offered;
    const Output* output = switchedOutput(layout);
    if (!output)
        return offered;
    for (uint32_t id : output->modes)
        if (switchedSetting(layout, id))
            offered.push_back(*layout.mode(id));
    return offered;
}

bool screenSizeAllowed(const Layout& layout, const Setting& setting)
{
    return setting.screenWidth >= layout.minWidth && setting.screenWidth <= layout.maxWidth &&
           setting.screenHeight >= layout.minHeight && setting.screenHeight <= layout.maxHeight;
}

bool inForce(const Layout& layout, const Setting& setting)
{
    // Compares the CRTC's mode, position and rotation and the screen's size. Outputs and
    // millimetres are not compared.
    const Crtc* crtc = layout.crtc(setting.crtc);
    return crtc && crtc->mode == setting.mode && crtc->x == setting.x && crtc->y == setting.y &&
           crtc->rotation == setting.rotation && layout.screenWidth == setting.screenWidth &&
           layout.screenHeight == setting.screenHeight;
}

std::string settingLine(SettingKind kind, const Setting& s)
{
    // One line of space-separated decimal fields: the kind, crtc, mode, x, y, rotation, screen
    // width and height, both millimetres, then each output id. The trailing newline must be
    // stripped before parseSettingLine sees the line.
    std::ostringstream line;
    line << (kind == SettingKind::Found ? "found" : "game") << ' ' << s.crtc << ' ' << s.mode << ' ' << s.x << ' '
         << s.y << ' ' << s.rotation << ' ' << s.screenWidth << ' ' << s.screenHeight << ' ' << s.mmWidth << ' '
         << s.mmHeight;
    for (uint32_t output : s.outputs)
        line << ' ' << output;
    line << '\n';
    return line.str();
}

std::optional<std::pair<SettingKind, Setting>> parseSettingLine(const std::string& line)
{
    std::vector<std::string> tokens;
    size_t start = 0;
    // Splits at every single space, so doubled, leading or trailing spaces make empty tokens that
    // number later rejects. An empty line still yields one token.
    while (start <= line.size()) {
        size_t space = line.find(' ', start);
        if (space == std::string::npos)
            space = line.size();
        tokens.push_back(line.substr(start, space - start));
        start = space + 1;
    }
    // Ten fixed fields and at most 64 output ids.
    if (tokens.size() < 10 || tokens.size() > 10 + 64)
        return std::nullopt;
    SettingKind kind;
    if (tokens[0] == "found")
        kind = SettingKind::Found;
    else if (tokens[0] == "game")
        kind = SettingKind::Game;
    else
        return std::nullopt;
    Setting s;
    int16_t x = 0, y = 0;
    uint16_t width = 0, height = 0;
    uint32_t mmWidth = 0, mmHeight = 0;
    // Positions are parsed as 16-bit signed and screen sizes as 16-bit unsigned, the widths that
    // setCrtc and setScreenSize send. The millimetres must also fit an int.
    if (!number(tokens[1], s.crtc) || !number(tokens[2], s.mode) || !number(tokens[3], x) || !number(tokens[4], y) ||
        !number(tokens[5], s.rotation) || !number(tokens[6], width) || !number(tokens[7], height) ||
        !number(tokens[8], mmWidth) || !number(tokens[9], mmHeight) || mmWidth > INT32_MAX || mmHeight > INT32_MAX)
        return std::nullopt;
    s.x = x;
    s.y = y;
    s.screenWidth = width;
    s.screenHeight = height;
    s.mmWidth = int(mmWidth);
    s.mmHeight = int(mmHeight);
    for (size_t i = 10; i < tokens.size(); ++i) {
        uint32_t output = 0;
        if (!number(tokens[i], output))
            return std::nullopt;
        s.outputs.push_back(output);
    }
    return std::make_pair(kind, s);
}

} // namespace platform::screen
