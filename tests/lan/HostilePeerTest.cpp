// A hostile peer against the host and against the guest: oversized,
// unterminated, flooding, out-of-order, out-of-range and repeated input.
// Every case ends with the program alive, at most one box, and the own
// well intact.
#include "tests/lan/LanFixture.h"

#include <QWidget>
#include <set>

namespace {

// Side chooses which program faces the hostile peer: the host behind a raw guest socket, or the
// guest behind a fake host.
enum class Side { Host, Guest };
// With Runs the match must survive the input; with OpponentGone it must end on the opponent-left
// screen and return to the menu.
enum class Outcome { Runs, OpponentGone };

// Of before, only the first text is used, and only on the guest side. check runs on the surviving
// window, and only for Runs.
struct HostileCase {
    const char* name;
    std::vector<std::string> before; // guest side: raw texts before the start line
    std::vector<std::string> raw;    // raw texts once the match runs
    Outcome outcome;
    std::function<void(TNetworkGame&)> check;
};

// Gives gtest the case name when it prints a parameter.
void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

// Joins count copies with ";" between them, so pairs(2, "3;19") gives "3;19;3;19".
std::string pairs(int count, const std::string& pair)
{
    std::string list;
    for (int i = 0; i < count; ++i)
        list += (i ? ";" : "") + pair;
    return list;
}

std::string repeated(const std::string& line, int times)
{
    std::string all;
    all.reserve(line.size() * size_t(times));
    for (int i = 0; i < times; ++i)
        all += line;
    return all;
}

// Counts top-level opponent-well windows that are not yet released. The static_cast runs only
// after the dynamic_cast has found the type, because && short-circuits, and each match adds 1
// through the bool.
int mirrors()
{
    int n = 0;
    for (QWidget* w : QApplication::topLevelWidgets())
        n += dynamic_cast<TOpponentsField*>(w) && !static_cast<TOpponentsField*>(w)->Released();
    return n;
}

// Against either side.
const HostileCase kCases[] = {
    {"OverlongLine", {}, {std::string(16385, 'x') + "\r\n"}, Outcome::OpponentGone, nullptr},
    {"LineWithoutLfHeldOpen", {}, {std::string(5000, 'x')}, Outcome::Runs, nullptr},
    {"TenThousandLines", {}, {repeated("HEIGHT 5\r\n", 10000)}, Outcome::Runs,
     [](TNetworkGame& w) { EXPECT_EQ(w.Match.Screen.GegnerHeight, 150); }},
    {"ASecondStartLine", {}, {"We are playing on level 9;0000\r\n"}, Outcome::Runs,
     [](TNetworkGame& w) {
         // A second start line changes neither the level nor the 2048-piece sequence the match
         // began with.
         EXPECT_NE(w.Match.Well.Level, 9);
         EXPECT_EQ(w.Match.Well.PieceSequence.size(), 2048u);
     }},
    {"NineOpponentLines", {}, {"LINES 9\r\n"}, Outcome::Runs,
     [](TNetworkGame& w) { EXPECT_GE(w.Match.Well.BlockCount(), 81); }},
    {"AHugeHeight", {}, {"HEIGHT 999999999\r\n"}, Outcome::Runs,
     [](TNetworkGame& w) { EXPECT_EQ(w.Match.Screen.GegnerHeight, 600); }},
    {"TwoThousandStones", {}, {"SEND FIELD\r\nFIELD STONES " + pairs(2000, "3;19") + "\r\n"}, Outcome::Runs,
     [](TNetworkGame& w) {
         // 2000 copies of the same pair must leave the mirror with no more than 600 cells.
         ASSERT_TRUE(w.OpponentsField());
         EXPECT_LE(w.OpponentsField()->Cells.BlockCount(), 600);
     }},
    {"StonesOutOfRange", {}, {"SEND FIELD\r\nFIELD STONES 12;3;4;99\r\nFIELD STONES 3;-999\r\n"}, Outcome::Runs,
     [](TNetworkGame& w) {
         // Pairs with a column or row outside the well add no cell at all.
         ASSERT_TRUE(w.OpponentsField());
         EXPECT_EQ(w.OpponentsField()->Cells.BlockCount(), 0);
     }},
    {"SendFieldTwice", {}, {"SEND FIELD\r\nSEND FIELD\r\n"}, Outcome::Runs,
     [](TNetworkGame&) { EXPECT_EQ(mirrors(), 1); }},
    {"InternalWords", {}, {"INIT\r\nDISCONNECTED\r\n"}, Outcome::Runs, nullptr},
};

// Against the guest only: the host takes no line before its start.
const HostileCase kGuestCases[] = {
    {"LinesBeforeTheStartLine", {"LOOSE\r\nQUIT\r\nLINES 3\r\nHEIGHT 1\r\nSEND FIELD\r\n"}, {},
     Outcome::Runs,
     [](TNetworkGame& w) {
         // Commands that arrive before the start line have no effect: the height stays 600, no
         // mirror window opens and the well holds at most 4 blocks.
         EXPECT_EQ(w.Match.Screen.GegnerHeight, 600);
         EXPECT_EQ(mirrors(), 0);
         EXPECT_LE(w.Match.Well.BlockCount(), 4);
     }},
};

// raw is the match connection used against the host, and fake is the host used against the guest.
// send writes to whichever one matches the side.
struct Hostile : OneSidedTest, ::testing::WithParamInterface<std::tuple<HostileCase, Side>> {
    QTcpSocket raw;                       // the host's raw guest
    support::FakeGameServer fake;         // the guest's fake host

    void send(Side side, const std::string& text)
    {
        if (side == Side::Host) {
            raw.write(text.data(), qint64(text.size()));
            raw.flush();
        } else {
            fake.sendRaw(1, QByteArray::fromStdString(text));
        }
    }

