// Which parts of a news text become links, and the addresses the game
// builds for the browser.
#include "online/lines/WebLinks.h"

#include <gtest/gtest.h>

namespace {

// Turns each span FindLinks reports into the text it covers, so the cases compare strings rather
// than offsets.
std::vector<std::string> linksIn(const std::string& text)
{
    std::vector<std::string> links;
    for (const LinkSpan& span : FindLinks(text))
        links.push_back(text.substr(span.start, span.length));
    return links;
}

TEST(WebLinks, OnlyHttpHttpsAndWwwAddressesBecomeLinks)
{
    using Links = std::vector<std::string>;
    const std::pair<std::string, Links> cases[] = {
        {"See www.morvino.example for more", {"www.morvino.example"}},
        {"http://a.example/x?y=1 and https://b.example", {"http://a.example/x?y=1", "https://b.example"}},
        {"HTTP://A.EXAMPLE", {"HTTP://A.EXAMPLE"}},
        {"Visit www.a.example.", {"www.a.example"}},
        {"(see https://a.example/b), then", {"https://a.example/b"}},
        {"ftp://a.example file:///etc/passwd mailto:x@y javascript:alert(1)", {}},
        {"awww.a.example xhttp://b.example", {}},
        {"http:// www. https://", {}},
        {"<www.a.example>", {"www.a.example"}},
        {"\"http://a.example\"", {"http://a.example"}},
        {"no links at all", {}},
        {"", {}},
        {"www.a.example\rwww.b.example", {"www.a.example", "www.b.example"}},
    };
    for (const auto& [text, links] : cases)
        EXPECT_EQ(linksIn(text), links) << text;
}

TEST(WebLinks, TheProfilePageLiesOnTheWebHost)
{
    // The name is percent-encoded, with %20 for a blank and a raw byte such as 0xFC written as
    // %FC; the host is used as given.
    EXPECT_EQ(ProfileAddress("www.morvino.example", "bob"), "http://www.morvino.example/profiles.php?username=bob");
    EXPECT_EQ(ProfileAddress("127.0.0.1:8080", "a b&c"), "http://127.0.0.1:8080/profiles.php?username=a%20b%26c");
    EXPECT_EQ(ProfileAddress("h", "J\xFCrgen#1+x=y"), "http://h/profiles.php?username=J%FCrgen%231%2Bx%3Dy");
}

} // namespace
