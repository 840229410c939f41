#pragma once
// Quilmar, the version library (libquilmar.so). The game links it; Updater
// opens it by path and looks both routines up by these unmangled names.
#include <cstdint>

#define QUILMAR_API __attribute__((visibility("default")))

extern "C" {

// The installed version as a number; a greater number is a newer version.
QUILMAR_API int32_t GetVersionInt();

// The installed version as the user reads it, e.g. "1.0.0". The text lives as
// long as the library is loaded; callers copy it.
QUILMAR_API const char* GetVersionPChar();

}
