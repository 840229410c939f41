/*
 * Sorts the lines of the server's update list by kind and turns each listed file name into the
 * local names it needs. One listed name yields three: the server path, a flat download name with
 * '/' replaced by "--", and the installed name with '!' replaced by a space. IsKeptName rejects a
 * name whose installed form could leave the program folder. CollidingNames looks for two names
 * that would share a download file or an installed target.
 */
#include "updater/UpdateList.h"

#include "common/Greeting.h"
#include "common/TextRoutines.h"

#include <cctype>
#include <filesystem>
#include <map>

// The keywords and prefixes are tested in turn, and any line matching none of them is taken as a
// file name.
UpdateLine KindOfLine(const std::string& line)
{
    if (IsGreeting(line))
        return UpdateLine::Greeting;
    if (line == "LOCKED")
        return UpdateLine::Locked;
    if (Substring(1, 14, line) == "VersionString:")
        return UpdateLine::VersionString;
    if (line == "PART")
        return UpdateLine::Part;
    if (line == "FULL")
        return UpdateLine::Full;
    if (line == "END")
        return UpdateLine::End;
    if (Substring(1, 5, line) == "GAMES" || Substring(1, 12, line) == "PLAYERONLINE")
        return UpdateLine::Ignored;
    return UpdateLine::FileName;
}

bool IsKeptName(const std::string& name)
{
    // Refuses absolute paths and names with embedded NUL bytes. The next test refuses a drive
    // prefix such as "C:x".
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos)
        return false;
    const unsigned char first = static_cast<unsigned char>(name[0]);
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(first))
        return false;
    // The parts are checked on the mapped name, the form that is actually installed.
    const std::string mapped = MappedName(name);
    size_t start = 0;
    for (;;) {
        size_t slash = mapped.find('/', start);
        const std::string part = mapped.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (part == "..")
            return false;
        // The last part names the file: "." or nothing would name a folder
        // ("." alone the program folder itself).
        if (slash == std::string::npos)
            return part != "." && !part.empty();
        start = slash + 1;
    }
}

std::string DownloadPath(const std::string& name)
{
    return "/Brimfall/Updates/" + name;
}

std::string StoredName(const std::string& name)
{
    return ReplaceChar('/', "--", name);
}

std::string MappedName(const std::string& name)
{
    return ReplaceChar('!', " ", name);
}

// Returns the first colliding pair, earlier name first, or an empty vector. The maps point into
// names, which outlives them here.
std::vector<std::string> CollidingNames(const std::vector<std::string>& names)
{
    std::map<std::string, const std::string*> stored;
    std::map<std::string, const std::string*> targets;
    for (const std::string& name : names) {
        auto seenBefore = [&name](std::map<std::string, const std::string*>& seen, const std::string& key) {
            auto [it, fresh] = seen.emplace(key, &name);
            return fresh ? nullptr : it->second;
        };
        // For example, "a/b" and "a--b" both become the stored name "a--b".
        if (const std::string* other = seenBefore(stored, StoredName(name)))
            return {*other, name};
        // Targets are compared after lexical normalization, so "Sounds/a.wav" and "Sounds/./a.wav"
        // collide.
        const std::string target = std::filesystem::path(MappedName(name)).lexically_normal().string();
        if (const std::string* other = seenBefore(targets, target))
            return {*other, name};
    }
    return {};
}
