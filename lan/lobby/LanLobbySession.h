#pragma once
// The local-network lobby without its window: Host Game (the level prompt,
// then the listener on the lobby port), Join Game and Search, the version
// handshake on each lobby connection with its one verdict and one box per
// peer address, the freeing of connections that close or stay silent, and
// the hand-over of an agreed match to a new match window in its role. It
// keeps what the lobby's controls show in LobbyScreen; LanLobby draws that
// and routes the clicks and keys here.
#include "lan/match/LanEndpoint.h"

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

class NetworkMatch;
struct LobbyConnection;
namespace net {
class ListenServer;
enum class SocketFault;
} // namespace net

// What the lobby's controls show.
struct LobbyScreen {
    bool JoiningShown = false; // the address caption and field, and Search
    bool SearchEnabled = true;
    bool WaitingShown = false; // waiting for the other player, and the port hint
};

class LanLobbySession : public QObject {
public:
    LanLobbySession();
    ~LanLobbySession() override;

    // ---- what the window does for it --------------------------------------
    std::function<void()> OnChanged; // draws Screen
    // The main window's groups hide, before a match or the online window.
    std::function<void()> HideMenuGroups;
    // A new match window, hidden; its match lives as long as the window.
    std::function<NetworkMatch*()> OpenMatchWindow;
    // The match of the window that OpenMatchWindow made last, while that
    // window is still there; else null.
    std::function<NetworkMatch*()> OpenedMatch;
    // The main window hides and the match window shows.
    std::function<void()> ShowMatchWindow;

    // The installed version, which the handshake compares.
    int32_t OwnVersion = 0;
    // The lobby and the match listen and connect here (tests use their own port).
    LanEndpoint Endpoint;
    // The level that the host chose; 0 while the prompt runs.
    int32_t MultiplayerLevel = 0;
    LobbyScreen Screen;

    // ---- clicks and keys -------------------------------------------------
    void HostGame();
    void JoinGame();
    // address: the typed host name or address.
    void Search(const std::string& address);
    // Singleplayer: the lobby's other controls go and the listener closes.
    void Singleplayer();
    // Before the online window opens: both lobby sockets close, the lobby
    // and the main window's groups are hidden.
    void LeaveForOnline();

    bool Listening() const;
    bool HasClient() const { return client_ != nullptr; }
    // Lobby connections that are not freed yet, the guest's included.
    size_t LiveConnections() const;

private:
    using Connection = LobbyConnection;
    void changed();
    void hideLobbyControls();
    void hideForMatch();
    void closeServer();
    void closeClient();
    void acceptConnections();
    // Runs a handler of one connection; a connection is freed only when
    // none of its handlers runs, and never inside its own notification.
    void handle(Connection& c, const std::function<void()>& handler);
    void release(Connection& c);
    void scheduleSweep();
    void sweep();
    void arrived(Connection& c);
    void progress(Connection& c);
    void waitOver(Connection& c);
    void closedByPeer(Connection& c);
    void hostSocketError(Connection& c, net::SocketFault error);
    void judge(Connection& c);
    void judgeAsHost(Connection& c);
    void judgeAsGuest(Connection& c);
    void clientError(Connection& c, net::SocketFault error);
    // Shows a box for a text from that peer address, unless a box for an
    // earlier one from it is still open.
    void boxFrom(const std::string& address, const std::function<void()>& show);
    void startAsHost(const std::string& guestAddress);
    void startAsGuest();

    struct DropListener {
        void operator()(net::ListenServer* server) const;
    };
    std::unique_ptr<net::ListenServer, DropListener> server_; // MultiplayerServer
    std::vector<std::unique_ptr<Connection>> hostConnections_;
    std::unique_ptr<Connection> client_; // MultiplayerClient
    // Closed guest connections until no handler of theirs runs.
    std::vector<std::unique_ptr<Connection>> closing_;
    bool sweepScheduled_ = false;
    std::set<std::string> boxOpenFor_;
    std::string searchedHost_;
};
