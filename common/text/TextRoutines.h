#pragma once
// The four small text routines every part of the game and Updater use to cut,
// search and rewrite texts. Texts are Windows-1252 bytes; positions count
// bytes from 1. No routine fails: every input gives a defined result.
#include <cstdint>
#include <string>

// Bytes first..last of text, both included. A first below 1 counts as 1, a
// last beyond the end as the text's length; empty when last then lies before first.
std::string Substring(int32_t first, int32_t last, const std::string& text);

// Field number index (from 0) of text cut at every separator. Adjacent
// separators give empty fields; nothing is trimmed. An empty text, a negative
// index or one beyond the last field gives the empty text.
std::string Split(char separator, int32_t index, const std::string& text);

// How many times c occurs in text.
int32_t FindInString(char c, const std::string& text);

// text with every c replaced by the whole replacement, in one pass: what a
// replacement brings in is not looked at again.
std::string ReplaceChar(char c, const std::string& replacement, const std::string& text);
