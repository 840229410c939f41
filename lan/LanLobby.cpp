#include "lan/LanLobby.h"
#include "common/look/FormLook.h"
#include "common/look/LabelButton.h"
#include "common/net/LineConnection.h"
#include "common/link/MainWindowLink.h"
#include "common/game/Session.h"
#include "common/files/StrictInt.h"
#include "lan/NetworkGame.h"
#include "platform/core/AppLifetime.h"
#include "platform/Application.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Errors.h"
#include "platform/core/Guard.h"
#include "platform/core/NetModule.h"
#include "platform/core/Text1252.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr QRgb Gray = 0x808080;

void errorBox(const std::string& text)
{
    platform::MessageBox(platform::BoxKind::Error, text, platform::BoxButtons::Ok);
}

// Enter in the address field searches, even while Search is disabled.
class EnterSearches : public QObject {
public:
    EnterSearches(QLineEdit* edit, std::function<void()> search) : QObject(edit), search_(std::move(search))
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        platform::guarded(search_);
        return true;
    }

private:
    std::function<void()> search_;
};

// Qt reports a connection that its peer reset as one that the peer closed,
// and closes its own handle on the socket at once. A second handle keeps
// the connection's state readable until we are done with it: a reset
// leaves it closed, an orderly close leaves it waiting for our own close.
class ResetWitness {
public:
    ResetWitness() = default;
    ResetWitness(const ResetWitness&) = delete;
    ResetWitness& operator=(const ResetWitness&) = delete;
    ~ResetWitness() { release(); }

    void watch(intptr_t descriptor)
    {
        release();
        if (descriptor >= 0)
            fd_ = ::dup(int(descriptor));
    }
    bool sawReset() const
    {
        tcp_info info{};
        socklen_t size = sizeof info;
        return fd_ >= 0 && ::getsockopt(fd_, IPPROTO_TCP, TCP_INFO, &info, &size) == 0 &&
               info.tcpi_state == TCP_CLOSE;
    }
    // Must come before our own close: the connection lasts while a handle does.
    void release()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

} // namespace

// One lobby connection: its socket, what arrived on it, the waits that
// complete its text, and whether it got its verdict.
struct LanLobby::Connection {
    Connection(net::SocketPtr s, handshake::TextBuffer t, bool isGuest)
        : socket(std::move(s)), text(std::move(t)), guest(isGuest)
    {
    }
    ~Connection() { close(); }
    // Nothing more is read, sent or waited for.
    void close()
    {
        closed = true;
        wait.setEnabled(false);
        silence.setEnabled(false);
        witness.release();
        socket.reset();
    }
    net::SocketPtr socket;
    std::string peerAddress; // kept: a closed socket forgets it
    handshake::TextBuffer text;
    const bool guest;
    // The quiet time after a digit, or the wait for the first digit.
    platform::Timer wait{handshake::QuietMs};
    // Host: a connection that stays silent is given up.
    platform::Timer silence{handshake::SilenceMs};
    ResetWitness witness; // guest
    bool judged = false;
    bool closed = false;
    int running = 0; // handlers of it that have not returned yet
};

LanLobby::LanLobby(QWidget& groupBox, MainWindowLink& mainWindow, std::vector<QWidget*> menuGroups)
    : groupBox_(groupBox), main_(mainWindow), menuGroups_(std::move(menuGroups))
{
    // The main window binds the buttons' clicks to its handlers.
    auto button = [&](const char* name, const char* image, QRect bounds) {
        return new LabelButton(&groupBox, name, image, bounds, 19);
    };
    Button7 = button("Button7", "Image13", {8, 16, 129, 41});
    Button8 = button("Button8", "Image14", {8, 64, 129, 41});
    Label7 = look::makeLabel(&groupBox, "Label7", {152, 16, 73, 33}, 16, look::White, Qt::AlignLeft | Qt::AlignVCenter);
    Edit1 = new QLineEdit(&groupBox);
    Edit1->setObjectName("Edit1");
    Edit1->setGeometry(224, 16, 121, 33);
    Edit1->setFont(platform::appFont(16));
    look::setColors(Edit1, look::White, Gray, true);
    new EnterSearches(Edit1, [this] { Button11Click(); });
    Button11 = button("Button11", "Image15", {224, 56, 121, 49});
    Label8 = look::makeLabel(&groupBox, "Label8", {152, 16, 193, 33}, 16, look::White, Qt::AlignLeft | Qt::AlignVCenter,
                             true);
    Label9 = look::makeLabel(&groupBox, "Label9", {152, 48, 193, 57}, 11);
    Label9->setWordWrap(true);
    for (QWidget* w : {static_cast<QWidget*>(Label7), static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Label8),
                       static_cast<QWidget*>(Label9)})
        w->hide();
    Button11->setShown(false);
}

