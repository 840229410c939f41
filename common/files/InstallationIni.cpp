/*
 * Parses the program folder's ini file by hand into a map from key to value. Only keys before any
 * section or inside [General] are kept. A missing or oversized file gives an empty map, and
 * IniValue turns absent keys into empty strings.
 */
#include "common/files/InstallationIni.h"

#include <fstream>

namespace {

// The file is small; anything larger is not ours and is not read.
constexpr std::streamsize kMaxSize = 64 * 1024;

std::string trimmed(const std::string& text)
{
    const char* blanks = " \t\r";
    size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos)
        return {};
    // For example, "  a b\r" gives "a b"; the \r covers lines that end in CR LF.
    return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

} // namespace

std::map<std::string, std::string> ReadInstallationIni(const std::string& programFolder)
{
    std::map<std::string, std::string> keys;
    std::ifstream file(programFolder + "Brimfall.ini", std::ios::binary);
    if (!file)
        return keys;
    // Reading one byte past the limit tells a file of exactly 64 KiB, which passes, from a larger
    // one, which gcount exposes.
    std::string text(size_t(kMaxSize) + 1, '\0');
    file.read(text.data(), kMaxSize + 1);
    if (file.gcount() > kMaxSize)
        return keys;
    text.resize(size_t(file.gcount()));
    // A UTF-8 byte-order mark would otherwise stick to the first key.
    if (text.starts_with("\xEF\xBB\xBF"))
        text.erase(0, 3);

    bool general = true;
    size_t start = 0;
    // The <= lets the last line be handled even without a trailing newline. Setting start past the
    // size ends the loop.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        std::string line = trimmed(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? text.size() + 1 : end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // Any other section turns reading off until [General] appears again.
            general = line == "[General]";
            continue;
        }
        size_t equals = line.find('=');
        if (!general || equals == std::string::npos)
            continue;
        std::string value = trimmed(line.substr(equals + 1));
        // One pair of surrounding quotes is removed: "\"a b\"" gives a b.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // A later duplicate key overwrites an earlier one.
        keys[trimmed(line.substr(0, equals))] = value;
    }
    return keys;
}

std::string IniValue(const std::map<std::string, std::string>& ini, const std::string& key)
{
    auto it = ini.find(key);
    return it == ini.end() ? std::string() : it->second;
}
