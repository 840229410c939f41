// The high-score window's upload against a fake game server on loopback,
// on the virtual clock: the line it sends, the answers it shows, the update
// offer, failed connects, and servers that misbehave.
#include "highscore/HighscoreForm.h"

#include "common/game/Session.h"
#include "common/files/SettingsFile.h"
#include "platform/core/AppLifetime.h"
#include "platform/core/Text1252.h"
#include "quilmar/Quilmar.h"
#include "tests/highscore/HighscoreFixtures.h"
#include "tests/support/DeadPorts.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/Support.h"

#include <QElapsedTimer>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using platform::BoxAnswer;
using platform::BoxButtons;
using platform::BoxKind;
using support::BoxRecord;

// Distribution folder from the build, with a trailing slash because paths are made by appending to
// it, as in kDist + "Updater". The destructor reloads the config from here.
const std::string kDist = std::string(BRIMFALL_DIST_DIR) + "/";
const std::string kUploadPrompt = "Upload this table to the online high scores?";
const std::string kUploadMsg = "See all online high scores on our website.";
// Text of the plain box shown when an upload ends with END and no HSADDED line came before it. Its
// line breaks are carriage returns, as in every expected box text.
const std::string kNobody = "None of your entries made it into the online tables.\r"
                            "Entries that are already there are not added twice.\r\r"
                            "Keep playing and try again!\r\r" + kUploadMsg;
// One text is shared by a refused connect, an unknown host, any other connect failure, and a
// closed port reached by hand.
const std::string kNoConnection = "Cannot connect to the game server.";

// The fake server's first line. Tests add an offset to the number: one above the installed version
// brings the update offer, and one below it is accepted like an equal one.
std::string greeting(int32_t version)
{
    return "Current version is " + std::to_string(version);
}

// Ten rows, as the upload line always carries. The second name holds a non-ASCII byte that the
// line sends unchanged.
const std::vector<HighscoreEntry> kTable = {
    {"Anna", 900}, {"J\xF6rg", 800}, {"Cleo", 700}, {"Dana", 600}, {"Emil", 500},
    {"Finn", 400}, {"Gina", 300},    {"Hugo", 200}, {"Ines", 100}, {"<nobody>", 0},
};
// Worked out by hand in UploadLinesTest.cpp.
const std::string kTableLine = "HIGHSCORE A Anna;900;J\xF6rg;800;Cleo;700;Dana;600;Emil;500;Finn;400;"
                               "Gina;300;Hugo;200;Ines;100;<nobody>;0;Ab2z";

// Each test gets its own temporary user folder, a loopback server, a bare widget as main window
// and a fresh form. The server answers only a "HIGHSCORE " line, with whatever `answers` holds
// when that line arrives, so a test can set it after construction.
struct UploadFromWindow : ::testing::Test {
    std::string folder = support::tempFolder();
    // Key used both to register the table and to encode every record that highscoreRecords writes.
    int32_t key = config().TableKey;
    // Clients are numbered in connect order; received(n) lists the lines that client n sent.
    support::FakeGameServer server;
    // Handed to the form as MainWindow; tests check that it is enabled again once the high-score
    // window is closed.
    QWidget mainWindow;
    std::unique_ptr<THighscore> form;
    // Every ShowNews text, in arrival order, including empty ones.
    std::vector<std::string> news;
    // What the server answers to a "HIGHSCORE " line, all at once.
    std::vector<std::string> answers;

    // The form is made last, after the settings file is written and the config points at the fake
    // server.
    UploadFromWindow()
    {
        RegisterTableKey(key);
        // The English language makes the form's texts match the English strings expected below.
        session() = {kDist, folder, "English"};
        WriteSettings(folder, DefaultSettings());
        useServer(server.address());
        // By default the greeting matches the installed version, so no update offer interrupts the
        // upload.
        server.greeting = greeting(GetVersionInt());
        // Answers are sent in one burst, with no END added. Any line that does not start with
        // "HIGHSCORE " gets no reply.
        server.onLine = [this](int client, const std::string& line) {
            if (line.starts_with("HIGHSCORE "))
                for (const std::string& answer : answers)
                    server.sendLine(client, answer);
        };
        newForm();
    }

    // The form and its upload go first; then the config is reloaded from the distribution, so that
    // the host written by useServer is replaced.
    ~UploadFromWindow() override
    {
        form.reset();
        LoadConfig(kDist);
    }

