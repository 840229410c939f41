#pragma once
// The network interfaces (NetSockets.h) on Qt Network. Linked into the
// network module, and into Updater, which may load the network library.
#include "platform/netapi/NetSockets.h"

#include <string>

class QHostAddress;

namespace net {

Backend& QtNetwork();

} // namespace net

// An address as plain text: IPv4 also when it came mapped into IPv6
// ("::ffff:10.0.0.2" is "10.0.0.2").
std::string PlainAddress(const QHostAddress& address);
