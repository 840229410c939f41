/*
 * Checks the four typed registration fields in a fixed order and prepares the address and the web
 * host's reply for the registration line. The same breaksTheLine test serves the field check and
 * MailReplyField, so the bytes refused in typed fields are the ones stripped from the reply.
 */
#include "online/RegistrationCheck.h"

#include <algorithm>

namespace {

// The line's separators, and the line ends that would cut it.
bool breaksTheLine(char c)
{
    return c == ';' || c == '|' || c == '\r' || c == '\n';
}

bool holdsLineBreakers(const std::string& text)
{
    return std::any_of(text.begin(), text.end(), breaksTheLine);
}

} // namespace

RegistrationProblem CheckRegistration(const std::string& userName, const std::string& password,
                                      const std::string& confirm, const std::string& mail)
{
    // Emptiness is tested first, so an empty confirm field reports FieldEmpty, not ConfirmDiffers.
    if (userName.empty() || password.empty() || confirm.empty() || mail.empty())
        return RegistrationProblem::FieldEmpty;
    // Sizes count bytes, which in Windows-1252 are characters.
    if (userName.size() < 3)
        return RegistrationProblem::UsernameTooShort;
    if (password.size() < 5)
        return RegistrationProblem::PasswordTooShort;
    if (confirm != password)
        return RegistrationProblem::ConfirmDiffers;
    // "a@b@c" counts two and "ab" none: both are MailIncorrect.
    if (std::count(mail.begin(), mail.end(), '@') != 1)
        return RegistrationProblem::MailIncorrect;
    // The confirm field needs no test, since by now it equals the password.
    if (holdsLineBreakers(userName) || holdsLineBreakers(password) || holdsLineBreakers(mail))
        return RegistrationProblem::InvalidChars;
    return RegistrationProblem::None;
}

std::string MailLowerCase(const std::string& mail)
{
    // Windows-1252: A-Z, the accented capitals (not the sign of
    // multiplication), and the four capitals of the 0x80 row.
    std::string lower = mail;
    for (char& c : lower) {
        const unsigned char u = static_cast<unsigned char>(c);
        // A capital moves up by 0x20, as 'M' (0x4D) to 'm' (0x6D).
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
            c = char(u + 0x20);
        else if (u == 0x8A || u == 0x8C || u == 0x8E)
            c = char(u + 0x10);
        else if (u == 0x9F)
            c = char(0xFF);
    }
    return lower;
}

std::string MailReplyField(const std::string& reply)
{
    std::string field = reply;
    // "a;b|c\r\n" becomes "abc".
    field.erase(std::remove_if(field.begin(), field.end(), breaksTheLine), field.end());
    return field;
}