    // The well keeps its rules whatever came: no shared squares, nothing
    // outside the columns or the kept rows, no more cells than those rows hold.
    static void expectIntact(const MatchWell& well)
    {
        // Inserting each square into the set shows any shared square. Columns must lie in 0..9,
        // rows from one above the kept rows up to 19, and the well may hold at most 604 blocks.
        std::set<std::pair<int, int>> squares;
        for (const Cell& c : well.Cells) {
            EXPECT_TRUE(squares.insert({c.Left, c.Top}).second) << "two cells share a square";
            EXPECT_GE(well.ColumnOf(c), 0);
            EXPECT_LT(well.ColumnOf(c), 10);
            EXPECT_GE(well.RowOf(c), -MatchWell::RowsKeptAbove - 1);
            EXPECT_LT(well.RowOf(c), 20);
        }
        EXPECT_LE(well.BlockCount(), 604);
    }
};

TEST_P(Hostile, LeavesTheProgramAliveWithAtMostOneBoxAndTheWellIntact)
{
    const auto& [c, side] = GetParam();
    // These settings differ from kMatchSettings only in the sixth record.
    writeSettings({"0", "1", "1", "0", "1", "0", "1", "English"});
    TMainForm& form = makeForm();
    RawPeer peer;
    if (side == Side::Host) {
        // The raw peer passes the lobby handshake without joining the match, and the test's own
        // socket then becomes the match connection on the same port.
        hostWithRawGuest(form, peer, false);
        raw.connectToHost(QHostAddress::LocalHost, endpoint.Port);
        ASSERT_TRUE(waitFor([&] { return running(form); }, 3000));
    } else {
        // The first before text is sent in one piece together with the start line, so the guest
        // receives it before its match begins.
        const std::string before = c.before.empty() ? std::string() : c.before.front();
        guestWithFakeHost(form, fake, [this, before] { fake.sendRaw(1, QByteArray::fromStdString(before + startLine() + "\r\n")); });
        ASSERT_TRUE(waitFor([&] { return running(form); }, 5000));
    }
    TNetworkGame* window = match(form);
    // The QPointer turns null if the window is destroyed while the hostile input is being handled.
    QPointer<TNetworkGame> alive(window);
    EndWatch end(window, std::string("lan-hostile-") + c.name);
    // Box counts are taken relative to this baseline, so boxes from setup do not count.
    const size_t boxesBefore = support::dialogs().boxes().size();
    for (const std::string& text : c.raw)
        send(side, text);
    // For Runs the condition only comes true if the window is gone, so the wait spends its full 3
    // s letting the input be processed.
    waitFor([&] { return !alive || (c.outcome == Outcome::OpponentGone && alive->Match.Ending()); }, 3000);

    EXPECT_FALSE(platform::applicationTerminated());
    EXPECT_LE(support::dialogs().boxes().size(), boxesBefore + 1);
    if (c.outcome == Outcome::Runs) {
        ASSERT_TRUE(alive);
        EXPECT_TRUE(alive->Match.Started());
        EXPECT_FALSE(alive->Match.Ending());
        // Reads the pending count from whichever connection this side has: the client on the
        // guest, the server on the host.
        const size_t pending = alive->Match.Client()   ? alive->Match.Client()->Pending()
                               : alive->Match.Server() ? alive->Match.Server()->Pending()
                                                       : 0;
        EXPECT_LE(pending, LineConnection::MaxPending);
        expectIntact(alive->Match.Well);
        if (c.check)
            c.check(*alive);
    } else {
        // The ending has to return to the menu, and the screen EndWatch captured must show the
        // opponent-left text.
        ASSERT_TRUE(waitFor([&] { return backInMenu(form); }, 6000));
        EXPECT_EQ(end.screen.StatusText, "Your opponent has left the match.");
    }
    EXPECT_TRUE(support::dialogs().errors().empty());
}

// The name joins the case and the side, for example "OverlongLineAgainstTheHost".
std::string caseName(const ::testing::TestParamInfo<std::tuple<HostileCase, Side>>& info)
{
    return std::string(std::get<0>(info.param).name) +
           (std::get<1>(info.param) == Side::Host ? "AgainstTheHost" : "AgainstTheGuest");
}

// Each of the 10 shared cases runs against both sides, which gives 20 tests.
INSTANTIATE_TEST_SUITE_P(EitherSide, Hostile,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::Values(Side::Host, Side::Guest)),
                         caseName);
INSTANTIATE_TEST_SUITE_P(GuestSide, Hostile,
                         ::testing::Combine(::testing::ValuesIn(kGuestCases), ::testing::Values(Side::Guest)),
                         caseName);

// The host already in a match must answer a third connection with the 23-character busy line.
TEST_F(OneSidedTest, AThirdConnectionDuringTheMatchReachesNothing)
{
    TMainForm& host = makeForm();
    RawPeer peer;
    auto link = hostWithRawGuest(host, peer);
    QTcpSocket third;
    third.connectToHost(QHostAddress::LocalHost, endpoint.Port);
    std::string heard;
    ASSERT_TRUE(support::clock().pumpUntil([&] {
        heard += third.readAll().toStdString();
        return heard.size() >= 23;
    }));
    EXPECT_EQ(heard, "I am already in game!\r\n");
    // LOOSE and QUIT from the third connection must not end the host's running match.
    third.write("LOOSE\r\nQUIT\r\n");
    third.flush();
    // A condition that is never true simply pumps events for one second.
    waitFor([] { return false; }, 1000);
    EXPECT_TRUE(running(host));
}

} // namespace