    void useServer(const std::string& address)
    {
        // The user folder's ini holds only the server host. Loading it makes later connects go to
        // this address, for example a RefusingPort.
        writeBytes(folder + "ini/Brimfall.ini", "[General]\nGameServerHost=" + address + "\n");
        LoadConfig(folder + "ini/");
    }

    void newForm()
    {
        // Replaces any earlier form, which unique_ptr destroys. A new form starts with a fresh
        // label and timer state.
        form = std::make_unique<THighscore>();
        form->MainWindow = &mainWindow;
        form->ShowNews = [this](const std::string& text) { news.push_back(text); };
    }

    // Type 1 reads ATypPath and type 2 reads BTypPath, as the cases below map them. A score of 0
    // only views the table; a non-zero score asks for a name first.
    void show(int type, int32_t score, int height = 1)
    {
        form->HighscoreType = type;
        form->NewScore = score;
        form->StartHeight = height;
        form->Show();
    }

    // Settings records are numbered from 1, hence the -1. All other records keep their defaults.
    void setAutoUpload(bool on)
    {
        SettingsRecords settings = DefaultSettings();
        settings[size_t(SettingsRecord::AutoUpload) - 1] = FlagText(on);
        WriteSettings(folder, settings);
    }

    // Scripts the Yes of the upload's confirmation; the boxes after it follow.
    support::ScriptedDialogs& confirmUpload() { return support::dialogs().answer(BoxAnswer::Yes); }

    // Confirms the upload and clicks the label.
    void uploadByHand()
    {
        // The Yes must be queued before the click, because scripted answers are consumed in the
        // order the boxes open.
        confirmUpload();
        form->Button2Click();
    }

    // Runs the program's clock, poll after poll, until done() holds; the
    // loopback traffic gets real moments between the steps.
    bool runUntil(const std::function<bool()>& done, int realMs = 3000)
    {
        // Measured in real time, while advance moves only the program's virtual clock.
        QElapsedTimer elapsed;
        elapsed.start();
        while (!done()) {
            if (elapsed.elapsed() > realMs)
                return false;
            // Each round gives the event loop a short real slice so loopback bytes arrive. If that
            // is not enough, the virtual clock moves 250 ms so the client timer polls again.
            support::clock().pumpUntil(done, 2);
            if (!done())
                support::clock().advance(250);
        }
        return true;
    }

    // False means the upload was still running after realMs of real time.
    bool uploadEnded(int realMs = 3000)
    {
        return runUntil([this] { return !form->Upload.Running(); }, realMs);
    }

    // Button2 is the upload label; it is disabled while an upload runs.
    bool buttonEnabled() const { return form->Button2->isEnabled(); }

    // The boxes after the upload's confirmation.
    std::vector<BoxRecord> boxesAfter(size_t first) const
    {
        // min keeps the start inside the list: if fewer boxes were recorded, the result is empty
        // rather than an invalid iterator.
        const auto& boxes = support::dialogs().boxes();
        return {boxes.begin() + long(std::min(first, boxes.size())), boxes.end()};
    }
};

// Only kind and text vary; expectBoxes checks the message type and the single Ok button for every
// box.
struct ExpectedBox {
    BoxKind kind;
    std::string text;
};

void expectBoxes(const std::vector<BoxRecord>& boxes, const std::vector<ExpectedBox>& expected,
                 const std::string& label)
{
    // ASSERT stops here on a count mismatch, so the loop never indexes past either list.
    ASSERT_EQ(boxes.size(), expected.size()) << label;
    for (size_t i = 0; i < boxes.size(); ++i) {
        EXPECT_EQ(boxes[i].type, BoxRecord::Message) << label;
        EXPECT_EQ(boxes[i].kind, expected[i].kind) << label;
        EXPECT_EQ(boxes[i].buttons, BoxButtons::Ok) << label;
        EXPECT_EQ(boxes[i].text, expected[i].text) << label;
    }
}

