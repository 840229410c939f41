/*
 * Runs the LAN lobby's state and sockets. HostGame prompts for a level and opens a listener, and
 * Search opens the guest's connection. Every socket and timer callback of a connection goes
 * through handle, which counts running handlers. The queued sweep then frees only closed
 * connections with none running. Data goes from arrived to progress; a timer, a close or an error
 * can also lead to judge. judge gives each connection one verdict, and Equal hands over to a new
 * match window as host or guest.
 */
#include "lan/lobby/LanLobbySession.h"
#include "common/files/StrictInt.h"
#include "common/game/Session.h"
#include "common/net/LineConnection.h"
#include "lan/lobby/LobbyConnection.h"
#include "lan/match/NetworkMatch.h"
#include "platform/core/AppLifetime.h"
#include "platform/core/Clock.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Errors.h"
#include "platform/core/Guard.h"
#include "platform/core/NetModule.h"
#include "platform/core/Text1252.h"

#include <QPointer>

namespace {

void errorBox(const std::string& text)
{
    platform::MessageBox(platform::BoxKind::Error, text, platform::BoxButtons::Ok);
}

// What had come by the close is judged then, once the literal was there.
bool judgedAtTheClose(const handshake::TextBuffer& text)
{
    const handshake::Progress state = text.State();
    // Only a text past its literal is judged at a close: Open gets no verdict, and Complete was
    // already judged on arrival.
    return state == handshake::Progress::NoDigit || state == handshake::Progress::Digits;
}

} // namespace

void LanLobbySession::DropListener::operator()(net::ListenServer* server) const
{
    net::DropServer()(server);
}

LanLobbySession::LanLobbySession() = default;

LanLobbySession::~LanLobbySession()
{
    // Freed explicitly first, so each connection's close runs while the rest of the session still
    // exists.
    hostConnections_.clear();
    closing_.clear();
    client_.reset();
}

void LanLobbySession::changed()
{
    if (OnChanged)
        OnChanged();
}

bool LanLobbySession::Listening() const
{
    return server_ && server_->Listening();
}

size_t LanLobbySession::LiveConnections() const
{
    return hostConnections_.size() + closing_.size() + (client_ ? 1 : 0);
}

void LanLobbySession::hideLobbyControls()
{
    Screen.WaitingShown = false;
    Screen.JoiningShown = false;
    Screen.SearchEnabled = true;
    changed();
}

void LanLobbySession::hideForMatch()
{
    if (HideMenuGroups)
        HideMenuGroups();
    hideLobbyControls();
}

void LanLobbySession::closeServer()
{
    for (const auto& c : hostConnections_)
        c->close();
    // The host connections are only marked closed here; the queued sweep frees them once none of
    // their handlers runs.
    scheduleSweep();
    server_.reset();
}

void LanLobbySession::closeClient()
{
    if (!client_)
        return;
    client_->close();
    // Moved to closing_ rather than freed, because this can run inside one of the client's own
    // handlers.
    closing_.push_back(std::move(client_));
    scheduleSweep();
}

void LanLobbySession::handle(Connection& c, const std::function<void()>& handler)
{
    // A counter rather than a flag, so nested handlers on one connection each hold it alive until
    // the outermost returns.
    ++c.running;
    platform::guarded(handler);
    --c.running;
    if (c.closed)
        scheduleSweep();
}

void LanLobbySession::release(Connection& c)
{
    c.close();
    scheduleSweep();
}

void LanLobbySession::scheduleSweep()
{
    // At most one sweep is queued, however many connections close before the event loop runs it.
    if (sweepScheduled_)
        return;
    sweepScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before sweeping, so closes in later handlers queue a fresh sweep.
            sweepScheduled_ = false;
            sweep();
        },
        Qt::QueuedConnection);
}

void LanLobbySession::sweep()
{
    const auto done = [](const std::unique_ptr<Connection>& c) { return c->closed && c->running == 0; };
    std::erase_if(hostConnections_, done);
    std::erase_if(closing_, done);
}

void LanLobbySession::Singleplayer()
{
    hideLobbyControls();
    closeServer();
}

void LanLobbySession::LeaveForOnline()
{
    hideForMatch();
    closeClient();
    closeServer();
}

