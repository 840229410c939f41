/*
 * Reads the greeting by 1-based positions through Substring and cuts polled lines through Split.
 */
#include "common/net/Greeting.h"
#include "common/files/StrictInt.h"
#include "common/text/TextRoutines.h"

bool IsGreeting(const std::string& line)
{
    return Substring(1, 18, line) == "Current version is";
}

int32_t GreetingVersion(const std::string& line, int lastPosition)
{
    return StrToInt(Substring(20, lastPosition, line));
}

std::string CutAtBar(const std::string& line)
{
    // FindInString counts bars, so any count above zero means one exists.
    if (FindInString('|', line) > 0)
        return Split('|', 0, line);
    return line;
}
