#pragma once
// Brimfall.ini, the installation's fixed settings, read afresh on every call
// (nothing is cached, so a file written again is read again). The file holds
// "key=value" lines in its [General] section (or before any section);
// blank lines and lines starting with ";" or "#" are comments; keys and
// values are trimmed, and a value in double quotes loses them.
#include <map>
#include <string>

// The keys of programFolder + "Brimfall.ini"; empty when the file is missing
// or unreadable.
std::map<std::string, std::string> ReadInstallationIni(const std::string& programFolder);

// The value of key, or the empty text.
std::string IniValue(const std::map<std::string, std::string>& ini, const std::string& key);