// Each case rebuilds the table file, the form and the dialog script, then checks the confirmation,
// the boxes that follow, the one line sent, any news, and the connection's close.
TEST_F(UploadFromWindow, ServerConversations)
{
    std::vector<HighscoreEntry> bTable = numberedEntries(50); // height 4: Player31 200 ... Player40 110
    // The check text is row 1 plus row 10 as a sum, then the length of row 3's name: 90 + 5 = 95,
    // and "Anna" adds 4, giving "954".
    std::vector<HighscoreEntry> example = {{"Kim Lee", 90}, {"Bo Ek", 80}, {"Anna", 70}, {"Sven", 60}, {"Ulla", 50},
                                           {"Per", 40},     {"Li", 30},    {"Mo", 20},    {"Ed", 10},    {"Al", 5}};
    const std::string added = " is now in place ";
    // Worked checks: default rows give 0 + 0 and "<nobody>" of length 8, so "08"; kind 4 gives 200
    // + 110 = 310 and "Player33" of length 8, so "3108". In the expected texts, nothing after a
    // '|' in an answer line ever appears. NOTCONNECTED replaces the results that came before it.
    const struct {
        const char* name;
        int type;
        int height;
        const std::vector<HighscoreEntry>* table; // null: no file, default rows
        int versionOffset;                        // of the greeting against the installed version
        std::vector<std::string> answers;
        std::string sent;
        std::vector<ExpectedBox> boxes;
        std::vector<std::string> news;
    } cases[] = {
        {"kind A, equal version, no HSADDED", 1, 1, &kTable, 0, {"END"}, kTableLine, {{BoxKind::Plain, kNobody}}, {}},
        {"older server", 1, 1, &kTable, -1, {"END"}, kTableLine, {{BoxKind::Plain, kNobody}}, {}},
        {"kind 4", 2, 4, &bTable, 0, {"END"},
         "HIGHSCORE 4 Player31;200;Player32;190;Player33;180;Player34;170;Player35;160;Player36;150;"
         "Player37;140;Player38;130;Player39;120;Player40;110;Ga2v",
         {{BoxKind::Plain, kNobody}}, {}},
        {"default rows", 1, 1, nullptr, 0, {"END"},
         "HIGHSCORE A <nobody>;0;<nobody>;0;<nobody>;0;<nobody>;0;<nobody>;0;<nobody>;0;<nobody>;0;"
         "<nobody>;0;<nobody>;0;<nobody>;0;JT",
         {{BoxKind::Plain, kNobody}}, {}},
        {"check 954", 1, 1, &example, 0, {"END"},
         "HIGHSCORE A Kim Lee;90;Bo Ek;80;Anna;70;Sven;60;Ulla;50;Per;40;Li;30;Mo;20;Ed;10;Al;5;AWy",
         {{BoxKind::Plain, kNobody}}, {}},
        {"three HSADDED in order", 1, 1, &kTable, 0,
         {"HSADDED;Anna;3;900", "HSADDED;Cleo;7;700", "HSADDED;Ines;10;100", "END"}, kTableLine,
         {{BoxKind::Information, "Anna" + added + "3 of the online table with 900 points.\r"
                                 "Cleo" + added + "7 of the online table with 700 points.\r"
                                 "Ines" + added + "10 of the online table with 100 points.\r\r" + kUploadMsg}},
         {}},
        {"HSADDED with two ;", 1, 1, &kTable, 0, {"HSADDED;Anna;3", "END"}, kTableLine,
         {{BoxKind::Information, "Anna" + added + "3 of the online table with  points.\r\r" + kUploadMsg}}, {}},
        {"END with more is ignored", 1, 1, &kTable, 0,
         {"END ", "ENDE", "GAMES 1,2,3", "PLAYERONLINE 4", "end", "HSADDED;Emil;5;500|rest", "END"}, kTableLine,
         {{BoxKind::Information, "Emil" + added + "5 of the online table with 500 points.\r\r" + kUploadMsg}}, {}},
        {"four-character NEWS", 1, 1, &kTable, 0, {"NEWS", "NEWS Tonight|not this", "END"}, kTableLine,
         {{BoxKind::Plain, kNobody}}, {"", "Tonight"}},
        {"LOCKED", 1, 1, &kTable, 0, {"LOCKED", "END"}, kTableLine,
         {{BoxKind::Warning, "The server is closed for maintenance. Please try again later."}}, {}},
        {"NOTCONNECTED", 1, 1, &kTable, 0, {"HSADDED;Anna;3;900", "NOTCONNECTED", "END"}, kTableLine,
         {{BoxKind::Warning, "The server cannot reach its high-score tables right now. Please try again later."}},
         {}},
        {"a line that begins with |", 1, 1, &kTable, 0, {"|END", "END"}, kTableLine, {{BoxKind::Plain, kNobody}}, {}},
    };
    // Cases share one server. Its client index grows with every case, so each case reads its own
    // client.
    for (const auto& c : cases) {
        support::dialogs().reset();
        // Both files are removed so that no earlier case's table leaks in; the null-table case
        // then shows default rows.
        std::filesystem::remove(ATypPath(folder));
        std::filesystem::remove(BTypPath(folder));
        if (c.table)
            WriteRecords(c.type == 1 ? ATypPath(folder) : BTypPath(folder), highscoreRecords(key, *c.table));
        news.clear();
        answers = c.answers;
        server.greeting = greeting(GetVersionInt() + c.versionOffset);
        // The count before connecting is the index the coming client will get.
        const int client = server.clientCount();
        newForm();
        show(c.type, 0, c.height);
        // Yes for the confirmation, then one Ok for each expected box, all queued before the
        // click.
        confirmUpload();
        for (size_t i = 0; i < c.boxes.size(); ++i)
            support::dialogs().answer(BoxAnswer::Ok);
        form->Button2Click();
        // Checked straight after the click, before any poll: the label is dead from the moment the
        // upload starts.
        EXPECT_FALSE(buttonEnabled()) << c.name;
        ASSERT_TRUE(uploadEnded()) << c.name;

        const auto& boxes = support::dialogs().boxes();
        ASSERT_FALSE(boxes.empty()) << c.name;
        // The confirmation always comes first, even in cases that show several boxes later.
        EXPECT_EQ(boxes[0].kind, BoxKind::Confirmation) << c.name;
        EXPECT_EQ(boxes[0].buttons, BoxButtons::YesNo) << c.name;
        EXPECT_EQ(boxes[0].text, kUploadPrompt) << c.name;
        expectBoxes(boxesAfter(1), c.boxes, c.name);
        // One line per connection: the table line and nothing else.
        EXPECT_EQ(server.received(client), std::vector<std::string>{c.sent}) << c.name;
        EXPECT_EQ(news, c.news) << c.name;
        EXPECT_TRUE(buttonEnabled()) << c.name;
        // The ended upload leaves no polling timer behind.
        EXPECT_FALSE(form->Upload.ClientTimer.enabled()) << c.name;
        // The client closes its side after END or after a refusal answer.
        EXPECT_TRUE(server.waitForClose(client)) << c.name;
        form->close();
    }
}

