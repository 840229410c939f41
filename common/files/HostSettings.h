#pragma once
// The hosts of an installation, as Brimfall.ini in the program folder names
// them. This part links nothing of Tolvex: Updater reads its hosts here while
// an update may replace that library.
#include <cstdint>
#include <string>

constexpr uint16_t kGameServerPort = 3311;
constexpr uint16_t kWebPort = 80;

// The hosts an installation ships with.
constexpr const char* kDefaultGameServerHost = "games.morvino.example";
constexpr const char* kDefaultWebHost = "www.morvino.example";

struct HostAndPort {
    std::string host;
    uint16_t port = 0;

    bool operator==(const HostAndPort&) const = default;
};

// "host", "host:port", "[v6-address]" or "[v6-address]:port". A missing or
// invalid port (not 1 to 65535) gives defaultPort; an address with several
// ":" and no brackets is a host without a port.
HostAndPort SplitHostPort(const std::string& text, uint16_t defaultPort);

// What Updater needs of Brimfall.ini.
struct UpdaterHosts {
    HostAndPort GameServer; // GameServerHost, port 3311 unless told
    HostAndPort Web;        // WebHost, port 80 unless told
    // UpdateHost when the file names one (port 80 unless told); otherwise the
    // game server's host name on port 80.
    HostAndPort Update;
};

// Reads programFolder + "Brimfall.ini". A missing file or key, or an empty
// value, gives the installation's default host.
UpdaterHosts ReadUpdaterHosts(const std::string& programFolder);
