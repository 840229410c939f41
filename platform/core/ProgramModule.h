#pragma once
// Our own modules beside the program (the sound and the network module).
#include <string>

namespace platform {

// Opens folder + file by its full path, never by a bare name, which the
// loader would also look for outside the program folder; folder must be
// absolute (and end with "/"). Calls the module's entry, which returns its
// table; a table begins with its version, and one of another version is
// refused. Returns the library handle (for dlclose) and the table, or null
// with nothing held.
void* OpenProgramModule(const std::string& folder, const char* file, const char* entry, int version,
                        const void*& table);

template <class Table>
void* OpenProgramModule(const std::string& folder, const char* file, const char* entry, int version,
                        const Table*& table)
{
    const void* found = nullptr;
    void* library = OpenProgramModule(folder, file, entry, version, found);
    table = static_cast<const Table*>(found);
    return library;
}

} // namespace platform
