#pragma once
// Texts that go to the web host inside a form body or a query: the
// percent-encoding of a value, and the mail's message text.
// Texts are Windows-1252 bytes.
#include <string>
#include <vector>

// A value as a form decoder reads it back unchanged: letters, digits and
// - . _ ~ ! $ ' ( ) * , ; : @ / ? go out as they are; every other byte
// (the blank, & = + % #, control bytes, bytes from 0x7F on) as %XX. Text
// made only of the first kind goes out byte for byte.
std::string FormValue(const std::string& text);

// name + "=" + the value percent-encoded.
std::string FormField(const std::string& name, const std::string& value);

// The lines of a memo's text: cut at each line break; a break at the very
// end starts no further line, so "" has no lines and "\n" one empty line.
std::vector<std::string> MemoLines(const std::string& text);

// The message text of a mail: in each line every blank becomes "%20", then
// every "&" becomes "&amp;"; each line, the last included, is followed by
// "!--n--!". Nothing else changes.
std::string MailText(const std::vector<std::string>& lines);

// MailText made ready for the form body in the same pass: the "%20" of a
// blank stays as it is, and everything else a form decoder would misread
// (the "&" of "&amp;", "=", "+", a typed "%", "#", control bytes, bytes from
// 0x7F on) is percent-encoded. Decoded, the web host reads MailText with
// blanks as blanks.
std::string MailFieldValue(const std::vector<std::string>& lines);
