/*
 * Loads a module by absolute path and returns its handle and table only when the table's leading
 * int matches the version; otherwise nothing stays open.
 */
#include "platform/core/ProgramModule.h"

#include <dlfcn.h>

namespace platform {

void* OpenProgramModule(const std::string& folder, const char* file, const char* entry, int version,
                        const void*& table)
{
    table = nullptr;
    if (folder.empty() || folder.front() != '/')
        return nullptr;
    const std::string path = folder + file;
    // RTLD_NOW resolves all symbols now, so an unresolved one fails the open rather than a later
    // call.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    using Entry = const void* (*)();
    auto call = reinterpret_cast<Entry>(dlsym(library, entry));
    const void* found = call ? call() : nullptr;
    // Every table's first member is its version.
    if (!found || *static_cast<const int*>(found) != version) {
        dlclose(library);
        return nullptr;
    }
    table = found;
    return library;
}

} // namespace platform
