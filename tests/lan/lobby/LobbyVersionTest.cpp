// The lobby's version rule where it is applied, on the host and on the
// guest: each side reads nine digits of the other's number, and only an
// equal number starts the match. The versions are chosen so that a span
// one digit shorter or longer would give another verdict.
#include "tests/lan/lobby/LobbyFixture.h"

namespace {

using platform::BoxAnswer;

// A lobby host made by hand: it greets with the text it is given and keeps
// what the guest answers; the match connection that may follow is taken
// and left alone.
struct RawLobbyHost {
    QTcpServer server;
    QPointer<QTcpSocket> guest;
    std::string heard;

    RawLobbyHost(uint16_t port, const std::string& greeting)
    {
        server.listen(QHostAddress::LocalHost, port);
        QObject::connect(&server, &QTcpServer::newConnection, [this, greeting] {
            QTcpSocket* socket = server.nextPendingConnection();
            if (guest)
                return;
            guest = socket;
            socket->write(greeting.data(), qint64(greeting.size()));
        });
    }
    void listen(uint32_t virtualMs) { gather(guest, heard, virtualMs); }
};

enum class Side { Host, Guest };

struct VersionCase {
    const char* name;
    Side side;      // the side whose verdict is looked at; the other is played by hand
    int32_t own;    // that side's version
    std::string peer; // the other side's number as it sends it
    bool starts;
    std::string box; // "" when the match starts
};

void PrintTo(const VersionCase& c, std::ostream* os)
{
    *os << c.name;
}

class VersionSpan : public LobbyTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionSpan, ReadsNineDigitsAndStartsOnlyOnAnEqualNumber)
{
    const VersionCase& c = GetParam();
    LobbySide& side = makeSide(c.own);
    const std::string own = std::to_string(c.own);

    if (c.side == Side::Host) {
        side.host();
        RawPeer guest;
        ASSERT_TRUE(guest.connectLobby(endpoint.Port));
        const std::string greeting = "You are connected with version " + own;
        EXPECT_EQ(guest.hear(greeting.size()), greeting) << "the own number in full";
        if (!c.starts)
            support::dialogs().answer(BoxAnswer::Ok);
        guest.say("Here version " + c.peer);
        waitFor([&] { return side.match() != nullptr; }, 2000);
    } else {
        RawLobbyHost host(endpoint.Port, "You are connected with version " + c.peer);
        if (!c.starts)
            support::dialogs().answer(BoxAnswer::Ok);
        side.join();
        host.listen(2500);
        EXPECT_EQ(host.heard, "Here version " + own) << "the answer goes out before the check";
    }

    EXPECT_EQ(side.match() != nullptr, c.starts);
    EXPECT_EQ(support::dialogs().pending(), 0u);
    std::vector<std::string> boxes;
    for (const auto& box : support::dialogs().boxes())
        if (box.kind == platform::BoxKind::Error)
            boxes.push_back(box.text);
    EXPECT_EQ(boxes, c.starts ? std::vector<std::string>{} : std::vector<std::string>{c.box});
}

const char* const kGuestNewer =
    "A player with a newer version of Brimfall tried to join.\rPlease update Brimfall: go online and accept the update.";
const char* const kHostNewer =
    "The host plays a newer version of Brimfall.\rPlease update Brimfall: go online and accept the update.";

INSTANTIATE_TEST_SUITE_P(
    Lobby, VersionSpan,
    ::testing::Values(
        // Three digits read of "1000" would look equal.
        VersionCase{"HostOwn100GuestSends1000", Side::Host, 100, "1000", false, kGuestNewer},
        VersionCase{"GuestOwn100HostSends1000", Side::Guest, 100, "1000", false, kHostNewer},
        // Eight digits read would look older.
        VersionCase{"HostNineDigitsBothSides", Side::Host, 123456789, "123456789", true, ""},
        VersionCase{"GuestNineDigitsBothSides", Side::Guest, 123456789, "123456789", true, ""},
        // Ten digits sent: the first nine are read, and they are equal.
        VersionCase{"HostGuestSendsTenDigits", Side::Host, 123456789, "1234567890", true, ""},
        VersionCase{"GuestHostSendsTenDigits", Side::Guest, 123456789, "1234567890", true, ""}),
    [](const auto& row) { return std::string(row.param.name); });

} // namespace
