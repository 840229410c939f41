#pragma once
// What the registration asks of the four typed fields before anything is
// sent, and what it makes of them for the registration line. Texts are
// Windows-1252 bytes.
#include <string>

enum class RegistrationProblem {
    None,
    FieldEmpty,        // any of the four fields
    UsernameTooShort,  // fewer than 3 characters
    PasswordTooShort,  // fewer than 5 characters
    ConfirmDiffers,    // compared exactly
    MailIncorrect,     // not exactly one "@"
    InvalidChars,      // ";", "|", CR or LF in the user name, password or address
};

// The first check that fails, in the order of the enumeration.
RegistrationProblem CheckRegistration(const std::string& userName, const std::string& password,
                                      const std::string& confirm, const std::string& mail);

// The address in lower case, as the registration line carries it.
std::string MailLowerCase(const std::string& mail);

// The web host's reply as the line's field: without CR, LF and the line's
// separators ";" and "|".
std::string MailReplyField(const std::string& reply);
