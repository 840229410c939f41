/*
 * Splits host texts into host and port, and builds the updater's three endpoints from the program
 * folder's ini file. Defaults stand in for missing or empty values.
 */
#include "common/files/HostSettings.h"

#include "common/files/InstallationIni.h"
#include "common/files/StrictInt.h"

HostAndPort SplitHostPort(const std::string& text, uint16_t defaultPort)
{
    std::string host = text;
    std::string port;
    // Bracketed form: the host is the text between the brackets. A port is taken only when ':'
    // directly follows ']'. For example, "[::1]:8080" gives "::1" and port 8080.
    if (text.starts_with('[') && text.find(']') != std::string::npos) {
        size_t close = text.find(']');
        host = text.substr(1, close - 1);
        if (close + 1 < text.size() && text[close + 1] == ':')
            port = text.substr(close + 2);
    } else if (size_t colon = text.find(':'); colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
    }
    int32_t number = 0;
    // An empty, non-numeric or out-of-range port falls back: "host:0" or "host:70000" gives
    // defaultPort.
    bool usable = TryStrToInt(port, number) && number >= 1 && number <= 65535;
    return {host, usable ? uint16_t(number) : defaultPort};
}

UpdaterHosts ReadUpdaterHosts(const std::string& programFolder)
{
    const auto ini = ReadInstallationIni(programFolder);
    auto text = [&ini](const char* key) { return IniValue(ini, key); };
    auto orDefault = [](std::string value, const char* fallback) { return value.empty() ? std::string(fallback) : value; };

    UpdaterHosts hosts;
    hosts.GameServer = SplitHostPort(orDefault(text("GameServerHost"), kDefaultGameServerHost), kGameServerPort);
    hosts.Web = SplitHostPort(orDefault(text("WebHost"), kDefaultWebHost), kWebPort);
    std::string update = text("UpdateHost");
    // Without UpdateHost, the update host is the game server's host on port 80, not the game
    // server's port.
    hosts.Update = update.empty() ? HostAndPort{hosts.GameServer.host, kWebPort} : SplitHostPort(update, kWebPort);
    return hosts;
}
