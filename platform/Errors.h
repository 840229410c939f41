#pragma once
// Errors that a handler may raise. The handler guard shows their message in the
// default error box and the program goes on.
#include <stdexcept>
#include <string>

namespace platform {

class Error : public std::runtime_error {
public:
    explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// A record file could not be opened, read, written or closed, or is too short.
class IoError : public Error {
public:
    using Error::Error;
};

// A text that should hold a number does not.
class ConvertError : public Error {
public:
    using Error::Error;
};

// The music player could not open or play a track.
class MediaError : public Error {
public:
    using Error::Error;
};

} // namespace platform