TEST_F(UploadFromWindow, NoAtTheConfirmationDoesNothing)
{
    WriteRecords(ATypPath(folder), highscoreRecords(key, kTable));
    show(1, 0);
    support::dialogs().answer(BoxAnswer::No);
    form->Button2Click();
    // A No opens no connection at all, checked for 100 ms.
    EXPECT_FALSE(server.waitForClients(1, 100));
    EXPECT_FALSE(form->Upload.Running());
    EXPECT_TRUE(buttonEnabled());
}

TEST_F(UploadFromWindow, ClickingTheLabelAsksFirstAndTheLabelIsDeadWhileAnUploadRuns)
{
    WriteRecords(ATypPath(folder), highscoreRecords(key, kTable));
    server.greeting.clear(); // holds the upload open
    show(1, 0);
    support::dialogs().answer(BoxAnswer::Yes);
    // A real click on the label goes through the same confirmation as Button2Click.
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    ASSERT_TRUE(server.waitForClients(1));
    EXPECT_FALSE(buttonEnabled());
    QTest::mouseClick(form->Button2, Qt::LeftButton); // no second box
    // Only the first confirmation was recorded: the second click opened no box.
    EXPECT_EQ(support::dialogs().boxes().size(), 1u);
}

TEST_F(UploadFromWindow, ReloadsTheTableFromItsFileBeforeItConnects)
{
    WriteRecords(ATypPath(folder), highscoreRecords(key, numberedEntries(10)));
    show(1, 0);
    // Another writer changed the file while the window showed.
    WriteRecords(ATypPath(folder), highscoreRecords(key, kTable));
    answers = {"END"};
    // Yes for the confirmation, Ok for the result box.
    confirmUpload().answer(BoxAnswer::Ok);
    form->Button2Click();
    // Read right after the click, before any poll, so the reload happens inside the click itself.
    EXPECT_EQ(form->findChild<QLabel*>("Spieler2")->text(), QString::fromLatin1("J\xF6rg"));
    ASSERT_TRUE(uploadEnded());
    EXPECT_EQ(server.received(0), std::vector<std::string>{kTableLine});
}

TEST_F(UploadFromWindow, TheLineTakesTheHeightShownWhenTheGreetingIsRead)
{
    WriteRecords(BTypPath(folder), highscoreRecords(key, numberedEntries(50)));
    show(2, 0, 1);
    answers = {"END"};
    confirmUpload().answer(BoxAnswer::Ok);
    form->Button2Click();
    form->UpDown1->step(+1); // before the first poll
    ASSERT_TRUE(uploadEnded());
    ASSERT_EQ(server.received(0).size(), 1u);
    EXPECT_THAT(server.received(0)[0], ::testing::StartsWith("HIGHSCORE 2 Player11;400;Player12;390;"));
}