void LanLobbySession::HostGame()
{
    closeClient();
    Screen.SearchEnabled = true;
    changed();
    closeServer();
    MultiplayerLevel = 0;
    // Repeats until a level from 1 to 9 is given. A non-number shows one error; an out-of-range
    // number is stored, shows another error and prompts again (e.g. 12).
    while (MultiplayerLevel < 1 || MultiplayerLevel > 9) {
        const std::string answer = platform::dialogs().inputBox("Level", LangText("MPSetLevel"), "1");
        // If the application is being terminated when the prompt returns, HostGame stops without a
        // listener.
        if (platform::applicationTerminated())
            return;
        int32_t level = 0;
        if (!TryStrToInt(answer, level)) {
            errorBox(LangText("MPLevelNumber"));
            continue;
        }
        MultiplayerLevel = level;
        if (level < 1 || level > 9)
            errorBox(LangText("MPLevelNumberEx"));
    }
    Screen.JoiningShown = false;
    Screen.WaitingShown = true;
    changed();
    server_.reset(net::Network().CreateServer().release());
    // Each notification drains every pending connection, under the guard.
    server_->OnPending = [this] { platform::guarded([this] { acceptConnections(); }); };
    // An inactive listener stays, with the waiting labels.
    if (!server_->Listen(Endpoint.LoopbackOnly, Endpoint.Port))
        errorBox(LangText("EPortUse"));
}

void LanLobbySession::JoinGame()
{
    Screen.JoiningShown = true;
    changed();
    closeServer();
    Screen.WaitingShown = false;
    changed();
}

void LanLobbySession::Search(const std::string& address)
{
    if (address.empty()) {
        errorBox(LangText("MPNoIP"));
        return;
    }
    closeClient();
    searchedHost_ = address;
    client_ = std::make_unique<Connection>(net::Network().CreateSocket(),
                                           handshake::TextBuffer(handshake::GreetingNumberAt, true), true);
    // The raw pointer stays valid for the callbacks because a closed client moves to closing_ and
    // is freed only by sweep.
    Connection* c = client_.get();
    net::StreamSocket& socket = *c->socket;
    c->wait.OnTimer = [this, c] { handle(*c, [this, c] { waitOver(*c); }); };
    // A duplicate handle of the connected socket lets clientError later tell a reset from an
    // orderly close.
    socket.OnConnected = [c] { c->witness.watch(c->socket->Descriptor()); };
    socket.OnReadable = [this, c] { handle(*c, [this, c] { arrived(*c); }); };
    socket.OnError = [this, c](net::SocketFault error) { handle(*c, [this, c, error] { clientError(*c, error); }); };
    // The match connects to the same text later.
    socket.ConnectTo(platform::toQString(searchedHost_), Endpoint.Port);
    Screen.SearchEnabled = false;
    changed();
}

void LanLobbySession::acceptConnections()
{
    while (server_) {
        net::SocketPtr accepted = server_->NextPending();
        if (!accepted)
            break;
        net::StreamSocket& socket = *accepted;
        auto connection = std::make_unique<Connection>(std::move(accepted),
                                                       handshake::TextBuffer(handshake::AnswerNumberAt, false), false);
        Connection* c = connection.get();
        c->peerAddress = socket.PeerAddress();
        c->wait.OnTimer = [this, c] { handle(*c, [this, c] { waitOver(*c); }); };
        // A guest that sends nothing for SilenceMs is released.
        c->silence.OnTimer = [this, c] { handle(*c, [this, c] { release(*c); }); };
        socket.OnReadable = [this, c] { handle(*c, [this, c] { arrived(*c); }); };
        socket.OnClosed = [this, c] { handle(*c, [this, c] { closedByPeer(*c); }); };
        socket.OnError = [this, c](net::SocketFault error) { handle(*c, [this, c, error] { hostSocketError(*c, error); }); };
        hostConnections_.push_back(std::move(connection));
        c->silence.setEnabled(true);
        const std::string greeting = handshake::GreetingText(OwnVersion);
        socket.Write(greeting.data(), int64_t(greeting.size()));
    }
}

