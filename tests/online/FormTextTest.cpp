// The texts that go into form bodies and queries: the percent-encoding,
// the memo's lines and the mail's message text.
#include "online/lines/FormText.h"
#include "online/RegistrationCheck.h"
#include "tests/online/WebFixture.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

// FormValue escapes whatever would cut, join or change a form field, and formDecode must give
// every case back byte for byte, including the NUL and the bytes above 0x7F.
TEST(FormText, ValuesAreEncodedSoThatADecoderReadsThemBack)
{
    const struct {
        std::string text, encoded;
    } cases[] = {
        {"", ""},
        // Nothing reserved: byte for byte.
        {"anna.berg-2_x~@example.org", "anna.berg-2_x~@example.org"},
        {"Hi!$'()*,;:/?", "Hi!$'()*,;:/?"},
        // What would cut, join or change a field.
        {"a&b=c+d%e#f g", "a%26b%3Dc%2Bd%25e%23f%20g"},
        {"%20", "%2520"},
        {"\r\n\t", "%0D%0A%09"},
        {std::string("a\0b", 3), "a%00b"},
        {"\x7F\x80\xE4\xFF", "%7F%80%E4%FF"},
        {"<\"\\[]^`{|}>", "%3C%22%5C%5B%5D%5E%60%7B%7C%7D%3E"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormValue(c.text), c.encoded) << c.text;
        // An escape already in the text goes out escaped again, as "%20" becomes "%2520", so
        // decoding gives back "%20" and not a blank.
        EXPECT_EQ(formDecode(FormValue(c.text)), c.text) << c.text;
    }
    // FormField joins the name, "=" and the encoded value; the name here has no reserved
    // characters.
    EXPECT_EQ(FormField("username", "a&b=c"), "username=a%26b%3Dc");
}

// Every byte of a value: letters, digits, "-._~" and "!$'()*,;:@/?" go out
// as they are; every other byte as "%" and two upper-case hexadecimal digits.
TEST(FormText, EveryByteOfAValueAsItGoesOut)
{
    const std::string kept = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$'()*,;:@/?";
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, char(b));
        char escaped[4];
        // "%%%02X" writes "%" and two upper-case digits, e.g. 10 gives "%0A"; four chars hold
        // those three and the terminator.
        std::snprintf(escaped, sizeof escaped, "%%%02X", b);
        // A byte goes out as itself only if it is in the kept set; char(b) above 127 is matched as
        // the same byte.
        EXPECT_EQ(FormValue(byte), kept.find(char(b)) != std::string::npos ? byte : std::string(escaped)) << b;
    }
}

