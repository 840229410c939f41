#pragma once
// The lobby's session on loopback without any window: each side is a
// session whose match windows are only their matches, and raw peers made
// by hand stand in for the other side. Everything runs on the virtual clock.
#include "common/game/Session.h"
#include "common/link/MainWindowLink.h"
#include "lan/lobby/LanLobbySession.h"
#include "lan/match/NetworkMatch.h"
#include "quilmar/Quilmar.h"
#include "tests/lan/RawLobbyPeers.h"
#include "tests/support/CoreSupport.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

struct QuietMainWindow : MainWindowLink {
    int shown = 0;
    void ShowMainWindow() override { ++shown; }
    void SwitchToInGameTrack() override {}
    QWidget* MainWindow() override { return nullptr; }
};

// One player's lobby: the session, and what it asked of its window.
struct LobbySide {
    QuietMainWindow main;
    LanLobbySession lobby;
    // Every match window it opened, as its match; a released one stays
    // here (freed with the side) but counts as gone.
    std::vector<std::unique_ptr<NetworkMatch>> matches;
    std::vector<bool> released;
    int menuHidden = 0;
    int shown = 0; // match windows shown

    LobbySide(LanEndpoint endpoint, int32_t version)
    {
        lobby.Endpoint = endpoint;
        lobby.OwnVersion = version;
        lobby.HideMenuGroups = [this] { ++menuHidden; };
        lobby.OpenMatchWindow = [this] {
            matches.push_back(std::make_unique<NetworkMatch>(main, lobby.Endpoint));
            released.push_back(false);
            const size_t at = matches.size() - 1;
            matches.back()->ReleaseWindow = [this, at] { released[at] = true; };
            return matches.back().get();
        };
        lobby.OpenedMatch = [this] { return match(); };
        lobby.ShowMatchWindow = [this] { ++shown; };
    }

    // The match of the last match window while that window is there.
    NetworkMatch* match() const
    {
        return !matches.empty() && !released.back() ? matches.back().get() : nullptr;
    }
    // Host Game with this answer to the level prompt.
    void host(const std::string& level = "3")
    {
        support::dialogs().type(level);
        lobby.HostGame();
    }
    // Join Game, the address, Search.
    void join(const std::string& address = "127.0.0.1")
    {
        lobby.JoinGame();
        lobby.Search(address);
    }
};

struct LobbyTest : ::testing::Test {
    std::string programFolder = support::tempFolder() + "program/";
    std::string userData = support::tempFolder() + "data/";
    LanEndpoint endpoint{freeLoopbackPort(), true};
    std::string version = std::to_string(GetVersionInt());
    std::vector<std::unique_ptr<LobbySide>> sides;

    LobbyTest()
    {
        const std::string source = std::string(BRIMFALL_SOURCE_DIR) + "/data/lang/English.lng";
        writeBytes(programFolder + "lang/English.lng", readBytes(source));
        session() = Session{programFolder, userData, "English"};
        gameRandom().fix(17);
    }
    ~LobbyTest() override
    {
        sides.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    LobbySide& makeSide(int32_t ownVersion = GetVersionInt())
    {
        sides.push_back(std::make_unique<LobbySide>(endpoint, ownVersion));
        return *sides.back();
    }
};
