#include "lan/LanLobby.h"
#include "common/FormLook.h"
#include "common/LabelButton.h"
#include "common/LineConnection.h"
#include "common/MainWindowLink.h"
#include "common/Session.h"
#include "common/StrictInt.h"
#include "lan/NetworkGame.h"
#include "platform/AppLifetime.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/Guard.h"
#include "platform/Text1252.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTcpServer>
#include <QTcpSocket>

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

} // namespace

// One lobby connection: its socket, what arrived on it, the quiet time
// that completes a text, and whether it got its verdict.
struct LanLobby::Connection {
    Connection(QTcpSocket* s, std::vector<std::string> openings) : socket(s), text(std::move(openings)) {}
    ~Connection()
    {
        if (!socket)
            return;
        socket->disconnect();
        socket->close();
        socket->deleteLater();
    }
    QPointer<QTcpSocket> socket;
    std::string peerAddress; // kept: a closed socket forgets it
    handshake::TextBuffer text;
    platform::Timer quiet{handshake::QuietMs};
    bool judged = false;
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
    return server_ && server_->isListening();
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
    hostConnections_.clear();
    if (server_) {
        server_->close();
        server_->deleteLater();
        server_ = nullptr;
    }
}

void LanLobby::closeClient()
{
    client_.reset();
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
    server_ = new QTcpServer(this);
    connect(server_, &QTcpServer::newConnection, this, [this] { platform::guarded([this] { acceptConnections(); }); });
    // An inactive listener stays, with the waiting labels.
    if (!server_->listen(Endpoint.ListenAddress(), Endpoint.Port))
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
    auto* socket = new QTcpSocket(this);
    client_ = std::make_unique<Connection>(socket, std::vector<std::string>{handshake::Greeting, handshake::Busy});
    Connection* c = client_.get();
    c->quiet.OnTimer = platform::guard([this, c] { quietTimeOver(*c); });
    connect(socket, &QTcpSocket::readyRead, this, [this, c] { platform::guarded([this, c] { arrived(*c); }); });
    connect(socket, &QTcpSocket::errorOccurred, this,
            [this](QAbstractSocket::SocketError error) { platform::guarded([this, error] { clientError(error); }); });
    // The match connects to the same text later.
    socket->connectToHost(platform::toQString(searchedHost_), Endpoint.Port);
    Button11->setEnabled(false);
}

void LanLobby::acceptConnections()
{
    while (server_ && server_->hasPendingConnections()) {
        QTcpSocket* socket = server_->nextPendingConnection();
        auto connection = std::make_unique<Connection>(socket, std::vector<std::string>{handshake::Answer});
        Connection* c = connection.get();
        c->peerAddress = PlainAddress(socket->peerAddress());
        c->quiet.OnTimer = platform::guard([this, c] { quietTimeOver(*c); });
        connect(socket, &QTcpSocket::readyRead, this, [this, c] { platform::guarded([this, c] { arrived(*c); }); });
        connect(socket, &QTcpSocket::errorOccurred, this, [this, c](QAbstractSocket::SocketError error) {
            // A guest that goes away is no error; any other shows once,
            // and counts as that connection's verdict.
            if (error == QAbstractSocket::RemoteHostClosedError || c->judged || !c->socket)
                return;
            c->judged = true;
            const std::string text = platform::from1252QString(c->socket->errorString());
            platform::dialogs().errorBox(text);
        });
        // Connections that went away make room, so that they cannot pile up.
        std::erase_if(hostConnections_, [](const std::unique_ptr<Connection>& old) {
            return !old->socket || (old->judged && old->socket->state() == QAbstractSocket::UnconnectedState);
        });
        hostConnections_.push_back(std::move(connection));
        const std::string greeting = handshake::GreetingText(OwnVersion);
        socket->write(greeting.data(), qint64(greeting.size()));
    }
}

void LanLobby::arrived(Connection& c)
{
    if (!c.socket)
        return;
    const QByteArray data = c.socket->readAll();
    if (c.judged)
        return; // one verdict per connection: the rest is not looked at
    c.quiet.setEnabled(false);
    if (!c.text.Add(data.toStdString()))
        return judge(c);
    c.quiet.setEnabled(true);
}

void LanLobby::quietTimeOver(Connection& c)
{
    c.quiet.setEnabled(false);
    if (!c.judged && c.text.Ready())
        judge(c);
}

void LanLobby::judge(Connection& c)
{
    c.judged = true;
    c.quiet.setEnabled(false);
    // The judges may close this connection: they do not touch it afterwards.
    if (&c == client_.get())
        judgeAsGuest(c);
    else
        judgeAsHost(c);
}

void LanLobby::judgeAsHost(Connection& c)
{
    const std::string guestAddress = c.peerAddress;
    switch (handshake::Compare(c.text.Text(), 14, 22, OwnVersion)) {
    case handshake::Verdict::PeerNewer:
        errorBox(LangText("MPClientNewVersion") + "\r" + LangText("MPPleaseUpdate"));
        break;
    case handshake::Verdict::PeerOlder:
        errorBox(LangText("MPClientOldVersion"));
        break;
    case handshake::Verdict::Equal:
        startAsHost(guestAddress);
        break;
    }
}

void LanLobby::judgeAsGuest(Connection& c)
{
    const std::string text = c.text.Text();
    if (handshake::IsBusy(text)) {
        if (c.socket)
            c.socket->abort();
        errorBox(LangText("MPAlreadyInGame"));
        closeClient();
        Button11->setEnabled(true);
        return;
    }
    // The answer goes out before the host's number is read.
    if (c.socket) {
        const std::string answer = handshake::AnswerText(OwnVersion);
        c.socket->write(answer.data(), qint64(answer.size()));
        c.socket->flush();
    }
    switch (handshake::Compare(text, 32, 40, OwnVersion)) {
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

void LanLobby::clientError(QAbstractSocket::SocketError error)
{
    // A host that closes the lobby connection in order is not reported;
    // after its verdict the connection has nothing more to say.
    if (!client_ || client_->judged || error == QAbstractSocket::RemoteHostClosedError)
        return;
    client_->judged = true;
    client_->quiet.setEnabled(false);
    if (client_->socket)
        client_->socket->abort();
    std::string text;
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError: text = LangText("ENoConnHost"); break;  // 10061
    case QAbstractSocket::SocketTimeoutError: text = LangText("ENoAnswerHost"); break;   // 10060
    case QAbstractSocket::HostNotFoundError: text = LangText("EInvalidIP"); break;       // 11004
    default: text = LangText("EUnknown"); break;
    }
    errorBox(text);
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
    if (lobbyClient && lobbyClient->socket)
        lobbyClient->socket->abort();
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
