#pragma once
// The network when the network module cannot be opened: every connect,
// listen and request fails as it would on a machine without a network, on
// the paths the callers already have for that.
#include "platform/netapi/NetSockets.h"

namespace net {

Backend& UnreachableNetwork();

} // namespace net