TEST_F(UploadFromWindow, GoesOnWhileTheWindowIsHidden)
{
    WriteRecords(ATypPath(folder), highscoreRecords(key, kTable));
    show(1, 0);
    answers = {"HSADDED;Anna;1;900", "END"};
    confirmUpload().answer(BoxAnswer::Ok);
    form->Button2Click();
    form->Button1Click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(mainWindow.isEnabled());
    ASSERT_TRUE(uploadEnded());
    EXPECT_EQ(server.received(0), std::vector<std::string>{kTableLine});
    EXPECT_EQ(support::dialogs().boxes().back().kind, BoxKind::Information);
}

TEST_F(UploadFromWindow, VersionOffer)
{
    WriteRecords(ATypPath(folder), highscoreRecords(key, kTable));
    const std::string offer = "A new version of Brimfall is available. Uploads need the current version.\r"
                              "Update now?";
    for (bool accept : {false, true}) {
        support::dialogs().reset();
        support::shell().reset();
        // Clears the termination flag left by the accepting pass.
        platform::resetTerminated();
        const int client = server.clientCount();
        server.greeting = greeting(GetVersionInt() + 1);
        newForm();
        show(1, 0);
        uploadByHand();
        // The script order is: Yes to the confirmation, then the answer to the offer, then Ok to
        // the error box that only a declined offer opens.
        support::dialogs().answer(accept ? BoxAnswer::Yes : BoxAnswer::No);
        if (!accept)
            support::dialogs().answer(BoxAnswer::Ok);
        // Waits until every scripted answer is used, not until the upload ends.
        ASSERT_TRUE(runUntil([&] { return support::dialogs().pending() == 0; })) << accept;

        const auto boxes = boxesAfter(1);
        ASSERT_GE(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].kind, BoxKind::Confirmation);
        EXPECT_EQ(boxes[0].buttons, BoxButtons::YesNo);
        EXPECT_EQ(boxes[0].text, offer);
        EXPECT_TRUE(server.received(client).empty()) << accept;
        // The label stays disabled in both paths.
        EXPECT_FALSE(buttonEnabled()) << accept;
        EXPECT_FALSE(form->Upload.ClientTimer.enabled()) << accept;
        if (accept) {
            ASSERT_EQ(support::shell().calls.size(), 1u);
            EXPECT_EQ(support::shell().calls[0].kind, support::RecordingShell::Call::Program);
            // The updater is started from the distribution folder, with that folder as its working
            // folder.
            EXPECT_EQ(support::shell().calls[0].target, kDist + "Updater");
            EXPECT_EQ(support::shell().calls[0].workingFolder, kDist);
            EXPECT_TRUE(platform::applicationTerminated());
        } else {
            expectBoxes({boxes.begin() + 1, boxes.end()},
                        {{BoxKind::Error, "Your version of Brimfall is too old for the server."}}, "declined");
            EXPECT_TRUE(support::shell().calls.empty());
            EXPECT_FALSE(platform::applicationTerminated());
            EXPECT_FALSE(form->Upload.Running());
            EXPECT_TRUE(server.waitForClose(client));
            // Still disabled after the window is shown again.
            form->close();
            // Showing the window again does not bring the label back.
            show(1, 0);
            EXPECT_FALSE(buttonEnabled());
        }
        form->close();
    }
    // Leaves no termination flag for later tests.
    platform::resetTerminated();
}

TEST_F(UploadFromWindow, DeclinedUpdateLeavesTheLabelDeadUntilALaterAutomaticUploadEnds)
{
    setAutoUpload(true);
    server.greeting = greeting(GetVersionInt() + 1);
    show(1, 0);
    uploadByHand();
    // No to the offer, Ok to the error box.
    support::dialogs().answer(BoxAnswer::No).answer(BoxAnswer::Ok);
    ASSERT_TRUE(runUntil([&] { return support::dialogs().pending() == 0; }));
    form->close();
    EXPECT_FALSE(buttonEnabled());

    server.greeting = greeting(GetVersionInt());
    answers = {"END"};
    // "Anna" answers the name box; Ok answers the result box of the automatic upload.
    support::dialogs().type("Anna").answer(BoxAnswer::Ok);
    show(1, 50);
    ASSERT_TRUE(uploadEnded());
    EXPECT_TRUE(buttonEnabled());
}