void LanLobbySession::arrived(Connection& c)
{
    if (c.closed || !c.socket)
        return;
    const QByteArray data = c.socket->ReadAll();
    // Turning the silence timer off and on restarts it, so the silence counts from the last
    // arrival.
    if (c.silence.enabled()) {
        c.silence.setEnabled(false);
        c.silence.setEnabled(true);
    }
    if (c.judged)
        return; // one verdict per connection: the rest is not looked at
    // Add keeps at most MaxText bytes in all; the surplus is dropped.
    c.text.Add(data.toStdString());
    progress(c);
}

void LanLobbySession::progress(Connection& c)
{
    switch (c.text.State()) {
    case handshake::Progress::Complete:
        judge(c);
        break;
    case handshake::Progress::Digits:
        // Each byte starts the quiet time anew.
        c.wait.setEnabled(false);
        c.wait.setInterval(handshake::QuietMs);
        c.wait.setEnabled(true);
        break;
    case handshake::Progress::NoDigit:
        // Unlike Digits, the first-digit wait starts only once, so a lone '-' arriving later does
        // not prolong it.
        if (!c.wait.enabled()) {
            c.wait.setInterval(handshake::FirstDigitMs);
            c.wait.setEnabled(true);
        }
        break;
    case handshake::Progress::Open:
        break;
    }
}

void LanLobbySession::waitOver(Connection& c)
{
    c.wait.setEnabled(false);
    // The timer can fire after a verdict or close that did not stop it in time.
    if (!c.judged && !c.closed)
        judge(c);
}

void LanLobbySession::closedByPeer(Connection& c)
{
    if (c.closed)
        return;
    if (!c.judged && judgedAtTheClose(c.text))
        judge(c);
    release(c);
}

void LanLobbySession::hostSocketError(Connection& c, net::SocketFault error)
{
    // A guest that goes away is no error: its close follows.
    if (c.closed || error == net::SocketFault::RemoteClosed)
        return;
    // Any other error shows once, and counts as that connection's verdict.
    if (!c.judged) {
        // Marked judged before the box, so later errors or timers of this connection show nothing
        // more.
        c.judged = true;
        const std::string text = c.socket ? platform::from1252QString(c.socket->ErrorText()) : std::string();
        boxFrom(c.peerAddress, [&] { platform::dialogs().errorBox(text); });
    }
    release(c);
}

void LanLobbySession::judge(Connection& c)
{
    c.judged = true;
    // Stopped so that the wait cannot judge this connection a second time.
    c.wait.setEnabled(false);
    if (c.guest)
        judgeAsGuest(c);
    else
        judgeAsHost(c);
}

void LanLobbySession::boxFrom(const std::string& address, const std::function<void()>& show)
{
    // insert fails while a box for this address is open. For example, several guests from one
    // machine with another version get one box until it is closed.
    if (!boxOpenFor_.insert(address).second)
        return; // one box from one address at a time
    // If the session is destroyed while the box is shown, the pointer is null and the set is not
    // touched.
    QPointer<LanLobbySession> alive(this);
    // Erases the address when show returns or throws.
    struct Closed {
        QPointer<LanLobbySession>& lobby;
        const std::string& address;
        ~Closed()
        {
            if (lobby)
                lobby->boxOpenFor_.erase(address);
        }
    } closed{alive, address};
    show();
}

void LanLobbySession::judgeAsHost(Connection& c)
{
    // Copied before any box is shown, since the connection can be released while the box is open.
    const std::string guestAddress = c.peerAddress;
    handshake::Verdict verdict{};
    try {
        // Reads the nine characters after "Here version ", positions 14 to 22.
        verdict = handshake::Compare(c.text.Text(), handshake::AnswerNumberAt,
                                     handshake::AnswerNumberAt + handshake::NumberLength - 1, OwnVersion);
    } catch (const platform::ConvertError& e) {
        const std::string text = e.what();
        boxFrom(guestAddress, [&] { platform::dialogs().errorBox(text); });
        return;
    }
    switch (verdict) {
    case handshake::Verdict::PeerNewer:
        boxFrom(guestAddress, [] { errorBox(LangText("MPClientNewVersion") + "\r" + LangText("MPPleaseUpdate")); });
        break;
    case handshake::Verdict::PeerOlder:
        boxFrom(guestAddress, [] { errorBox(LangText("MPClientOldVersion")); });
        break;
    case handshake::Verdict::Equal:
        startAsHost(guestAddress);
        break;
    }
}

