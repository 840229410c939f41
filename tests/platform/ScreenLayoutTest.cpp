// The rules of the screen-mode switch over a screen's layout as RandR
// describes it: which output is switched, which modes it offers, the
// screen after the switch, and the lines to the restore helper.
#include "platform/screen/ScreenLayout.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::screen;

// Ids for modes, outputs and CRTCs are kept distinct, so a mix-up shows in the comparisons.
constexpr uint32_t Small = 1, Wanted = 2, Wanted75 = 3, Big = 4, Other = 5;
constexpr uint32_t Left = 10, Right = 11, Clone = 12;
constexpr uint32_t LeftCrtc = 20, RightCrtc = 21;

// One monitor at 800 x 560 that lists 1024 x 768 at two rates.
Layout oneMonitor()
{
    Layout l;
    l.screenWidth = 800;
    l.screenHeight = 560;
    l.mmWidth = 211;
    l.mmHeight = 148;
    l.minWidth = 320;
    l.minHeight = 200;
    l.maxWidth = 8192;
    l.maxHeight = 8192;
    l.primary = Left;
    l.modes = {{Small, 800, 560, 60}, {Wanted, 1024, 768, 60}, {Wanted75, 1024, 768, 75}, {Big, 1920, 1080, 60},
               {Other, 640, 480, 60}};
    // The one output is connected, sits on LeftCrtc and lists Small, Wanted and Wanted75, but not
    // Big or Other.
    l.outputs = {{Left, "DP-1", true, LeftCrtc, {Small, Wanted, Wanted75}}};
    // The CRTC sits at the origin showing Small, 800 x 560, with rotation 1, and drives Left.
    l.crtcs = {{LeftCrtc, 0, 0, 800, 560, Small, 1, {Left}}};
    return l;
}

// The same with a second monitor in use at (x, 0).
Layout twoMonitors(int x)
{
    Layout l = oneMonitor();
    // The second output lists only Big and is in use at (x, 0), so the screen grows to x + 1920 by
    // 1080.
    l.outputs.push_back({Right, "HDMI-1", true, RightCrtc, {Big}});
    l.crtcs.push_back({RightCrtc, x, 0, 1920, 1080, Big, 1, {Right}});
    l.screenWidth = x + 1920;
    l.screenHeight = 1080;
    return l;
}

// Collects the ids of offeredModes in order, so cases can compare plain lists.
std::vector<uint32_t> offeredIds(const Layout& l)
{
    std::vector<uint32_t> ids;
    for (const Mode& m : offeredModes(l))
        ids.push_back(m.id);
    return ids;
}

