#pragma once
// The network module (libbrimfall-net.so, built from NetModuleEntry.cpp) is
// the only part of the game that links the network library. The game opens
// it by its full path in the program folder the first time it uses the
// network, so that library and the many it pulls in do not load with the
// program.
#include "platform/netapi/NetModuleTable.h"

#include <string>

namespace net {

// Where the module lies: the program folder, ending with "/". Nothing is
// opened until the network is first used; a new folder is looked at anew.
void UseModuleFolder(const std::string& folder);
// A backend linked into the program instead of the module (Updater).
void UseBackend(Backend& backend);

// The module's backend, opened on first use. Without the module (missing,
// not readable, of another build) every connect, listen and request fails as
// it would on a machine without a network.
Backend& Network();
// Whether Network() has the real network (opens the module when it has not yet).
bool NetworkAvailable();

} // namespace net
