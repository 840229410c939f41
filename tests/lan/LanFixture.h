#pragma once
// Main windows of the game on loopback: a host and a guest in one process,
// each with the lobby on a port of the test's own, and the helpers that walk
// them through the lobby into a match. Fake peers stand in for the other
// side where a test needs a peer that misbehaves.
#include "common/look/LabelButton.h"
#include "common/net/LineConnection.h"
#include "common/game/Session.h"
#include "core/MainForm.h"
#include "core/engine/RandomSource.h"
#include "lan/LanLobby.h"
#include "lan/NetworkGame.h"
#include "quilmar/Quilmar.h"
#include "tests/lan/RawLobbyPeers.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/Support.h"
#include "tests/support/TestFiles.h"
#include "platform/core/AppLifetime.h"
#include "platform/core/Errors.h"

#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <vector>

inline void click(LabelButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

// Settings.dat records 1-8: music, sounds, row sounds, upload, chat, show
// the opponent's well, let the opponent see mine, language.
inline const std::vector<std::string> kMatchSettings = {"0", "1", "1", "0", "1", "1", "1", "English"};

struct LanTest : ::testing::Test {
    std::string programFolder = support::tempFolder() + "program/";
    std::string userData = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
                               .toStdString() +
                           "/Brimfall/";
    LanEndpoint endpoint{freeLoopbackPort(), true};
    std::vector<std::unique_ptr<TMainForm>> forms;

    LanTest()
    {
        const std::string source = std::string(BRIMFALL_SOURCE_DIR) + "/data/lang/";
        for (const char* language : {"English.lng", "Deutsch.lng"})
            writeBytes(programFolder + "lang/" + language, readBytes(source + language));
        writeBytes(programFolder + "Brimfall.ini", "[General]\n");
        std::filesystem::remove_all(userData);
        session() = Session{};
        writeSettings(kMatchSettings);
        gameRandom().fix(17);
    }
    ~LanTest() override
    {
        forms.clear();
        std::filesystem::remove_all(userData);
    }

    void writeSettings(const std::vector<std::string>& records)
    {
        writeBytes(userData + "Settings.dat", recordBytes(records));
    }

    // A main window as at start, shown, with its lobby on the test's port.
    TMainForm& makeForm()
    {
        forms.push_back(std::make_unique<TMainForm>([this] { return programFolder; }));
        TMainForm& form = *forms.back();
        form.Lobby().Session.Endpoint = endpoint;
        form.show();
        return form;
    }

    // Multiplayer, Local Network, Host Game with this answer to the level prompt.
    void hostGame(TMainForm& form, const std::string& level = "3")
    {
        click(form.Button2);
        click(form.Button9);
        support::dialogs().type(level);
        form.Button7Click();
    }
    // Multiplayer, Local Network, Join Game, the address, Search.
    void joinGame(TMainForm& form, const std::string& address = "127.0.0.1")
    {
        click(form.Button2);
        click(form.Button9);
        form.Button8Click();
        form.Lobby().Edit1->setText(QString::fromStdString(address));
        form.Button11Click();
    }

    static TNetworkGame* match(TMainForm& form) { return form.Lobby().NetworkGame(); }
    static bool running(TMainForm& form)
    {
        TNetworkGame* game = match(form);
        return game && game->Match.Started() && !game->Match.Ending() && game->Match.Well.Timer1.enabled();
    }

    // Host and guest through the lobby into a running match. pieces: the
    // types the host draws for the shared sequence (the rest at random).
    void startMatch(TMainForm& host, TMainForm& guest, std::deque<int> pieces = {}, const std::string& level = "3")
    {
        hostGame(host, level);
        ASSERT_TRUE(host.Lobby().Session.Listening());
        if (!pieces.empty()) {
            pieces.resize(2048, pieces.back());
            gameRandom().script(pieces);
        }
        joinGame(guest);
        ASSERT_TRUE(waitFor([&] { return running(host) && running(guest); })) << "the match did not start";
    }

    // The match window of that side has gone and its main window shows again.
    bool backInMenu(TMainForm& form) { return !match(form) && form.isVisible(); }
};

// The host's side of a test against a raw guest, or the guest's side
// against a fake host, up to the running match.
struct OneSidedTest : LanTest {
    std::string version = std::to_string(GetVersionInt());

    // Host Game, then a raw guest that passes the handshake; with
    // connectMatch it also connects to the match and reads the start line.
    std::unique_ptr<LineConnection> hostWithRawGuest(TMainForm& host, RawPeer& peer, bool connectMatch = true)
    {
        hostGame(host, "2");
        EXPECT_TRUE(peer.connectLobby(endpoint.Port));
        EXPECT_EQ(peer.hear(34), "You are connected with version " + version);
        peer.say("Here version " + version);
        EXPECT_TRUE(waitFor([&] { return match(host) != nullptr; }, 2000));
        if (!connectMatch)
            return nullptr;
        auto link = std::make_unique<LineConnection>();
        link->Host = "127.0.0.1";
        link->Port = endpoint.Port;
        link->Connect(5000);
        std::string start;
        EXPECT_TRUE(waitFor([&] { return link->TakeLine(start); }, 2000));
        EXPECT_EQ(start.substr(0, 26), "We are playing on level 2;");
        EXPECT_TRUE(waitFor([&] { return running(host); }, 2000));
        return link;
    }

    // Join Game against a fake host: the greeting on the lobby connection
    // (client 0); onMatch runs when the match connection (client 1) comes.
    void guestWithFakeHost(TMainForm& guest, support::FakeGameServer& fake, std::function<void()> onMatch)
    {
        fake.onConnect = [this, &fake, onMatch](int client) {
            if (client == 0)
                fake.sendRaw(0, QByteArray::fromStdString("You are connected with version " + version));
            else if (onMatch)
                onMatch();
        };
        guest.Lobby().Session.Endpoint = LanEndpoint{fake.port(), true};
        joinGame(guest);
    }
    static std::string startLine(int level = 4) { return "We are playing on level " + std::to_string(level) + ";" + std::string(2048, '4'); }
    // The guest's match running against the fake host (client 1).
    void guestRunning(TMainForm& guest, support::FakeGameServer& fake)
    {
        guestWithFakeHost(guest, fake, [&fake] { fake.sendLine(1, startLine()); });
        EXPECT_TRUE(waitFor([&] { return running(guest); }, 5000));
    }
};

// A screen of an end, looked at once while it shows.
struct EndWatch {
    QPointer<TNetworkGame> window;
    std::string shot;
    bool seen = false;
    uint64_t at = 0;
    MatchScreen screen;
    bool cellsLeft = false;
    platform::Timer poll{50};

    EndWatch(TNetworkGame* w, std::string name) : window(w), shot(std::move(name))
    {
        poll.OnTimer = [this] {
            if (seen || !window || !window->Match.Ending() || !window->Match.Screen.StatusVisible)
                return;
            seen = true;
            at = support::clock().now();
            screen = window->Match.Screen;
            cellsLeft = window->Match.Well.BlockCount() > 0;
            support::screenshot(*window, shot);
        };
        poll.setEnabled(true);
    }
};
