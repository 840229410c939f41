/*
 * Checks a name from an update list against the folder rules. IsKeptName first refuses an empty
 * name, one that begins with "/" or a drive letter, and one holding a NUL. It then walks the
 * mapped name one "/" part at a time, refusing any ".." part and a last part that is empty or ".".
 */
#include "common/install/UpdateNames.h"

#include "common/text/TextRoutines.h"

#include <cctype>

bool IsKeptName(const std::string& name)
{
    if (name.empty() || name[0] == '/' || name.find('\0') != std::string::npos)
        return false;
    const unsigned char first = static_cast<unsigned char>(name[0]);
    if (name.size() >= 2 && name[1] == ':' && std::isalpha(first))
        return false;
    // Parts are judged as the name will stand on disk, after each "!" becomes a blank, so "!!" is
    // checked as two blanks.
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

std::string MappedName(const std::string& name)
{
    return ReplaceChar('!', " ", name);
}
