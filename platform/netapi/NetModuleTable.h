#pragma once
// The table the network module hands the game: its version and its backend.
// Both sides compile against it; the game opens the module by path and
// never links it.
#include "platform/netapi/NetSockets.h"

extern "C" {

#define BRIMFALL_NET_MODULE_FILE "libbrimfall-net.so"
#define BRIMFALL_NET_MODULE_ENTRY "BrimfallNetModule"
// Raised whenever the interfaces of NetSockets.h change, so that a module of
// another build is refused rather than called wrongly.
#define BRIMFALL_NET_MODULE_VERSION 1

struct BrimfallNetModuleTable {
    int version;
    net::Backend* (*backend)(void);
};

typedef const struct BrimfallNetModuleTable* (*BrimfallNetModuleEntry)(void);

} // extern "C"
