#pragma once
// Inside Tolvex: the parsed language files it keeps, one per file.
#include <cstddef>

// How many files the cache holds.
size_t CachedLanguageFiles();