// A break is "\n" or "\r\n". An empty text gives no lines, while a lone break gives one empty
// line, because only the final break is dropped.
TEST(FormText, MemoLinesEndAtLineBreaksAndAFinalBreakStartsNoLine)
{
    const struct {
        std::string text;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\n", {"a"}},
        {"\n", {""}},
        {"\n\n", {"", ""}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MemoLines(c.text), c.lines) << c.text;
}

// MailText ends every line, empty ones too, with "!--n--!", writes blanks as "%20" and "&" as
// "&amp;"; "%", "=", "+", "#" and high bytes stay as they are, and an empty list gives an empty
// text.
TEST(FormText, MailTextMarksBlanksAmpersandsAndLineEnds)
{
    const struct {
        Lines lines;
        std::string text;
    } cases[] = {
        {{"Hi all", "a&b"}, "Hi%20all!--n--!a&amp;b!--n--!"},
        {{""}, "!--n--!"},
        {{}, ""},
        {{"x", "", "y"}, "x!--n--!!--n--!y!--n--!"},
        // Nothing else changes.
        {{"50% = +1 #2 \xE4"}, "50%%20=%20+1%20#2%20\xE4!--n--!"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MailText(c.lines), c.text);
}

// What the web host reads is the mail text with blanks as blanks: each
// line with "&" as "&amp;", then "!--n--!".
std::string readByTheWebHost(const Lines& lines)
{
    // Builds the expected decoded field from the lines alone, without MailText or MailFieldValue,
    // so the result is not checked against itself.
    std::string text;
    for (const std::string& line : lines) {
        for (char c : line)
            text += c == '&' ? std::string("&amp;") : std::string(1, c);
        text += "!--n--!";
    }
    return text;
}

TEST(FormText, TheMailFieldDecodesToTheMailTextWithBlanksAsBlanks)
{
    // The cases hold reserved characters, a tab, high bytes, a ready-made "&amp;" and a literal
    // "%20", and each must decode to exactly what the web host reads.
    const Lines cases[] = {
        {"Hi all", "a&b"},
        {"a & b = c + d", "100% #1", "", "tab\there", "\xC4rger \xFC\xDF \x80 \xFF", "%20 stays %20"},
        {"&amp;&&=="},
        {""},
    };
    for (const Lines& lines : cases) {
        const std::string value = MailFieldValue(lines);
        // One field: nothing in it cuts the body.
        EXPECT_EQ(value.find_first_of("&=+# "), std::string::npos) << value;
        // Decoding must give the lines with blanks as blanks, "&" as "&amp;" and each line's
        // marker; e.g. {"Hi all"} gives "Hi all!--n--!".
        EXPECT_EQ(formDecode(value), readByTheWebHost(lines)) << value;
    }
    // Without reserved characters the value is the mail text itself.
    EXPECT_EQ(MailFieldValue({"Hi all", "bye"}), MailText({"Hi all", "bye"}));
}

// The checks run in a fixed order: a field is empty, the username is under three characters, the
// password is under five, the confirmation differs (case counts), the mail address is not correct,
// then ';', '|', CR or LF appears in any field. The first failure is returned, so "a;c" with
// "a@b@c" gives MailIncorrect.
TEST(RegistrationCheck, TheFirstFailingCheckInOrder)
{
    const struct {
        std::string user, password, confirm, mail;
        RegistrationProblem problem;
    } cases[] = {
        {"abc", "12345", "12345", "a@b", RegistrationProblem::None},
        {"", "12345", "12345", "a@b", RegistrationProblem::FieldEmpty},
        {"abc", "", "", "a@b", RegistrationProblem::FieldEmpty},
        {"abc", "12345", "", "a@b", RegistrationProblem::FieldEmpty},
        {"ab", "1234", "x", "", RegistrationProblem::FieldEmpty},
        {"ab", "12345", "12345", "a@b", RegistrationProblem::UsernameTooShort},
        {"ab", "1234", "1234", "ab", RegistrationProblem::UsernameTooShort},
        {"abc", "1234", "1234", "a@b", RegistrationProblem::PasswordTooShort},
        {"abc", "12345", "12346", "a@b", RegistrationProblem::ConfirmDiffers},
        {"abc", "Secret", "secret", "a@b", RegistrationProblem::ConfirmDiffers},
        {"abc", "12345", "12345", "ab", RegistrationProblem::MailIncorrect},
        {"abc", "12345", "12345", "a@@b", RegistrationProblem::MailIncorrect},
        {"a;c", "12345", "12345", "a@b@c", RegistrationProblem::MailIncorrect},
        {"abc", "12345", "12345", "=+%&#!@x", RegistrationProblem::None},
        {"a|c", "12345", "12345", "a@b", RegistrationProblem::InvalidChars},
        {"abc", "12;45", "12;45", "a@b", RegistrationProblem::InvalidChars},
        {"abc", "12|45", "12|45", "a@b", RegistrationProblem::InvalidChars},
        {"abc", "12345", "12345", "a;x@b", RegistrationProblem::InvalidChars},
        {"abc", "12345", "12345", "a@b|c", RegistrationProblem::InvalidChars},
        {"ab\rc", "12345", "12345", "a@b", RegistrationProblem::InvalidChars},
        {"abc", "12345", "12345", "a@b\nREGISTER x", RegistrationProblem::InvalidChars},
        // Nothing is trimmed.
        {" ab", "1234 ", "1234 ", " a@b ", RegistrationProblem::None},
    };
    // An address with no "@" or with two fails, while "=+%&#!@x" with a single "@" passes; leading
    // and trailing blanks are kept and counted in the lengths.
    for (const auto& c : cases)
        EXPECT_EQ(CheckRegistration(c.user, c.password, c.confirm, c.mail), c.problem)
            << c.user << " / " << c.password << " / " << c.confirm << " / " << c.mail;
}

TEST(RegistrationCheck, TheLineGetsTheAddressInLowerCaseAndTheReplyWithoutSeparators)
{
    EXPECT_EQ(MailLowerCase("Anna.BERG@Example.ORG"), "anna.berg@example.org");
    // Lowering reaches bytes above 0x7F as well: those listed change as shown, while 0xD7 and 0xDF
    // stay.
    EXPECT_EQ(MailLowerCase("\xC4\xD6\xDC\xD7\xDF\x8A\x9F@x"), "\xE4\xF6\xFC\xD7\xDF\x9A\xFF@x");
    EXPECT_EQ(MailReplyField("0123abcd"), "0123abcd");
    // MailReplyField drops ';', '|', CR and LF and keeps everything else, so a reply cannot add
    // fields or lines to the line it goes into.
    EXPECT_EQ(MailReplyField("ab;cd|ef\r\nLOGIN x;y\n"), "abcdefLOGIN xy");
}

} // namespace