void LanLobbySession::judgeAsGuest(Connection& c)
{
    // The busy answer ends the search at once; no version is read.
    if (c.text.IsBusy()) {
        c.close();
        errorBox(LangText("MPAlreadyInGame"));
        // Only the current client moves to closing_; a connection that is no longer client_ is
        // just closed.
        if (client_.get() == &c)
            closeClient();
        Screen.SearchEnabled = true;
        changed();
        return;
    }
    // The answer goes out before the host's number is read.
    if (c.socket && c.socket->Connected()) {
        const std::string answer = handshake::AnswerText(OwnVersion);
        c.socket->Write(answer.data(), int64_t(answer.size()));
        c.socket->Flush();
    }
    // Reads positions 32 to 40, the nine characters after the greeting's literal.
    switch (handshake::Compare(c.text.Text(), handshake::GreetingNumberAt,
                               handshake::GreetingNumberAt + handshake::NumberLength - 1, OwnVersion)) {
    case handshake::Verdict::PeerNewer:
        errorBox(LangText("MPHostNewVersion") + "\r" + LangText("MPPleaseUpdate"));
        break;
    case handshake::Verdict::PeerOlder:
        errorBox(LangText("MPHostOldVersion"));
        break;
    case handshake::Verdict::Equal:
        startAsGuest();
        break;
    }
}

void LanLobbySession::clientError(Connection& c, net::SocketFault error)
{
    if (c.closed)
        return;
    // Read before judge, because a verdict can close the connection and release the witness.
    const bool orderly = error == net::SocketFault::RemoteClosed && !c.witness.sawReset();
    if (!c.judged && judgedAtTheClose(c.text))
        judge(c);
    if (c.closed)
        return; // the verdict has dealt with the connection
    const bool hadVerdict = c.judged;
    c.judged = true;
    // The inactive socket stays until the next Search.
    c.close();
    // A host that closes the lobby connection in order is not reported.
    if (orderly)
        return;
    // After a verdict its one box has been shown: Search only.
    if (!hadVerdict) {
        std::string text;
        switch (error) {
        case net::SocketFault::Refused: text = LangText("ENoConnHost"); break;     // 10061
        case net::SocketFault::TimedOut: text = LangText("ENoAnswerHost"); break;  // 10060
        case net::SocketFault::HostNotFound: text = LangText("EInvalidIP"); break; // 11004
        default: text = LangText("EUnknown"); break;                               // a reset: 10054
        }
        errorBox(text);
    }
    Screen.SearchEnabled = true;
    changed();
}

void LanLobbySession::startAsHost(const std::string& guestAddress)
{
    closeServer();
    hideForMatch();
    NetworkMatch* match = OpenMatchWindow();
    match->Level = MultiplayerLevel;
    // When the match port cannot be opened, the error shows and the hidden
    // window ends by its start time-out.
    match->HostFor(guestAddress);
    ShowMatchWindow();
}

void LanLobbySession::startAsGuest()
{
    hideForMatch();
    // Kept to tell later whether client_ is still the connection this call began with.
    Connection* lobbyClient = client_.get();
    if (lobbyClient)
        lobbyClient->close();
    NetworkMatch* const opened = OpenMatchWindow();
    auto link = std::make_unique<LineConnection>();
    link->Host = searchedHost_;
    link->Port = Endpoint.Port;
    QPointer<LanLobbySession> alive(this);
    // Gives the host time to open its match port; the session can be destroyed during the wait,
    // hence the check.
    platform::Delay(2000);
    if (!alive)
        return;
    // A failed connect shows its error here; the hidden window ends by its
    // start time-out.
    link->Connect(15000);
    if (!alive)
        return;
    // The start time-out may have ended the window meanwhile: leave it alone.
    NetworkMatch* match = OpenedMatch();
    // Only the window opened here adopts the link, and only while it exists and is not ending.
    if (match != opened || !match || match->Ending())
        return;
    match->Adopt(std::move(link));
    ShowMatchWindow();
    // A Search during the waits may have replaced client_; that newer client is left alone.
    if (client_.get() == lobbyClient)
        closeClient();
}
