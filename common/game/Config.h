#pragma once
// The installation's fixed settings, read from ProgramFolder + "Brimfall.ini".
// The game only reads this file. Missing file, keys or unusable values fall
// back to the values the installation ships with.
#include "common/files/HostSettings.h"

#include <cstdint>
#include <string>
#include <vector>

struct Config {
    std::string GameServerHost = kDefaultGameServerHost; // may carry ":port"
    std::string WebHost = kDefaultWebHost;                // may carry ":port"
    int32_t TableKey = 581203947;   // scrambles the high-score files this game writes
    // Keys of earlier installations: files written with them still read.
    std::vector<int32_t> PreviousTableKeys;
    int32_t UploadCheckKey = 37;    // scrambles the check field of a high-score upload
};

// Reads programFolder + "Brimfall.ini", makes it the current configuration
// and registers its TableKey and PreviousTableKeys with Tolvex, so
// high-score files written with any of them can be read back.
const Config& LoadConfig(const std::string& programFolder);

// The current configuration: the built-in values until LoadConfig runs.
const Config& config();