TEST(ScreenLayout, TheSwitchedOutputIsThePrimaryOrElseTheFirstConnectedOneThatShowsSomething)
{
    struct Case {
        const char* name;
        std::function<void(Layout&)> change;
        uint32_t expected; // 0: none
    };
    // expected 0 means no output is switched; the loop then also requires no offered modes and no
    // current setting.
    const Case cases[] = {
        {"the primary", [](Layout&) {}, Left},
        {"the primary, not the first",
         [](Layout& l) {
             l.outputs.insert(l.outputs.begin(), {Right, "HDMI-1", true, RightCrtc, {Big}});
             l.crtcs.push_back({RightCrtc, 800, 0, 1920, 1080, Big, 1, {Right}});
         },
         Left},
        {"no primary: the first connected one with a CRTC",
         [](Layout& l) {
             l.primary = 0;
             // One output is disconnected and the other has no CRTC, so neither qualifies and Left
             // is chosen.
             l.outputs.insert(l.outputs.begin(), {Right, "HDMI-1", false, 0, {}});
             l.outputs.insert(l.outputs.begin(), {Clone, "VGA-1", true, 0, {Small}});
         },
         Left},
        {"a primary that shows nothing", [](Layout& l) { l.outputs[0].crtc = 0; }, 0},
        {"a primary whose CRTC is unknown", [](Layout& l) { l.crtcs.clear(); }, 0},
        {"a primary that is not connected", [](Layout& l) { l.outputs[0].connected = false; }, 0},
        {"no output shows anything", [](Layout& l) { l.primary = 0; l.outputs[0].crtc = 0; }, 0},
        {"the X server of a Wayland session", [](Layout& l) { l.outputs[0].name = "XWAYLAND0"; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout l = oneMonitor();
        c.change(l);
        const Output* output = switchedOutput(l);
        EXPECT_EQ(output ? output->id : 0, c.expected);
        EXPECT_EQ(offeredModes(l).empty(), c.expected == 0);
        EXPECT_EQ(currentSetting(l).has_value(), c.expected != 0);
    }
}

TEST(ScreenLayout, TheOfferedModesAreTheOutputsOwnThatOverlapNoOtherOutputInUse)
{
    struct Case {
        const char* name;
        Layout layout;
        std::vector<uint32_t> offered;
    };
    Layout clones = oneMonitor();
    clones.outputs.push_back({Clone, "VGA-1", true, LeftCrtc, {Small, Wanted75}});
    clones.crtcs[0].outputs = {Left, Clone};
    Layout idleNeighbour = twoMonitors(800);
    idleNeighbour.crtcs[1].mode = 0;
    // With Right at x = 800, either 1024-wide mode would span 0 to 1024 and cover it, so only
    // Small is offered. At x = 1024 they end where Right begins. Clones offer only the modes both
    // of them list.
    const Case cases[] = {
        {"one monitor: all its modes, in its order", oneMonitor(), {Small, Wanted, Wanted75}},
        {"clones: what every one of them lists", clones, {Small, Wanted75}},
        {"a monitor right beside: only what keeps off it", twoMonitors(800), {Small}},
        {"a monitor further right: all", twoMonitors(1024), {Small, Wanted, Wanted75}},
        {"a neighbour that shows nothing does not count", idleNeighbour, {Small, Wanted, Wanted75}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(offeredIds(c.layout), c.offered);
    }
}

TEST(ScreenLayout, TheScreenAfterASwitchHoldsTheNewPictureAndEveryOtherOutputInUse)
{
    std::optional<Setting> alone = switchedSetting(oneMonitor(), Wanted);
    ASSERT_TRUE(alone);
    // The physical size scales with the pixel size: 211 * 1024 / 800 ≈ 270 and 148 * 768 / 560 ≈
    // 203.
    EXPECT_EQ(*alone, (Setting{LeftCrtc, Wanted, 0, 0, 1, {Left}, 1024, 768, 270, 203}));

    std::optional<Setting> beside = switchedSetting(twoMonitors(1024), Wanted);
    ASSERT_TRUE(beside);
    // The screen spans both pictures: 1024 + 1920 = 2944 wide, and as high as the taller one,
    // 1080.
    EXPECT_EQ(beside->screenWidth, 1024 + 1920);
    EXPECT_EQ(beside->screenHeight, 1080);

    Layout turned = oneMonitor();
    turned.crtcs[0].rotation = 2; // a quarter turn
    std::optional<Setting> upright = switchedSetting(turned, Wanted);
    ASSERT_TRUE(upright);
    EXPECT_EQ(upright->rotation, 2);
    // A quarter turn swaps the sides, giving a screen 768 wide and 1024 high.
    EXPECT_EQ(upright->screenWidth, 768);
    EXPECT_EQ(upright->screenHeight, 1024);

    EXPECT_FALSE(switchedSetting(oneMonitor(), Big)) << "a mode the output does not list";
    EXPECT_FALSE(switchedSetting(oneMonitor(), 99)) << "a mode that is gone";
    EXPECT_FALSE(switchedSetting(twoMonitors(800), Wanted)) << "a picture over the neighbour";

    Layout narrow = oneMonitor();
    // The 1024 x 768 screen fits the 320 to 8192 limits; a maxWidth of 1000 or a minHeight of 800
    // rejects it.
    EXPECT_TRUE(screenSizeAllowed(narrow, *alone));
    narrow.maxWidth = 1000;
    EXPECT_FALSE(screenSizeAllowed(narrow, *alone));
    narrow = oneMonitor();
    narrow.minHeight = 800;
    EXPECT_FALSE(screenSizeAllowed(narrow, *alone));
}

TEST(ScreenLayout, ASettingIsInForceWhileTheServerShowsItsModePlaceAndScreenSize)
{
    // The setting as found; inForce compares it with each changed layout.
    const Setting found = *currentSetting(oneMonitor());
    struct Case {
        const char* name;
        std::function<void(Layout&)> change;
        bool inForce;
    };
    const Case cases[] = {
        {"as found", [](Layout&) {}, true},
        {"another mode", [](Layout& l) { l.crtcs[0].mode = Other; }, false},
        {"moved", [](Layout& l) { l.crtcs[0].x = 5; }, false},
        {"turned", [](Layout& l) { l.crtcs[0].rotation = 2; }, false},
        {"a larger screen", [](Layout& l) { l.screenWidth = 1000; }, false},
        {"the CRTC is gone", [](Layout& l) { l.crtcs.clear(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout l = oneMonitor();
        c.change(l);
        EXPECT_EQ(inForce(l, found), c.inForce);
    }
}

TEST(ScreenLayout, TheHelpersLinesCarryASettingWholeAndNothingElseReads)
{
    const Setting s{LeftCrtc, Wanted, -1024, 30, 8, {Left, Clone}, 3000, 1080, 790, 285};
    // Both kinds must survive a round trip through settingLine and parseSettingLine unchanged.
    for (SettingKind kind : {SettingKind::Found, SettingKind::Game}) {
        std::string line = settingLine(kind, s);
        ASSERT_EQ(line.back(), '\n');
        line.pop_back();
        auto parsed = parseSettingLine(line);
        ASSERT_TRUE(parsed) << line;
        EXPECT_EQ(parsed->first, kind);
        EXPECT_EQ(parsed->second, s);
    }
    // Fields run: kind, CRTC, mode, x, y, rotation, screen width and height, millimetre width and
    // height, then the outputs, ending in a newline.
    EXPECT_EQ(settingLine(SettingKind::Found, s), "found 20 2 -1024 30 8 3000 1080 790 285 10 12\n");

    // Rejected: missing fields, an unknown kind, an extra field, a negative size, a trailing or
    // doubled space, out-of-range numbers, a leading plus and a trailing carriage return.
    for (const char* bad : {"", "found", "found 20 2 0 0 1 800 560 211", "lost 20 2 0 0 1 800 560 211 148",
                            "found 20 2 0 0 1 800 560 211 148 x", "found 20 2 0 0 1 800 560 211 -148",
                            "found 20 2 0 0 1 800 560 211 148 ", "found  20 2 0 0 1 800 560 211 148",
                            "found 20 2 0 0 1 70000 560 211 148", "found 20 2 40000 0 1 800 560 211 148",
                            "found +20 2 0 0 1 800 560 211 148", "game 20 2 0 0 1 800 560 211 148\r"})
        EXPECT_FALSE(parseSettingLine(bad)) << bad;
}

} // namespace