TEST_F(UploadFromWindow, UnreachableServer)
{
    // A port that refuses connects; both passes use it.
    support::RefusingPort closed;
    useServer(closed.address());
    for (bool byHand : {true, false}) {
        support::dialogs().reset();
        std::filesystem::remove(ATypPath(folder));
        // The by-hand pass runs with automatic upload off, the automatic pass with it on.
        setAutoUpload(!byHand);
        newForm();
        if (byHand) {
            show(1, 0);
            confirmUpload().answer(BoxAnswer::Ok);
            form->Button2Click();
            // Checked straight after the click: the refused connect is reported within the click,
            // with no polling.
            expectBoxes(boxesAfter(1), {{BoxKind::Error, kNoConnection}}, "by hand");
        } else {
            support::dialogs().type("Anna");
            show(1, 50); // the automatic upload after the entry: not a word
            // Only the name box was recorded; the failed automatic upload shows nothing.
            EXPECT_EQ(support::dialogs().boxes().size(), 1u);
        }
        EXPECT_TRUE(buttonEnabled()) << byHand;
        EXPECT_FALSE(form->Upload.Running()) << byHand;
        EXPECT_FALSE(form->Upload.ClientTimer.enabled()) << byHand;
        // A failed upload leaves the window open.
        EXPECT_TRUE(form->isVisible()) << byHand;
        form->close();
    }
}

TEST_F(UploadFromWindow, FailedConnectsByHandAreNamedByTheirKind)
{
    const struct {
        const char* name;
        std::function<void(::HighscoreUpload&)> fail;
        std::string text;
    } cases[] = {
        {"time-out", [](::HighscoreUpload& u) { u.ClientError(platform::ConnectTimeout()); },
         "The game server does not answer."},
        {"refused", [](::HighscoreUpload& u) { u.ClientError(platform::SocketError(10061, "refused")); },
         kNoConnection},
        {"host not found", [](::HighscoreUpload& u) { u.ClientError(platform::SocketError(11001, "not found")); },
         kNoConnection},
        {"other connect failure", [](::HighscoreUpload& u) { u.ClientError(platform::ConnectFailed("no")); },
         kNoConnection},
        {"another network error", [](::HighscoreUpload& u) { u.ClientError(platform::ConnectionClosed()); },
         "An unknown network error occurred."},
    };
    show(1, 0);
    for (const auto& c : cases) {
        support::dialogs().reset();
        // Disabled first, so the check below proves that the error handler itself enables the
        // label.
        form->Button2->setEnabled(false);
        support::dialogs().answer(BoxAnswer::Ok);
        c.fail(form->Upload);
        expectBoxes(support::dialogs().boxes(), {{BoxKind::Error, c.text}}, c.name);
        EXPECT_TRUE(buttonEnabled()) << c.name;
    }
    // The automatic upload's end says nothing.
    support::dialogs().reset();
    form->Button2->setEnabled(false);
    // The automatic upload's error path enables the label too, but opens no box.
    form->Upload.ClientAutoError();
    EXPECT_TRUE(support::dialogs().boxes().empty());
    EXPECT_TRUE(buttonEnabled());
}

TEST_F(UploadFromWindow, AutomaticUploadFollowsASavedEntryOnly)
{
    WriteRecords(ATypPath(folder), highscoreRecords(key, kTable));
    answers = {"HSADDED;Zoe Quinn;1;950", "END"};
    const struct {
        const char* name;
        bool autoUpload;
        int32_t score;
        bool enters;
        bool uploads;
    } cases[] = {
        {"entry with the setting on", true, 950, true, true},
        {"entry with the setting off", false, 950, true, false},
        {"cancelled name", true, 950, false, false},
        {"viewing only", true, 0, false, false},
    };
    for (const auto& c : cases) {
        support::dialogs().reset();
        // Rewritten every case because a saved entry changes the file.
        WriteRecords(ATypPath(folder), highscoreRecords(key, kTable));
        setAutoUpload(c.autoUpload);
        const int clients = server.clientCount();
        newForm();
        // With a score of 0 no name box opens, so nothing is scripted for one.
        if (c.score != 0) {
            if (c.enters)
                support::dialogs().type("Zoe Quinn");
            else
                support::dialogs().cancel();
        }
        // Ok is queued only for the result box that an upload opens.
        if (c.uploads)
            support::dialogs().answer(BoxAnswer::Ok);
        show(1, c.score);
        EXPECT_TRUE(form->isVisible()) << c.name;
        ASSERT_TRUE(uploadEnded()) << c.name;
        if (c.uploads) {
            EXPECT_EQ(server.clientCount(), clients + 1) << c.name;
            ASSERT_EQ(server.received(clients).size(), 1u) << c.name;
            // The new 950-point row is saved above Anna before the line is built.
            EXPECT_THAT(server.received(clients)[0], ::testing::StartsWith("HIGHSCORE A Zoe Quinn;950;Anna;900;"));
            EXPECT_EQ(support::dialogs().boxes().back().text,
                      "Zoe Quinn is now in place 1 of the online table with 950 points.\r\r" + kUploadMsg);
        } else {
            // No new client for 50 ms means no upload started.
            EXPECT_FALSE(server.waitForClients(clients + 1, 50)) << c.name;
        }
        EXPECT_TRUE(buttonEnabled()) << c.name;
        form->close();
    }
}

