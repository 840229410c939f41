/*
 * Sorts the update server's lines into kinds and derives, for each listed name, its download path,
 * its stored file name in "Update/", and any clash with another name.
 */
#include "updater/release/UpdateList.h"

#include "common/net/Greeting.h"
#include "common/text/TextRoutines.h"

#include <filesystem>
#include <map>

// The tests run in a fixed order, and any line that matches none of them counts as a file name,
// including lines the server never meant as names.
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

std::string DownloadPath(const std::string& name)
{
    return "/Brimfall/Updates/" + name;
}

std::string StoredName(const std::string& name)
{
    return ReplaceChar('/', "--", name);
}

// Two maps, one keyed by stored name and one by normalized target, each point back at the first
// name that used the key. The first repeat in either map ends the scan, and the earlier name is
// returned first; for example, "a/b" and then "a--b" both store as "a--b".
std::vector<std::string> CollidingNames(const std::vector<std::string>& names)
{
    std::map<std::string, const std::string*> stored;
    std::map<std::string, const std::string*> targets;
    for (const std::string& name : names) {
        auto seenBefore = [&name](std::map<std::string, const std::string*>& seen, const std::string& key) {
            auto [it, fresh] = seen.emplace(key, &name);
            return fresh ? nullptr : it->second;
        };
        if (const std::string* other = seenBefore(stored, StoredName(name)))
            return {*other, name};
        // lexically_normal folds forms such as "a//b" or "a/./b" into "a/b", so spellings that
        // name the same target collide.
        const std::string target = std::filesystem::path(MappedName(name)).lexically_normal().string();
        if (const std::string* other = seenBefore(targets, target))
            return {*other, name};
    }
    return {};
}
