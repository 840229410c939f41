#pragma once
#include <cstdint>

// Where the lobby and the match listen and connect: TCP port 3311 on every
// address. Tests give another port and keep to the loopback address.
struct LanEndpoint {
    static constexpr uint16_t GamePort = 3311;
    uint16_t Port = GamePort;
    bool LoopbackOnly = false;
};
