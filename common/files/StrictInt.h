#pragma once
// The one integer parser for texts from files, the wire and the user:
// an optional "-", then decimal digits, within 32 bits. Nothing else
// converts: no blanks, no "+", no empty text.
#include <cstdint>
#include <string>

bool TryStrToInt(const std::string& text, int32_t& value);

// As TryStrToInt; a text that does not convert raises platform::ConvertError
// ("'12x' is not a valid integer value").
int32_t StrToInt(const std::string& text);
