// The lobby's raw texts: when a text counts as complete, and the verdict.
#include "lan/Handshake.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

namespace {

using handshake::TextBuffer;
using handshake::Verdict;

TEST(Handshake, TheTextsAreTheLiteralsWithTheVersion)
{
    // GreetingText and AnswerText append the decimal version directly after their fixed literal,
    // so 412 becomes the three characters right after "version ".
    EXPECT_EQ(handshake::GreetingText(412), "You are connected with version 412");
    EXPECT_EQ(handshake::AnswerText(412), "Here version 412");
    // The bare constants end with the space before the number: "You are connected with version "
    // has 31 characters and "Here version " has 13.
    EXPECT_EQ(std::string(handshake::Greeting).size(), 31u);
    EXPECT_EQ(std::string(handshake::Answer).size(), 13u);
}

struct ReadyCase {
    std::vector<std::string> parts;
    bool ready;
};

TEST(Handshake, ATextIsCompleteOnceItsOpeningHasArrivedOrCannotArrive)
{
    // The guest's buffer is seeded with the two texts a guest can hear, so its readiness is judged
    // against the greeting and the busy answer together.
    const std::vector<std::string> guestHears{handshake::Greeting, handshake::Busy};
    // Ready stays false while the text so far is still a prefix of one of the expected texts, and
    // also on empty input. It turns true once such a prefix is complete, as in the whole busy line
    // or "You are connected with version 1", or once the text can no longer become either of them,
    // as with "Hello".
    const ReadyCase cases[] = {
        {{"You are con"}, false},                               // the rest of a split greeting is on its way
        {{"You are con", "nected with version 1"}, true},
        {{"I am already"}, false},
        {{"I am already in game!\r\n"}, true},
        {{"Hello"}, true},                                      // can never become either: judged
        {{""}, false},
    };
    for (const ReadyCase& c : cases) {
        TextBuffer text(guestHears);
        for (const std::string& part : c.parts)
            text.Add(part);
        EXPECT_EQ(text.Ready(), c.ready) << text.Text();
    }
}

TEST(Handshake, ATextStopsGrowingAtItsLimit)
{
    TextBuffer text({handshake::Answer});
    EXPECT_TRUE(text.Add("Here version "));
    // Add returns false when a part would carry the text past MaxText. The 13 characters of "Here
    // version " plus 10000 nines are cut to exactly MaxText, and a text cut this way counts as
    // ready.
    EXPECT_FALSE(text.Add(std::string(10000, '9')));
    EXPECT_EQ(text.Text().size(), handshake::MaxText);
    EXPECT_TRUE(text.Ready());
}

struct CompareCase {
    std::string text;
    int first, last;
    int32_t own;
    Verdict verdict;
};

TEST(Handshake, VersionsAreComparedFromTheirFixedSpan)
{
    // first and last are one-based positions of a nine-character version span. Position 14 is the
    // first digit after the 13-character answer, and position 32 is the first digit after the
    // 31-character greeting.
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
    // ConvertError is thrown when the span is empty, holds a non-digit, or holds an inner space.
    for (const char* bad : {"Here version ", "Here version x1", "Hello", "Here version 1 2"})
        EXPECT_THROW(handshake::Compare(bad, 14, 22, 100), platform::ConvertError) << bad;
}

TEST(Handshake, TheBusyAnswerIsKnownWithOrWithoutItsLineEnd)
{
    // IsBusy accepts the busy line with or without its trailing "\r\n", but not when anything
    // follows that line end.
    EXPECT_TRUE(handshake::IsBusy("I am already in game!\r\n"));
    EXPECT_TRUE(handshake::IsBusy("I am already in game!"));
    EXPECT_FALSE(handshake::IsBusy("I am already in game!\r\nmore"));
    EXPECT_FALSE(handshake::IsBusy("You are connected with version 1"));
}

} // namespace
