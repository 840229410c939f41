#include "quilmar/Quilmar.h"

// Both values come from the one version setting of the top-level CMakeLists.txt.
extern "C" int32_t GetVersionInt()
{
    return BRIMFALL_VERSION_INT;
}

extern "C" const char* GetVersionPChar()
{
    return BRIMFALL_VERSION_TEXT;
}
