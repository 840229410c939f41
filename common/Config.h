#pragma once
// The installation's fixed settings, read from ProgramFolder + "Brimfall.ini".
// The game only reads this file. Missing file, keys or unusable values fall
// back to the values the installation ships with.
#include <cstdint>
#include <string>
#include <vector>

constexpr uint16_t kGameServerPort = 3311;
constexpr uint16_t kWebPort = 80;

struct Config {
    std::string GameServerHost = "games.morvino.example"; // may carry ":port"
    std::string WebHost = "www.morvino.example";           // may carry ":port"
    int32_t TableKey = 581203947;   // scrambles the high-score files this game writes
    // Keys of earlier installations: files written with them still read.
    std::vector<int32_t> PreviousTableKeys;
    int32_t UploadCheckKey = 37;    // scrambles the check field of a high-score upload
};

struct HostAndPort {
    std::string host;
    uint16_t port = 0;

    bool operator==(const HostAndPort&) const = default;
};

// "host", "host:port", "[v6-address]" or "[v6-address]:port". A missing or
// invalid port (not 1 to 65535) gives defaultPort; an address with several
// ":" and no brackets is a host without a port.
HostAndPort SplitHostPort(const std::string& text, uint16_t defaultPort);

// Reads programFolder + "Brimfall.ini", makes it the current configuration
// and registers its TableKey and PreviousTableKeys with Tolvex, so
// high-score files written with any of them can be read back.
const Config& LoadConfig(const std::string& programFolder);

// The current configuration: the built-in values until LoadConfig runs.
const Config& config();
