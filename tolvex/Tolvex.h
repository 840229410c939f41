#pragma once
// Tolvex, the language-and-text library the game links (libtolvex.so):
// language texts, digests, the scrambling of high-score files, the power
// behind the fall speed, and the four text routines.
// Texts are Windows-1252 bytes; folders are file-system paths ending in "/".
#include "common/text/TextRoutines.h"

#include <cstdint>
#include <string>
#include <vector>

// The text of key in language, read from langFolder + language + ".lng".
// A key missing there comes from English.lng; missing in English too, the
// key itself is the text. A language name that is empty or holds "/" or ".."
// is never used in a path: it reads as English.
std::string GetLangText(const std::string& langFolder, const std::string& language, const std::string& key);

// The names of the language files in langFolder (without ".lng"), sorted.
std::vector<std::string> ListLanguages(const std::string& langFolder);

// MD5 of the bytes of text, as 32 lower-case hex digits.
std::string md5(const std::string& text);

// Makes key known to md5Decrypt. The game registers its configured table key.
void RegisterTableKey(int32_t key);

// The decimal text of a registered key whose md5 is digest; else the empty text.
std::string md5Decrypt(const std::string& digest);

// Scrambles text with key; applied twice with the same key it gives text back.
// Only 0-9, A-Z and a-z change, and only among themselves; every other byte
// (CR, LF, ";", "|", ...) stays where it is, and the length never changes.
std::string Kodieren(const std::string& text, int32_t key);

// level to the power exponent.
double Potenz(int32_t level, double exponent);