LanLobby::~LanLobby()
{
    hostConnections_.clear();
    closing_.clear();
    client_.reset();
    // A match window that is still there goes with the main window.
    if (networkGame_)
        delete networkGame_.data();
}

void LanLobby::FormShowCaptions()
{
    Button7->setCaption(LangText("HostGame"));
    Button8->setCaption(LangText("JoinGame"));
    Button11->setCaption(LangText("Search"));
    Label7->setText(platform::toQString(LangText("HostsIP") + ":"));
    Label8->setText(platform::toQString(LangText("HostWaiting")));
    Label9->setText(platform::toQString(LangText("PortHint")));
}

TNetworkGame* LanLobby::NetworkGame() const
{
    return networkGame_.data();
}

bool LanLobby::Listening() const
{
    return server_ && server_->Listening();
}

size_t LanLobby::LiveConnections() const
{
    return hostConnections_.size() + closing_.size() + (client_ ? 1 : 0);
}

void LanLobby::hideLobbyControls()
{
    for (QWidget* w : {static_cast<QWidget*>(Label8), static_cast<QWidget*>(Label9), static_cast<QWidget*>(Label7),
                       static_cast<QWidget*>(Edit1)})
        w->hide();
    Button11->setEnabled(true);
    Button11->setShown(false);
}

void LanLobby::hideForMatch()
{
    for (QWidget* group : menuGroups_)
        group->hide();
    hideLobbyControls();
}

void LanLobby::closeServer()
{
    for (const auto& c : hostConnections_)
        c->close();
    scheduleSweep();
    server_.reset();
}

void LanLobby::closeClient()
{
    if (!client_)
        return;
    client_->close();
    closing_.push_back(std::move(client_));
    scheduleSweep();
}

void LanLobby::handle(Connection& c, const std::function<void()>& handler)
{
    ++c.running;
    platform::guarded(handler);
    --c.running;
    if (c.closed)
        scheduleSweep();
}

void LanLobby::release(Connection& c)
{
    c.close();
    scheduleSweep();
}

void LanLobby::scheduleSweep()
{
    if (sweepScheduled_)
        return;
    sweepScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            sweepScheduled_ = false;
            sweep();
        },
        Qt::QueuedConnection);
}

void LanLobby::sweep()
{
    const auto done = [](const std::unique_ptr<Connection>& c) { return c->closed && c->running == 0; };
    std::erase_if(hostConnections_, done);
    std::erase_if(closing_, done);
}

void LanLobby::Button1Click()
{
    hideLobbyControls();
    closeServer();
}

void LanLobby::LeaveForOnline()
{
    hideForMatch();
    closeClient();
    closeServer();
}

void LanLobby::Button7Click()
{
    closeClient();
    Button11->setEnabled(true);
    closeServer();
    MultiplayerLevel = 0;
    while (MultiplayerLevel < 1 || MultiplayerLevel > 9) {
        const std::string answer = platform::dialogs().inputBox("Level", LangText("MPSetLevel"), "1");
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
    Label7->hide();
    Edit1->hide();
    Button11->setShown(false);
    Label8->show();
    Label9->show();
    server_ = net::Network().CreateServer();
    server_->OnPending = [this] { platform::guarded([this] { acceptConnections(); }); };
    // An inactive listener stays, with the waiting labels.
    if (!server_->Listen(Endpoint.LoopbackOnly, Endpoint.Port))
        errorBox(LangText("EPortUse"));
}

void LanLobby::Button8Click()
{
    Label7->show();
    Edit1->show();
    Button11->setShown(true);
    closeServer();
    Label8->hide();
    Label9->hide();
    Edit1->setFocus();
}

void LanLobby::Button11Click()
{
    if (Edit1->text().isEmpty()) {
        errorBox(LangText("MPNoIP"));
        return;
    }
    closeClient();
    searchedHost_ = platform::from1252QString(Edit1->text());
    client_ = std::make_unique<Connection>(net::Network().CreateSocket(),
                                           handshake::TextBuffer(handshake::GreetingNumberAt, true), true);
    Connection* c = client_.get();
    net::StreamSocket& socket = *c->socket;
    c->wait.OnTimer = [this, c] { handle(*c, [this, c] { waitOver(*c); }); };
    socket.OnConnected = [c] { c->witness.watch(c->socket->Descriptor()); };
    socket.OnReadable = [this, c] { handle(*c, [this, c] { arrived(*c); }); };
    socket.OnError = [this, c](net::SocketFault error) { handle(*c, [this, c, error] { clientError(*c, error); }); };
    // The match connects to the same text later.
    socket.ConnectTo(platform::toQString(searchedHost_), Endpoint.Port);
    Button11->setEnabled(false);
}

void LanLobby::acceptConnections()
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

void LanLobby::arrived(Connection& c)
{
    if (c.closed || !c.socket)
        return;
    const QByteArray data = c.socket->ReadAll();
    if (c.silence.enabled()) {
        c.silence.setEnabled(false);
        c.silence.setEnabled(true);
    }
    if (c.judged)
        return; // one verdict per connection: the rest is not looked at
    c.text.Add(data.toStdString());
    progress(c);
}

void LanLobby::progress(Connection& c)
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
        if (!c.wait.enabled()) {
            c.wait.setInterval(handshake::FirstDigitMs);
            c.wait.setEnabled(true);
        }
        break;
    case handshake::Progress::Open:
        break;
    }
}

