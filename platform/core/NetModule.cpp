#include "platform/core/NetModule.h"
#include "platform/core/ProgramModule.h"
#include "platform/core/UnreachableNetwork.h"

namespace net {
namespace {

struct Loader {
    std::string folder;
    Backend* backend = nullptr; // null until first use
};

Loader& loader()
{
    static Loader state;
    return state;
}

} // namespace

void UseModuleFolder(const std::string& folder)
{
    Loader& l = loader();
    l.folder = folder;
    l.backend = nullptr;
}

void UseBackend(Backend& backend)
{
    loader().backend = &backend;
}

Backend& Network()
{
    Loader& l = loader();
    if (!l.backend) {
        // Opened once and kept for the rest of the run: the objects it makes
        // may outlive any one user.
        const BrimfallNetModuleTable* table = nullptr;
        if (platform::OpenProgramModule(l.folder, BRIMFALL_NET_MODULE_FILE, BRIMFALL_NET_MODULE_ENTRY,
                                        BRIMFALL_NET_MODULE_VERSION, table))
            l.backend = table->backend();
        if (!l.backend)
            l.backend = &UnreachableNetwork();
    }
    return *l.backend;
}

bool NetworkAvailable()
{
    return &Network() != &UnreachableNetwork();
}

} // namespace net