// The faults of a misbehaving server: each ends in a window that still works.

TEST_F(UploadFromWindow, ServerThatClosesBeforeEndEndsTheUploadWithOneBox)
{
    WriteRecords(ATypPath(folder), highscoreRecords(key, kTable));
    // Every line gets one HSADDED and then a close, never an END.
    server.onLine = [this](int client, const std::string&) {
        server.sendLine(client, "HSADDED;Anna;1;900");
        server.close(client);
    };
    show(1, 0);
    confirmUpload().expectError();
    form->Button2Click();
    ASSERT_TRUE(uploadEnded());
    // The close produces exactly one error box, and no results box for the HSADDED.
    EXPECT_EQ(support::dialogs().errors(), std::vector<std::string>{"Connection Closed Gracefully."});
    EXPECT_TRUE(buttonEnabled());
    EXPECT_FALSE(form->Upload.ClientTimer.enabled());
    // Five more virtual seconds add no late box from a timer.
    support::clock().advance(5000);
    EXPECT_EQ(support::dialogs().boxes().size(), 2u);

    // The next upload goes through.
    server.onLine = [this](int client, const std::string&) { server.sendLine(client, "END"); };
    confirmUpload().answer(BoxAnswer::Ok);
    form->Button2Click();
    ASSERT_TRUE(uploadEnded());
    // The next upload shows kNobody: the HSADDED from the closed run is not carried over.
    EXPECT_EQ(support::dialogs().boxes().back().text, kNobody);
}

TEST_F(UploadFromWindow, ServerThatNeverAnswersHoldsOnlyTheUploadLabel)
{
    WriteRecords(ATypPath(folder), highscoreRecords(key, kTable));
    // With no greeting, the connection stays silent and the upload waits for it.
    server.greeting.clear();
    setAutoUpload(true);
    show(1, 0);
    uploadByHand();
    ASSERT_TRUE(server.waitForClients(1));
    // Twenty virtual seconds give no box and no end: the upload keeps polling.
    support::clock().advance(20000);
    EXPECT_EQ(support::dialogs().boxes().size(), 1u);
    EXPECT_TRUE(form->Upload.Running());
    EXPECT_TRUE(form->Upload.ClientTimer.enabled());
    EXPECT_FALSE(buttonEnabled());

    // The rest of the window works.
    support::dialogs().answer(BoxAnswer::Yes);
    // Yes confirms the reset; row 1 then shows the default name.
    form->Button3Click();
    EXPECT_EQ(form->findChild<QLabel*>("Spieler1")->text(), "<nobody>");
    form->Button1Click();
    EXPECT_TRUE(mainWindow.isEnabled());

    // A later automatic upload closes the silent connection first.
    server.greeting = greeting(GetVersionInt());
    answers = {"END"};
    // "Anna" answers the name box of the score-10 entry; Ok answers the result box.
    support::dialogs().type("Anna").answer(BoxAnswer::Ok);
    show(1, 10);
    EXPECT_TRUE(server.waitForClose(0));
    ASSERT_TRUE(uploadEnded());
    // Exactly two clients: the silent one and the new one, which sent the only line.
    EXPECT_EQ(server.clientCount(), 2);
    EXPECT_TRUE(server.received(0).empty());
    EXPECT_EQ(server.received(1).size(), 1u);
    EXPECT_TRUE(buttonEnabled());
}