void LanLobby::waitOver(Connection& c)
{
    c.wait.setEnabled(false);
    if (!c.judged && !c.closed)
        judge(c);
}

namespace {
// What had come by the close is judged then, once the literal was there.
bool judgedAtTheClose(const handshake::TextBuffer& text)
{
    const handshake::Progress state = text.State();
    return state == handshake::Progress::NoDigit || state == handshake::Progress::Digits;
}
} // namespace

void LanLobby::closedByPeer(Connection& c)
{
    if (c.closed)
        return;
    if (!c.judged && judgedAtTheClose(c.text))
        judge(c);
    release(c);
}

void LanLobby::hostSocketError(Connection& c, net::SocketFault error)
{
    // A guest that goes away is no error: its close follows.
    if (c.closed || error == net::SocketFault::RemoteClosed)
        return;
    // Any other error shows once, and counts as that connection's verdict.
    if (!c.judged) {
        c.judged = true;
        const std::string text = c.socket ? platform::from1252QString(c.socket->ErrorText()) : std::string();
        boxFrom(c.peerAddress, [&] { platform::dialogs().errorBox(text); });
    }
    release(c);
}

void LanLobby::judge(Connection& c)
{
    c.judged = true;
    c.wait.setEnabled(false);
    if (c.guest)
        judgeAsGuest(c);
    else
        judgeAsHost(c);
}

void LanLobby::boxFrom(const std::string& address, const std::function<void()>& show)
{
    if (!boxOpenFor_.insert(address).second)
        return; // one box from one address at a time
    QPointer<LanLobby> alive(this);
    struct Closed {
        QPointer<LanLobby>& lobby;
        const std::string& address;
        ~Closed()
        {
            if (lobby)
                lobby->boxOpenFor_.erase(address);
        }
    } closed{alive, address};
    show();
}

void LanLobby::judgeAsHost(Connection& c)
{
    const std::string guestAddress = c.peerAddress;
    handshake::Verdict verdict{};
    try {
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

void LanLobby::judgeAsGuest(Connection& c)
{
    if (c.text.IsBusy()) {
        c.close();
        errorBox(LangText("MPAlreadyInGame"));
        if (client_.get() == &c)
            closeClient();
        Button11->setEnabled(true);
        return;
    }
    // The answer goes out before the host's number is read.
    if (c.socket && c.socket->Connected()) {
        const std::string answer = handshake::AnswerText(OwnVersion);
        c.socket->Write(answer.data(), int64_t(answer.size()));
        c.socket->Flush();
    }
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

void LanLobby::clientError(Connection& c, net::SocketFault error)
{
    if (c.closed)
        return;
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
        case net::SocketFault::Refused: text = LangText("ENoConnHost"); break;       // 10061
        case net::SocketFault::TimedOut: text = LangText("ENoAnswerHost"); break;    // 10060
        case net::SocketFault::HostNotFound: text = LangText("EInvalidIP"); break;   // 11004
        default: text = LangText("EUnknown"); break;                                        // a reset: 10054
        }
        errorBox(text);
    }
    Button11->setEnabled(true);
}

void LanLobby::startAsHost(const std::string& guestAddress)
{
    closeServer();
    hideForMatch();
    auto* window = new TNetworkGame(main_, Endpoint);
    networkGame_ = window;
    window->Match.Level = MultiplayerLevel;
    // When the match port cannot be opened, the error shows and the hidden
    // window ends by its start time-out.
    window->Match.HostFor(guestAddress);
    main_.MainWindow()->hide();
    window->show();
}

void LanLobby::startAsGuest()
{
    hideForMatch();
    Connection* lobbyClient = client_.get();
    if (lobbyClient)
        lobbyClient->close();
    QPointer<TNetworkGame> window = new TNetworkGame(main_, Endpoint);
    networkGame_ = window;
    auto link = std::make_unique<LineConnection>();
    link->Host = searchedHost_;
    link->Port = Endpoint.Port;
    QPointer<LanLobby> alive(this);
    platform::Delay(2000);
    if (!alive)
        return;
    // A failed connect shows its error here; the hidden window ends by its
    // start time-out.
    link->Connect(15000);
    if (!alive)
        return;
    // The start time-out may have ended the window meanwhile: leave it alone.
    if (!window || window->Match.Ending())
        return;
    window->Match.Adopt(std::move(link));
    main_.MainWindow()->hide();
    window->show();
    if (client_.get() == lobbyClient)
        closeClient();
}
