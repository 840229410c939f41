// What both matches share on their side, without a window: the switches
// read from Settings.dat, the timers run through the window's gate, one
// opponent's-well window per match, the leave prompt and the chat typing.
#include "common/game/Session.h"
#include "lan/match/MatchSide.h"
#include "lan/match/OpponentWell.h"
#include "platform/core/Errors.h"
#include "tests/support/CoreSupport.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

// A side that records what it sends, counts as started, and ignores the opponent leaving or
// losing. NextMatch lets the test call NewMirrorMatch.
struct PlainSide : MatchSide {
    using MatchSide::MatchSide;
    std::vector<std::string> sent;
    void SendLine(const std::string& line) override { sent.push_back(line); }
    bool Started() const override { return true; }
    void OpponentLeft() override {}
    void OpponentLost() override {}
    void NextMatch() { NewMirrorMatch(); }
};

struct MatchSideTest : ::testing::Test {
    RandomSource random;
    PlainSide side{random};
    // Settings.dat is written to and read from this folder.
    std::string userData = support::tempFolder() + "data/";
};

struct SwitchesCase {
    std::vector<std::string> records;
    bool sounds, linekill, chat, showField, allowField;
};

class MatchSwitchesRead : public MatchSideTest, public ::testing::WithParamInterface<SwitchesCase> {};

TEST_P(MatchSwitchesRead, FromRecordsTwoThreeFiveSixAndSeven)
{
    writeBytes(userData + "Settings.dat", recordBytes(GetParam().records));
    side.ApplySwitches(ReadMatchSwitches(userData));
    EXPECT_EQ(side.Well.Sounds.SoundsOn, GetParam().sounds);
    EXPECT_EQ(side.Well.Sounds.LinekillSoundsOn, GetParam().linekill);
    EXPECT_EQ(side.ChatOn, GetParam().chat);
    EXPECT_EQ(side.Well.ShowFieldOn, GetParam().showField);
    EXPECT_EQ(side.Well.AllowFieldOn, GetParam().allowField);
}

INSTANTIATE_TEST_SUITE_P(
    MatchSide, MatchSwitchesRead,
    ::testing::Values(SwitchesCase{{"1", "1", "1", "1", "1", "1", "1", "English"}, true, true, true, true, true},
                      SwitchesCase{{"1", "0", "1", "1", "0", "1", "0", "English"}, false, true, false, true, false},
                      SwitchesCase{{"0", "1", "0", "0", "1", "0", "1"}, true, false, true, false, true},
                      SwitchesCase{{"1", "1 ", "yes", "0", "11", "", "1", "English"}, false, false, false, false,
                                   true}));

TEST_F(MatchSideTest, AFileTooShortRaisesAndNoSwitchIsTaken)
{
    // Six records are one too few, and a folder without the file raises as well.
    writeBytes(userData + "Settings.dat", recordBytes({"1", "1", "1", "1", "1", "1"}));
    EXPECT_THROW(ReadMatchSwitches(userData), platform::IoError);
    EXPECT_THROW(ReadMatchSwitches(support::tempFolder() + "none/"), platform::IoError);
}

// Every timer handler is run through the gate, which records the call and then runs it.
TEST_F(MatchSideTest, EveryTimerRunsThroughTheGivenGate)
{
    std::vector<int> ran;
    side.RunTimersThrough([&](const std::function<void()>& handler) {
        ran.push_back(int(ran.size()));
        handler();
    });
    // The chat is shown for 100 ms, so its timer fires once at 100 and clears the text.
    side.ShowChat("hi", 100, false);
    support::clock().advance(100);
    EXPECT_EQ(ran.size(), 1u) << "the chat display's timer";
    EXPECT_TRUE(side.Screen.ChatRecieve.empty());
    side.Well.NewGame(1);
    side.Well.StartPlay();
    support::clock().advance(2000);
    // Within 2000 ms at level 1, the fall tick and the height report run; for an empty well the
    // report is "HEIGHT 20".
    EXPECT_GE(ran.size(), 3u) << "the tick and the height report";
    EXPECT_NE(std::find(side.sent.begin(), side.sent.end(), "HEIGHT 20"), side.sent.end());
    // After StopTimers, no timer reaches the gate again.
    side.StopTimers();
    const size_t before = ran.size();
    support::clock().advance(5000);
    EXPECT_EQ(ran.size(), before);
}

// Before OpenMirrorWindow is set, OpenMirror does nothing and Mirror returns null. Once it is set,
// OpenMirror opens the window once per match, and NewMirrorMatch allows one more.
TEST_F(MatchSideTest, TheOpponentsWellOpensOncePerMatch)
{
    RandomSource mirrorRandom;
    OpponentWell cells(mirrorRandom);
    int opened = 0;
    EXPECT_EQ(side.Mirror(), nullptr) << "no window to open";
    side.OpenMirror();
    side.OpenMirrorWindow = [&] { ++opened; };
    side.MirrorCells = [&]() -> OpponentWell* { return opened > 0 ? &cells : nullptr; };
    EXPECT_EQ(side.Mirror(), nullptr);
    side.OpenMirror();
    side.OpenMirror();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(side.Mirror(), &cells);
    side.NextMatch();
    side.OpenMirror();
    EXPECT_EQ(opened, 2);
}

TEST_F(MatchSideTest, TheLeavePromptIsAWarningWithYesAndNo)
{
    // The scripted answers are used in order: No for the first box, Yes for the second.
    support::dialogs().answer(platform::BoxAnswer::No).answer(platform::BoxAnswer::Yes);
    EXPECT_FALSE(MatchSide::LeavePromptSaysYes());
    EXPECT_TRUE(MatchSide::LeavePromptSaysYes());
    ASSERT_EQ(support::dialogs().boxes().size(), 2u);
    EXPECT_EQ(support::dialogs().boxes()[0].kind, platform::BoxKind::Warning);
    EXPECT_EQ(support::dialogs().boxes()[0].buttons, platform::BoxButtons::YesNo);
    EXPECT_EQ(support::dialogs().boxes()[0].text, LangText("MPLeavePrompt"));
}

// '%', '&', '\'' and '(' have the codes 37 to 40, which they share with the arrow keys, and are
// dropped; '$' (36) and ')' (41) are typed.
TEST_F(MatchSideTest, TheCharactersThatShareTheArrowKeysCodesAreNeverTyped)
{
    side.ChatOn = true;
    for (char c : std::string("a%&'(b$)"))
        side.FormKeyPress(c);
    EXPECT_EQ(side.Screen.ChatLine, "ab$)");
}

} // namespace
