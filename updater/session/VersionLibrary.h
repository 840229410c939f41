#pragma once
// The installed version, from the version library in the program folder.
// The library is opened by its full path, asked once and closed again.
#include <cstdint>
#include <optional>
#include <string>

struct InstalledVersionInfo {
    int32_t number = 0; // GetVersionInt
    std::string text;   // GetVersionPChar, copied
};

// Nothing when the library cannot be opened or lacks either entry point.
std::optional<InstalledVersionInfo> ReadInstalledVersion(const std::string& programFolder);
