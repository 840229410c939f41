// Updater's reading of the hosts in Brimfall.ini, without Tolvex.
#include "common/files/HostSettings.h"
#include "tests/support/CoreSupport.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

namespace {

TEST(HostSettings, UpdateHostDefaultsToTheGameServersHostOnPort80)
{
    struct Case {
        std::string ini;
        UpdaterHosts hosts;
    } cases[] = {
        {"", {{"games.morvino.example", 3311}, {"www.morvino.example", 80}, {"games.morvino.example", 80}}},
        {"[General]\nGameServerHost=127.0.0.1:5000\nWebHost=127.0.0.1:5001\n",
         {{"127.0.0.1", 5000}, {"127.0.0.1", 5001}, {"127.0.0.1", 80}}},
        {"[General]\nGameServerHost=g.example\nUpdateHost=u.example\n",
         {{"g.example", 3311}, {"www.morvino.example", 80}, {"u.example", 80}}},
        {"[General]\nUpdateHost= 127.0.0.1:8080 \n",
         {{"games.morvino.example", 3311}, {"www.morvino.example", 80}, {"127.0.0.1", 8080}}},
        {"[General]\nGameServerHost=\nUpdateHost=\n",
         {{"games.morvino.example", 3311}, {"www.morvino.example", 80}, {"games.morvino.example", 80}}},
        {"[General]\nUpdateHost=[::1]:81\n",
         {{"games.morvino.example", 3311}, {"www.morvino.example", 80}, {"::1", 81}}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A folder per case: the settings reader keeps what it read of a path.
        const std::string folder = support::tempFolder() + std::to_string(++n) + "/";
        writeBytes(folder + "Brimfall.ini", c.ini);
        UpdaterHosts hosts = ReadUpdaterHosts(folder);
        EXPECT_EQ(hosts.GameServer, c.hosts.GameServer) << c.ini;
        EXPECT_EQ(hosts.Web, c.hosts.Web) << c.ini;
        EXPECT_EQ(hosts.Update, c.hosts.Update) << c.ini;
    }
    // A folder with no settings file still yields the default update host.
    UpdaterHosts missing = ReadUpdaterHosts(support::tempFolder() + "nowhere/");
    EXPECT_EQ(missing.Update, (HostAndPort{"games.morvino.example", 80}));
}

} // namespace
