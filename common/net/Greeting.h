#pragma once
// The game server's first line on every connection: "Current version is",
// a blank, and the server's version number from position 20 on; and the cut
// that every client of the game server makes on each line it polls.
#include <cstdint>
#include <string>

// Positions 1 to 18 are "Current version is".
bool IsGreeting(const std::string& line);

// The server's number: positions 20 to lastPosition (25 in the game, 30 in
// Updater) as a decimal integer. Raises platform::ConvertError when they do
// not convert.
int32_t GreetingVersion(const std::string& line, int lastPosition);

// Only a greater server number means that a newer version exists.
inline bool ServerIsNewer(int32_t serverVersion, int32_t installedVersion)
{
    return serverVersion > installedVersion;
}

// What a poll of the game server hands on: the text before the first "|"
// (empty when the line begins with one).
std::string CutAtBar(const std::string& line);
