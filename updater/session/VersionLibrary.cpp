/*
 * Loads the version library by full path, reads the installed version's number and text, and
 * unloads it, giving nothing when the library won't open or lacks either function.
 */
#include "updater/session/VersionLibrary.h"

#include <dlfcn.h>

std::optional<InstalledVersionInfo> ReadInstalledVersion(const std::string& programFolder)
{
    // By full path only: the loader's search would also look outside the
    // program folder.
    const std::string path = programFolder + "libquilmar.so";
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    auto getText = reinterpret_cast<const char* (*)()>(dlsym(library, "GetVersionPChar"));
    auto getNumber = reinterpret_cast<int32_t (*)()>(dlsym(library, "GetVersionInt"));
    std::optional<InstalledVersionInfo> version;
    // With only one entry point found, the result stays empty rather than half filled.
    if (getText && getNumber) {
        version.emplace();
        version->number = getNumber();
        const char* text = getText();
        version->text = text ? text : "";
    }
    // The text was already copied into the string, so nothing points into the library once it may
    // be unloaded.
    dlclose(library);
    return version;
}
