/*
 * Recognises the server's greeting by its opening phrase and reads the version number that
 * follows, up to lastPosition.
 */
#include "common/Greeting.h"
#include "common/StrictInt.h"
#include "common/TextRoutines.h"

bool IsGreeting(const std::string& line)
{
    return Substring(1, 18, line) == "Current version is";
}

int32_t GreetingVersion(const std::string& line, int lastPosition)
{
    return StrToInt(Substring(20, lastPosition, line));
}
