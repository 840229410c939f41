// The lobby's raw texts: when a text counts as complete, and the verdict.
#include "lan/match/Handshake.h"
#include "platform/core/Errors.h"

#include <gtest/gtest.h>

namespace {

using handshake::TextBuffer;
using handshake::Verdict;

TEST(Handshake, TheTextsAreTheLiteralsWithTheVersion)
{
    // Each text is its literal followed directly by the decimal number. The literals are 31 and 13
    // characters long, so the one-based spans 32 to 40 and 14 to 22 used below each cover the nine
    // characters right after a literal.
    EXPECT_EQ(handshake::GreetingText(412), "You are connected with version 412");
    EXPECT_EQ(handshake::AnswerText(412), "Here version 412");
    EXPECT_EQ(std::string(handshake::Greeting).size(), 31u);
    EXPECT_EQ(std::string(handshake::Answer).size(), 13u);
}

struct ProgressCase {
    const char* name;
    bool guest;
    std::vector<std::string> parts;
    handshake::Progress progress;
};

void PrintTo(const ProgressCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextProgress : public ::testing::TestWithParam<ProgressCase> {};

TEST_P(TextProgress, DecidesWhenTheTextIsJudged)
{
    const ProgressCase& c = GetParam();
    // The second argument marks the guest's buffer. Only that buffer recognizes the busy answer,
    // as a later test shows.
    TextBuffer text(c.guest ? handshake::GreetingNumberAt : handshake::AnswerNumberAt, c.guest);
    // Parts are added one by one, the way TCP may split a text across reads. The resulting state
    // must depend only on the bytes gathered, not on where they were split.
    for (const std::string& part : c.parts)
        text.Add(part);
    EXPECT_EQ(text.State(), c.progress) << text.Text();
}

using handshake::Progress;
const std::string kGreeting = handshake::Greeting;
const std::string kAnswer = handshake::Answer;

// Open lasts while the literal is unfinished. NoDigit means the literal, perhaps with a minus, has
// come but no digit yet. Digits means digits are still coming. Complete comes once the
// nine-character span is full, as with '-12345678' where the minus takes one place, or at once
// when a non-digit ends the number.
INSTANTIATE_TEST_SUITE_P(
    Handshake, TextProgress,
    ::testing::Values(
        ProgressCase{"Nothing", false, {""}, Progress::Open},
        ProgressCase{"APrefixOfTheLiteral", false, {"Here ver"}, Progress::Open},
        ProgressCase{"AnyTextShorterThanTheLiteral", false, {"Hello"}, Progress::Open},
        ProgressCase{"TheLiteralAlone", false, {kAnswer}, Progress::NoDigit},
        ProgressCase{"TheLiteralAndAMinus", false, {kAnswer, "-"}, Progress::NoDigit},
        ProgressCase{"SomeDigits", false, {kAnswer + "41", "2"}, Progress::Digits},
        ProgressCase{"AMinusAndDigits", false, {kAnswer + "-41"}, Progress::Digits},
        ProgressCase{"NineDigits", false, {kAnswer + "12345678", "9"}, Progress::Complete},
        ProgressCase{"AMinusAndEightDigits", false, {kAnswer + "-12345678"}, Progress::Complete},
        ProgressCase{"ANonDigitAfterTheDigits", false, {kAnswer + "412x"}, Progress::Complete},
        ProgressCase{"ABlankAfterTheDigits", false, {kAnswer + "412 "}, Progress::Complete},
        ProgressCase{"ANonDigitAfterTheLiteral", false, {kAnswer + "x"}, Progress::Complete},
        ProgressCase{"TwoMinuses", false, {kAnswer + "--"}, Progress::Complete},
        // The host reads positions 14 to 22 whatever stands before them.
        ProgressCase{"AnotherLiteral", false, {"Hello there, host!"}, Progress::Complete},
        ProgressCase{"TheHostTakesNoBusyAnswer", false, {"I am already in game!"}, Progress::Complete},
        ProgressCase{"AGreetingInPieces", true, {"You are con", "nected with version 1"}, Progress::Digits},
        ProgressCase{"AGreetingWithNineDigits", true, {kGreeting + "123456789"}, Progress::Complete},
        ProgressCase{"APrefixOfTheBusyAnswer", true, {"I am already"}, Progress::Open},
        ProgressCase{"TheBusyAnswerWithoutItsLineEnd", true, {"I am already in game", "!"}, Progress::Complete},
        ProgressCase{"TheBusyAnswerWithItsLineEnd", true, {"I am already in game!\r\n"}, Progress::Complete}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(Handshake, ATextStopsGrowingAtItsLimit)
{
    // After the 13-character literal, ten thousand nines cannot all fit. Add returns false, and
    // the text is held at exactly MaxText characters with its span full.
    TextBuffer text(handshake::AnswerNumberAt, false);
    EXPECT_TRUE(text.Add("Here version "));
    EXPECT_FALSE(text.Add(std::string(10000, '9')));
    EXPECT_EQ(text.Text().size(), handshake::MaxText);
    EXPECT_EQ(text.State(), Progress::Complete);
}

TEST(Handshake, OnlyTheGuestKnowsTheBusyAnswer)
{
    // The guest's buffer matches the busy answer by its beginning, so the trailing bytes do not
    // hide it. The host's buffer never flags it, even for the exact text.
    TextBuffer guest(handshake::GreetingNumberAt, true);
    guest.Add("I am already in game!more");
    EXPECT_TRUE(guest.IsBusy());
    TextBuffer host(handshake::AnswerNumberAt, false);
    host.Add("I am already in game!");
    EXPECT_FALSE(host.IsBusy());
}

struct CompareCase {
    std::string text;
    int first, last;
    int32_t own;
    Verdict verdict;
};

TEST(Handshake, VersionsAreComparedFromTheirFixedSpan)
{
    // first and last are one-based ends of the span. For example, "Here version 99" against own
    // 100 reads 99, which is smaller, so the verdict is PeerOlder. "1234567890" is read only up to
    // its ninth character, giving 123456789, which equals own.
    const CompareCase cases[] = {
        {"Here version 100", 14, 22, 100, Verdict::Equal},
        {"Here version 101", 14, 22, 100, Verdict::PeerNewer},
        {"Here version 99", 14, 22, 100, Verdict::PeerOlder},
        {"You are connected with version 100", 32, 40, 100, Verdict::Equal},
        // More than nine digits: the first nine count.
        {"Here version 1234567890", 14, 22, 123456789, Verdict::Equal},
    };
    for (const CompareCase& c : cases)
        EXPECT_EQ(handshake::Compare(c.text, c.first, c.last, c.own), c.verdict) << c.text;
    // An empty span, a leading non-digit, a text too short to reach the span, and a blank inside
    // the span all throw ConvertError instead of giving a verdict.
    for (const char* bad : {"Here version ", "Here version x1", "Hello", "Here version 1 2"})
        EXPECT_THROW(handshake::Compare(bad, 14, 22, 100), platform::ConvertError) << bad;
}

TEST(Handshake, TheBusyAnswerIsKnownByItsBeginning)
{
    EXPECT_TRUE(handshake::IsBusy("I am already in game!\r\n"));
    EXPECT_TRUE(handshake::IsBusy("I am already in game!"));
    // Once it has arrived, what follows does not count.
    EXPECT_TRUE(handshake::IsBusy("I am already in game!\r\nmore"));
    // The closing '!' is part of what must arrive; without it the text is not yet the busy answer.
    EXPECT_FALSE(handshake::IsBusy("I am already in game"));
    EXPECT_FALSE(handshake::IsBusy("You are connected with version 1"));
}

} // namespace