TEST_F(UploadFromWindow, LineOverTheLimitEndsTheUploadWithOneBox)
{
    WriteRecords(ATypPath(folder), highscoreRecords(key, kTable));
    server.onLine = [this](int client, const std::string&) {
        // With "NEWS " the line has 16385 characters, one more than the 16384-character line in
        // the reply-class test.
        server.sendLine(client, "NEWS " + std::string(16380, 'x'));
    };
    show(1, 0);
    confirmUpload().expectError();
    form->Button2Click();
    ASSERT_TRUE(uploadEnded());
    EXPECT_EQ(support::dialogs().errors().size(), 1u);
    // The news text is never passed on, and the error ends the upload.
    EXPECT_TRUE(news.empty());
    EXPECT_TRUE(buttonEnabled());
    support::clock().advance(5000);
    EXPECT_EQ(support::dialogs().boxes().size(), 2u);
}

TEST_F(UploadFromWindow, GreetingWithoutANumberIsReportedAndSendsNothing)
{
    WriteRecords(ATypPath(folder), highscoreRecords(key, kTable));
    // The number part is not an integer, so reading the greeting fails before the table line is
    // built.
    server.greeting = "Current version is 1x3";
    show(1, 0);
    confirmUpload().expectError();
    form->Button2Click();
    ASSERT_TRUE(runUntil([] { return support::dialogs().pending() == 0; }));
    EXPECT_THAT(support::dialogs().errors().at(0), ::testing::HasSubstr("'1x3' is not a valid integer value"));
    support::clock().advance(5000);
    // Nothing was sent, and five virtual seconds add no box beyond the confirmation and the error.
    EXPECT_TRUE(server.received(0).empty());
    EXPECT_EQ(support::dialogs().boxes().size(), 2u);
}

TEST_F(UploadFromWindow, FloodOfAnswersKeepsTenResults)
{
    WriteRecords(ATypPath(folder), highscoreRecords(key, kTable));
    // Thirty results arrive before END.
    for (int n = 1; n <= 30; ++n)
        answers.push_back("HSADDED;P" + std::to_string(n) + ";" + std::to_string(n) + ";1");
    answers.push_back("END");
    show(1, 0);
    confirmUpload().answer(BoxAnswer::Ok);
    form->Button2Click();
    // More real time, for the longer burst.
    ASSERT_TRUE(uploadEnded(5000));
    const std::string text = support::dialogs().boxes().back().text;
    EXPECT_THAT(text, ::testing::StartsWith("P1 is now in place 1 "));
    EXPECT_THAT(text, ::testing::HasSubstr("P10 is now"));
    // The message keeps the first ten results, P1 to P10, and drops the rest.
    EXPECT_THAT(text, ::testing::Not(::testing::HasSubstr("P11 is now")));
}

TEST_F(UploadFromWindow, DamagedTableAtTheReloadLeavesTheLabelUsable)
{
    WriteRecords(ATypPath(folder), highscoreRecords(key, kTable));
    show(1, 0);
    auto damaged = highscoreRecords(key, kTable);
    // One record becomes an encoded non-number, so the reload at the click fails while converting
    // it.
    damaged[2] = Kodieren("12x", key);
    WriteRecords(ATypPath(folder), damaged);
    confirmUpload().expectError();
    QTest::mouseClick(form->Button2, Qt::LeftButton);
    EXPECT_THAT(support::dialogs().errors().at(0), ::testing::HasSubstr("'12x' is not a valid integer value"));
    EXPECT_TRUE(buttonEnabled());
    EXPECT_FALSE(form->Upload.Running());
    // The failure happens before any connect and leaves the label usable.
    EXPECT_FALSE(server.waitForClients(1, 50));
}

TEST_F(UploadFromWindow, Screenshots)
{
    WriteRecords(ATypPath(folder), highscoreRecords(key, kTable));
    // With no handler the server stays silent, and the test sends the answers by hand.
    server.onLine = {};
    show(1, 0);
    support::screenshot(*form, "highscore-upload-idle");
    uploadByHand();
    support::screenshot(*form, "highscore-upload-running");
    // Waits until the table line has arrived so that the answers come after it.
    ASSERT_TRUE(runUntil([&] { return !server.received(0).empty(); }));
    // Ok for the result box that the answers below open.
    support::dialogs().answer(BoxAnswer::Ok);
    server.sendLine(0, "HSADDED;Anna;2;900");
    server.sendLine(0, "END");
    ASSERT_TRUE(uploadEnded());
    support::screenshot(*form, "highscore-upload-done");
    EXPECT_TRUE(buttonEnabled());
}

} // namespace
