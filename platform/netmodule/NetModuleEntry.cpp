// The network module: Qt Network behind the interfaces of NetSockets.h.
#include "platform/netapi/NetModuleTable.h"
#include "platform/netqt/QtNetBackend.h"

namespace {

net::Backend* backend()
{
    return &net::QtNetwork();
}

const BrimfallNetModuleTable kTable = {BRIMFALL_NET_MODULE_VERSION, backend};

} // namespace

extern "C" __attribute__((visibility("default"))) const BrimfallNetModuleTable* BrimfallNetModule()
{
    return &kTable;
}
