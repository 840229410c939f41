#pragma once
// The language text of a failed connect to the game server, by the kind of
// the error: no connection could be made, no answer within the time-out,
// or something else.
#include "platform/core/Errors.h"

#include <string>

std::string ConnectErrorText(const platform::NetError& error);
