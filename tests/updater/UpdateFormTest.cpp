// The update window against the fake servers: its start, the exchange with
// the game server, the changelog, what it starts when it closes, and the
// update cases that matter (each in a program folder of its own).
#include "common/net/LineConnection.h"
#include "platform/core/AppLifetime.h"
#include "platform/core/Errors.h"
#include "tests/support/DeadPorts.h"
#include "tests/updater/UpdaterFixture.h"

#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

namespace updater_test {
namespace {

using platform::BoxAnswer;
using platform::BoxKind;
using support::BoxRecord;

// Returns the text of the newest message box the fake dialogs recorded, or an empty string when
// none was shown, so a check on a window that showed no box compares against "" instead of reading
// back() of an empty vector.
std::string lastBox()
{
    const auto& boxes = support::dialogs().boxes();
    return boxes.empty() ? std::string() : boxes.back().text;
}

// One case of an update: the release, what is in the program folder
// beforehand, the boxes it answers, and what must hold afterwards.
struct UpdateCase {
    // Serves both as the printed parameter (through PrintTo) and as the test name suffix made at
    // INSTANTIATE_TEST_SUITE_P, so each row needs a distinct name made of letters and digits.
    const char* name;
    std::function<Release()> release;
    // May be null; the test body calls it only when set, before the release is served and before
    // the window exists, to seed the program folder.
    std::function<void(const std::string& folder)> prepare;
    // The test queues this many OK answers before the window starts, so the count must match the
    // boxes the case expects the window to show.
    int boxes; // message boxes answered with OK
    // Runs only after the window has ended or its status reads "Update complete!" or "Update
    // failed.", so it sees the final state.
    std::function<void(UpdaterFixture& f)> check;
};

// Lets gtest print a failing parameter by its name instead of dumping the struct's bytes.
void PrintTo(const UpdateCase& update, std::ostream* out)
{
    *out << update.name;
}

// Joins the fixture's fake servers and folder with one UpdateCase row per instantiated test.
class UpdateCases : public UpdaterFixture, public ::testing::WithParamInterface<UpdateCase> {};

// The game file most rows list; its content is what readBytes compares after an install.
const ListedFile kGame{"Brimfall", "the game, version 1.0.1"};

// The expected started() list when the close step launches the game: one entry, the game file
// right under the folder, which is joined without a separator and so must already end in one.
std::vector<std::string> gameStarted(const std::string& folder)
{
    return {folder + "Brimfall"};
}

// What the window shows at the end of an installed "PART" update.
void expectComplete(TUpdateForm& form, const std::string& folder)
{
    EXPECT_EQ(form.Label2->text().toStdString(), "Update complete!");
    EXPECT_TRUE(form.BitBtn1->isVisibleTo(&form));
    EXPECT_EQ(form.ProgressBar1->value(), form.ProgressBar1->maximum());
    // A finished PART install leaves no Update staging folder behind.
    EXPECT_FALSE(fs::exists(folder + "Update"));
    // The window stays open after a PART install; Ended would mean it had already closed.
    EXPECT_FALSE(form.Ended());
}

// Every row runs through EndAsTheyShould: prepare, serve, queue answers, start, wait for an end
// state, then check.
const UpdateCase kCases[] = {
    {"UpToDate",
     [] {
         Release r;
         // Serving the installed version itself, the window reports it is up to date in an
         // Information box, ends, starts the game and sends nothing to the game server.
         r.version = kInstalled;
         return r;
     },
     nullptr, 1,
     [](UpdaterFixture& f) {
         EXPECT_EQ(lastBox(), "Your version of Brimfall is already up to date.");
         EXPECT_EQ(support::dialogs().boxes().back().kind, BoxKind::Information);
         EXPECT_TRUE(f.form->Ended());
         EXPECT_EQ(f.started(), gameStarted(f.folder));
         EXPECT_TRUE(f.gameReceived().empty()) << "nothing is asked";
     }},
    {"SevenDigitGreetingIsReadWhole",
     [] {
         Release r;
         // A seven-digit version checks that the greeting's number is read whole: the GET carries
         // the installed version, while the signature path carries the server's 1000000.
         r.version = 1000000;
         r.files = {kGame};
         return r;
     },
     nullptr, 0,
     [](UpdaterFixture& f) {
         EXPECT_EQ(f.form->session().ServerVersion, 1000000);
         EXPECT_EQ(f.gameReceived(), (std::vector<std::string>{"GET Update " + std::to_string(kInstalled)}));
         EXPECT_EQ(f.requested().back(), "/Brimfall/Updates/release-1000000.sig");
         EXPECT_EQ(readBytes(f.folder + "Brimfall"), kGame.content);
         expectComplete(*f.form, f.folder);
     }},
    {"BlankAndFolderInAName",
     [] {
         Release r;
         // The '!' stays in the download URL but becomes a blank in the installed name; the Sounds
         // folder is created and the file gets mode 0644.
         r.files = {{"Sounds/Big!Bang.wav", "RIFF a big bang"}};
         return r;
     },
     nullptr, 0,
     [](UpdaterFixture& f) {
         EXPECT_EQ(f.requested().front(), "/Brimfall/Updates/Sounds/Big!Bang.wav");
         EXPECT_EQ(readBytes(f.folder + "Sounds/Big Bang.wav"), "RIFF a big bang");
         EXPECT_EQ(modeOf(f.folder + "Sounds/Big Bang.wav"), 0644u);
         expectComplete(*f.form, f.folder);
     }},
    {"SecondFolderLevelThatExists",
     [] {
         Release r;
         // With prepare creating Data/Levels first, installing into a folder that already exists
         // must still complete.
         r.files = {{"Data/Levels/one.dat", "level one"}};
         return r;
     },
     [](const std::string& folder) { fs::create_directories(folder + "Data/Levels"); }, 0,
     [](UpdaterFixture& f) {
         EXPECT_EQ(readBytes(f.folder + "Data/Levels/one.dat"), "level one");
         expectComplete(*f.form, f.folder);
     }},
    {"NewUpdaterMakesTheCloseStartCallomir",
     [] {
         Release r;
         // Listing Updater_new installs it with mode 0755, and pressing BitBtn1 afterwards starts
         // Callomir instead of the game.
         r.files = {{"Updater_new", "the next updater"}, kGame};
         return r;
     },
     nullptr, 0,
     [](UpdaterFixture& f) {
         EXPECT_EQ(readBytes(f.folder + "Updater_new"), "the next updater");
         EXPECT_EQ(modeOf(f.folder + "Updater_new"), 0755u) << "a new program can run";
         expectComplete(*f.form, f.folder);
         f.form->BitBtn1->click();
         EXPECT_EQ(f.started(), (std::vector<std::string>{f.folder + "Callomir"}));
     }},
    {"NerovastTakesTheGamesPlace",
     [] {
         Release r;
         // With a Nerovast file already in the folder, closing after a PART install starts
         // Nerovast rather than the game.
         r.files = {kGame};
         return r;
     },
     [](const std::string& folder) { writeFile(folder + "Nerovast", "helper", 0755); }, 0,
     [](UpdaterFixture& f) {
         expectComplete(*f.form, f.folder);
         f.form->close();
         EXPECT_EQ(f.started(), (std::vector<std::string>{f.folder + "Nerovast"}));
     }},
    {"CallomirBeforeNerovast",
     [] {
         Release r;
         // When both apply, an installed Updater_new outranks an existing Nerovast: closing starts
         // Callomir.
         r.files = {{"Updater_new", "the next updater"}};
         return r;
     },
     [](const std::string& folder) { writeFile(folder + "Nerovast", "helper", 0755); }, 0,
     [](UpdaterFixture& f) {
         f.form->close();
         EXPECT_EQ(f.started(), (std::vector<std::string>{f.folder + "Callomir"}));
     }},
    {"FullUpdateStartsOnlyItsFirstFile",
     [] {
         Release r;
         // FULL mode downloads into Update/, turning folder separators into "--" in the stored
         // name (Sounds/Big!Bang.wav is stored as Sounds--Big!Bang.wav). It runs only the first
         // listed file through the shell, with Update/ as its working folder, and copies nothing
         // into the program folder.
         r.modeLine = "FULL";
         r.files = {{"Setup", "#!/bin/sh\n"}, {"Sounds/Big!Bang.wav", "bang"}, {"readme.txt", "read me"}};
         return r;
     },
     nullptr, 0,
     [](UpdaterFixture& f) {
         const std::string update = f.folder + "Update/";
         // Four requests: one per listed file plus the one signature.
         EXPECT_EQ(f.requested().size(), 4u) << "three files and the signature";
         EXPECT_EQ(readBytes(update + "Sounds--Big!Bang.wav"), "bang");
         EXPECT_EQ(readBytes(update + "readme.txt"), "read me");
         // ASSERT rather than EXPECT, so calls[0] below is never read from an empty vector.
         ASSERT_EQ(support::shell().calls.size(), 1u) << "no close step";
         EXPECT_EQ(support::shell().calls[0].target, update + "Setup");
         EXPECT_EQ(support::shell().calls[0].workingFolder, update);
         // Only the owner-execute bit (0100) is required of the staged installer.
         EXPECT_EQ(modeOf(update + "Setup") & 0100, 0100u) << "the installer can run";
         EXPECT_TRUE(f.form->Ended());
         EXPECT_FALSE(fs::exists(f.folder + "readme.txt"));
     }},
    {"NoModeLineIsAFullUpdate",
     [] {
         Release r;
         // An empty mode line is treated as FULL, so the single file is started from Update/.
         r.modeLine = "";
         r.files = {{"Setup", "installer"}};
         return r;
     },
     nullptr, 0,
     [](UpdaterFixture& f) {
         EXPECT_EQ(f.started(), (std::vector<std::string>{f.folder + "Update/Setup"}));
         EXPECT_TRUE(f.form->Ended());
     }},
    {"GamesAndPlayerLinesAreNoNamesButOtherLinesAre",
     [] {
         Release r;
         // These two lines reach the list but are not taken as file names, while "NEWS hello", a
         // name holding a blank, is kept and installed.
         r.extraLines = {"GAMES 1,0,2,0,0,0,0,0,0", "PLAYERONLINE 7"};
         r.files = {{"NEWS hello", "a file all the same"}, kGame};
         return r;
     },
     nullptr, 0,
     [](UpdaterFixture& f) {
         EXPECT_EQ(f.form->session().UpdateFiles, (std::vector<std::string>{"NEWS hello", "Brimfall"}));
         EXPECT_EQ(readBytes(f.folder + "NEWS hello"), "a file all the same");
         expectComplete(*f.form, f.folder);
     }},
    {"NamesThatLeaveTheFolderAreDropped",
     [] {
         Release r;
         // A parent step, an absolute path, "." and a name ending in "/." are all dropped from
         // UpdateFiles, so only the game and then the signature are downloaded.
         r.files = {{"../outside", "x"}, {"/tmp/outside", "x"}, {"a/../../outside", "x"}, {".", "x"},
                    {"help/.", "x"}, kGame};
         return r;
     },
     nullptr, 0,
     [](UpdaterFixture& f) {
         EXPECT_EQ(f.form->session().UpdateFiles, (std::vector<std::string>{"Brimfall"}));
         EXPECT_EQ(f.requested(), (std::vector<std::string>{"/Brimfall/Updates/Brimfall",
                                                               "/Brimfall/Updates/release-" + std::to_string(kNewer) + ".sig"}));
         // Two parent_path() calls on a folder ending in a separator reach the folder's parent,
         // where "../outside" would have landed.
         EXPECT_FALSE(fs::exists(fs::path(f.folder).parent_path().parent_path() / "outside"));
         expectComplete(*f.form, f.folder);
     }},
    {"FullInstallerThatFailsItsCheckIsNotStarted",
     [] {
         Release r;
         r.modeLine = "FULL";
         // The served content differs from the signed content, so the check fails: an Error box
         // appears and nothing starts, not even the game.
         r.files = {{"Setup", "installer with a virus"}};
         r.signedFiles = std::vector<ListedFile>{{"Setup", "installer"}};
         return r;
     },
     nullptr, 1,
     [](UpdaterFixture& f) {
         EXPECT_EQ(support::dialogs().boxes().back().kind, BoxKind::Error);
         EXPECT_TRUE(f.started().empty()) << "neither the installer nor anything else";
         EXPECT_TRUE(f.form->Ended());
     }},
};

TEST_P(UpdateCases, EndAsTheyShould)
{
    const UpdateCase& c = GetParam();
    // Runs before serve and before the window is made, so the window sees the prepared folder from
    // its first step.
    if (c.prepare)
        c.prepare(folder);
    serve(c.release());
    // Answers are queued before start() because a box may appear while the window is still
    // starting.
    for (int i = 0; i < c.boxes; ++i)
        support::dialogs().answer(BoxAnswer::Ok);
    start();
    // Waits for any of the three end states; streaming status() shows where a timed-out case
    // stopped.
    ASSERT_TRUE(runUntil([&] {
        return form->Ended() || status() == "Update complete!" || status() == "Update failed.";
    })) << status();
    c.check(*this);
}

// Names each instantiated test after its row's name field instead of its index.
INSTANTIATE_TEST_SUITE_P(Updater, UpdateCases, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

// Three passes: no library at all, a library with only one of the two needed entry points, and a
// file that is not a library.
TEST_F(UpdaterFixture, WithoutItsVersionLibraryItStartsNothing)
{
    const std::string garbage = "not a library";
    for (int variant = 0; variant < 3; ++variant) {
        // Removes the file first so each pass starts without the previous pass's library.
        fs::remove(folder + "libquilmar.so");
        if (variant == 1)
            fs::copy_file(TEXT_ONLY_VERSION_LIBRARY, folder + "libquilmar.so");
        if (variant == 2)
            writeBytes(folder + "libquilmar.so", garbage);
        // The terminated flag and the recorded dialogs persist across passes, so both are reset
        // before each window is made.
        platform::resetTerminated();
        support::dialogs().reset();
        support::dialogs().answer(BoxAnswer::Ok);
        TUpdateForm window(folder, keys().publicKey);
        EXPECT_TRUE(window.Ended()) << variant;
        EXPECT_TRUE(platform::applicationTerminated());
        EXPECT_EQ(lastBox(), "Can't find version information.");
        EXPECT_EQ(support::dialogs().boxes().back().kind, BoxKind::Error);
        // Calling ConnectToServer and close after the failure must neither connect nor start
        // anything, as the next two checks show.
        window.ConnectToServer();
        window.close();
        EXPECT_EQ(game.clientCount(), 0) << variant;
        EXPECT_TRUE(started().empty()) << variant;
    }
}

TEST_F(UpdaterFixture, ShowsTheInstalledVersionAndConnectsOnce)
{
    // An empty greeting holds the window at "Connecting to server..." so the status checks and the
    // screenshot catch that state.
    game.greeting = "";
    start();
    EXPECT_EQ(form->CurVersion->text().toStdString(), INSTALLED_VERSION_TEXT);
    EXPECT_EQ(form->session().InstalledVersion, kInstalled);
    EXPECT_EQ(status(), "Connecting to server...");
    // Waits until the fake game server has seen the one connection.
    EXPECT_TRUE(game.waitForClients(1));
    support::screenshot(*form, "updater-connecting");
}

struct ConnectErrors : UpdaterFixture {
    // A port that refuses connections, giving the first case a real connect failure.
    support::RefusingPort refusing;
};

TEST_F(ConnectErrors, ShowTheirBoxThenStartTheGame)
{
    struct Case {
        // A set server is written as GameServerHost into the ini and reached through
        // ConnectToServer; an empty one hands the error straight to ClientError.
        std::string server;                          // a real connect to it, or:
        std::function<void(TUpdateForm&)> error;     // the error handed on as the connect would
        std::string text;
    } cases[] = {
        {refusing.address(), nullptr, "Brimfall Updater was not able to connect to the server!"},
        {"", [](TUpdateForm& w) { w.session().ClientError(platform::ConnectTimeout()); }, "The server does not answer!"},
        {"", [](TUpdateForm& w) { w.session().ClientError(platform::SocketError(11001, "Host not found.")); },
         "Brimfall Updater was not able to connect to the server!"},
        {"", [](TUpdateForm& w) { w.session().ClientError(platform::ConnectFailed("x")); },
         "Brimfall Updater was not able to connect to the server!"},
        {"", [](TUpdateForm& w) { w.session().ClientError(platform::ConnectionClosed()); }, "An unknown error raised!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " " + c.server);
        platform::resetTerminated();
        support::dialogs().reset();
        support::shell().reset();
        support::dialogs().answer(BoxAnswer::Ok);
        if (!c.server.empty())
            writeBytes(folder + "Brimfall.ini", "[General]\nGameServerHost=" + c.server + "\n");
        TUpdateForm window(folder, keys().publicKey);
        window.show();
        // The fake clock must not move past ConnectTimeoutMs, so each error reaches its box
        // without waiting out the timeout.
        const uint64_t before = support::clock().now();
        if (c.error)
            c.error(window);
        else
            window.ConnectToServer();
        EXPECT_LE(support::clock().now() - before, uint64_t(UpdateSession::ConnectTimeoutMs));
        EXPECT_EQ(lastBox(), c.text);
        EXPECT_TRUE(window.Ended());
        // Every connect error, whatever its box, ends with the game started.
        EXPECT_EQ(started(), gameStarted(folder));
    }
}

TEST_F(UpdaterFixture, LockedServerShowsItsBoxThenStartsTheGame)
{
    // A LOCKED greeting shows its box, ends the window and starts the game.
    game.greeting = "LOCKED";
    support::dialogs().answer(BoxAnswer::Ok);
    start();
    ASSERT_TRUE(runUntil([&] { return form->Ended(); }));
    EXPECT_EQ(lastBox(), "The server does not allow new connections at the moment. Please try again later.");
    EXPECT_EQ(started(), gameStarted(folder));
}

TEST_F(UpdaterFixture, AGreetingThatDoesNotConvertLeavesAWindowThatClosesNormally)
{
    // "10l" does not convert to an integer; the conversion error is collected through errors() and
    // the window stays open.
    game.greeting = "Current version is 10l";
    support::dialogs().expectError();
    start();
    ASSERT_TRUE(runUntil([] { return !support::dialogs().boxes().empty(); }));
    EXPECT_EQ(support::dialogs().errors(), (std::vector<std::string>{"'10l' is not a valid integer value"}));
    // Two more seconds of fake time show that nothing is sent later and the window waits for a
    // normal close.
    support::clock().advance(2000);
    EXPECT_TRUE(gameReceived().empty()) << "nothing is sent";
    EXPECT_FALSE(form->Ended());
    form->close();
    EXPECT_TRUE(form->Ended());
    EXPECT_EQ(started(), gameStarted(folder));
}

TEST_F(UpdaterFixture, AnEmptyListWithoutPartHasNothingToStart)
{
    // Both FULL and an empty mode line need a first file to start; with none listed, the box
    // appears and the close step still starts the game.
    for (const char* mode : {"FULL", ""}) {
        platform::resetTerminated();
        support::dialogs().reset();
        support::shell().reset();
        Release r;
        r.modeLine = mode;
        serve(r);
        support::dialogs().answer(BoxAnswer::Ok);
        start();
        ASSERT_TRUE(runUntil([&] { return form->Ended(); })) << mode;
        EXPECT_EQ(lastBox(), "The update lists no file to start.");
        EXPECT_EQ(started(), gameStarted(folder)) << "the close step";
    }
}

TEST_F(UpdaterFixture, AnEmptyPartListCompletesWithItsSignature)
{
    // A default Release gives an empty list; its signature alone completes the update without
    // leaving an Update folder.
    serve(Release{});
    start();
    ASSERT_TRUE(runUntil([&] { return finishedWith("Update complete!"); }));
    EXPECT_FALSE(fs::exists(folder + "Update"));
}

TEST_F(UpdaterFixture, LeftoversInTheUpdateFolderDoNotTurnAnInstalledUpdateIntoAFailure)
{
    // A file left in Update/ is not removed by the install and must not turn the success into a
    // failure.
    writeFile(folder + "Update/left-from-an-earlier-try", "old");
    Release release;
    release.files = {{"help/new.html", "the new page"}};
    serve(release);
    start();
    ASSERT_TRUE(runUntil([&] { return finishedWith("Update complete!"); }));
    EXPECT_EQ(readBytes(folder + "help/new.html"), "the new page");
    EXPECT_TRUE(fs::exists(folder + "Update/left-from-an-earlier-try")) << "the game's clean-up takes it";
}

TEST_F(UpdaterFixture, ShowsTheChangelogAsPlainText)
{
    // The body holds markup, an entity and a CRLF; the memo shows the markup and entity as they
    // are, with only CRLF turned into LF.
    web.routes["/changelog.php?version=" + std::to_string(kInstalled)].body = "<b>Faster</b> pieces\r\n&amp; new music";
    game.greeting = "Current version is " + std::to_string(kNewer);
    start();
    // The status is spelled as the window shows it; at this point the changelog is the only web
    // request made.
    ASSERT_TRUE(runUntil([&] { return status() == "Recieving update information"; }));
    EXPECT_EQ(form->Memo1->toPlainText().toStdString(), "<b>Faster</b> pieces\n&amp; new music");
    ASSERT_EQ(web.requests().size(), 1u);
    EXPECT_EQ(web.requests()[0].target, "/changelog.php?version=" + std::to_string(kInstalled));
    support::screenshot(*form, "updater-changelog");
}

TEST_F(UpdaterFixture, AChangelogThatFailsIsReportedAndTheUpdateGoesOn)
{
    struct Case {
        support::FakeHttpServer::Reply reply;
        std::string error;
    } cases[3];
    // Three failures: a 404, a server that stays silent, and a body announced at 2 << 20 = 2097152
    // bytes, above the 1 MB limit.
    cases[0].reply.status = 404, cases[0].reply.reason = "Not Found", cases[0].error = "The server answered 404 Not Found.";
    cases[1].reply.silent = true, cases[1].error = "Nothing came for 30 seconds.";
    cases[2].reply.generatedSize = 2 << 20, cases[2].error = "The server announces 2097152 bytes, more than the 1 MB allowed.";
    for (const Case& c : cases) {
        platform::resetTerminated();
        support::dialogs().reset();
        // Each pass starts with no Update folder and the old game file, so the previous pass's
        // install cannot make this one look done.
        fs::remove_all(folder + "Update");
        writeFile(folder + "Brimfall", "the game, as installed", 0755);
        web.routes["/changelog.php?version=" + std::to_string(kInstalled)] = c.reply;
        Release r;
        r.files = {kGame};
        serve(r);
        support::dialogs().expectError();
        start();
        // 120000 ms allows for the silent case, which must first wait out its 30 seconds.
        ASSERT_TRUE(runUntil([&] { return finishedWith("Update complete!"); }, 120000)) << c.error;
        EXPECT_EQ(support::dialogs().errors(), std::vector<std::string>{c.error});
        // After a failed changelog the memo keeps "Loading..." and the game is still installed.
        EXPECT_EQ(form->Memo1->toPlainText().toStdString(), "Loading...");
        EXPECT_EQ(readBytes(folder + "Brimfall"), kGame.content);
    }
}

TEST_F(UpdaterFixture, RefusesToCloseWhileItInstallsButNotBeforeOrAfter)
{
    Release r;
    // A 1 MiB file delayed by 5000 ms keeps Installing() true long enough for the 20 ms timer to
    // try closing.
    r.files = {{"big.dat", std::string(1 << 20, 'x')}, kGame};
    serve(r);
    updates.routes["/Brimfall/Updates/big.dat"].delayMs = 5000; // the download takes its time
    int refused = 0;
    platform::Timer closer(20);
    closer.OnTimer = [&] {
        if (form && form->Installing()) {
            form->close();
            // Counts only the tries that left the window visible and not ended; the bool adds as 0
            // or 1.
            refused += form->isVisible() && !form->Ended();
        }
    };
    closer.setEnabled(true);
    start();
    ASSERT_TRUE(runUntil([&] { return finishedWith("Update complete!"); }));
    closer.setEnabled(false);
    EXPECT_GT(refused, 0);
    // Nothing started by the end shows that the refused closes launched nothing.
    EXPECT_TRUE(started().empty()) << "the game did not start mid-install";
    form->close();
    EXPECT_TRUE(form->Ended());
    EXPECT_EQ(started(), gameStarted(folder));
}

TEST_F(UpdaterFixture, ClosingWhileTheListComesStartsTheGame)
{
    game.greeting = "Current version is " + std::to_string(kNewer);
    // The server answers with PART alone and never END, so the list is incomplete when the window
    // closes and no Update folder is made.
    game.onLine = [this](int client, const std::string&) { game.sendLine(client, "PART"); };
    start();
    ASSERT_TRUE(runUntil([&] { return form->session().UpdateMode == UpdateSession::PartMode; }));
    form->close();
    EXPECT_TRUE(form->Ended());
    EXPECT_EQ(started(), gameStarted(folder));
    EXPECT_FALSE(fs::exists(folder + "Update"));
}

TEST_F(UpdaterFixture, AServerThatClosesBeforeTheEndIsReportedOnce)
{
    game.greeting = "Current version is " + std::to_string(kNewer);
    // After one name the server closes before END, which gives a single "Connection Closed
    // Gracefully." error, still one after 5000 ms more, and no download.
    game.onLine = [this](int client, const std::string&) {
        game.sendLine(client, "PART");
        game.sendLine(client, "Brimfall");
        game.close(client);
    };
    support::dialogs().expectError();
    start();
    ASSERT_TRUE(runUntil([] { return !support::dialogs().boxes().empty(); }));
    support::clock().advance(5000);
    EXPECT_EQ(support::dialogs().errors(), std::vector<std::string>{"Connection Closed Gracefully."});
    EXPECT_EQ(form->session().UpdateFiles, std::vector<std::string>{"Brimfall"});
    EXPECT_TRUE(updates.requests().empty()) << "nothing without END";
    form->close();
    EXPECT_EQ(started(), gameStarted(folder));
}

// Lines a hostile or broken server may send.
TEST_F(UpdaterFixture, HostileLinesChangeNothing)
{
    struct Case {
        const char* name;
        std::vector<std::string> before; // sent right after the greeting is read
        std::vector<std::string> answer; // to "GET Update"
        std::function<void(TUpdateForm&)> check;
        // Error boxes the case expects; only OverlongLine expects one.
        int errors = 0;
    } cases[] = {
        {"ListBeforeTheGreeting", {}, {}, nullptr},
        {"RepeatedGreeting",
         {"Current version is 999", "Current version is " + std::to_string(kNewer)},
         {},
         [](TUpdateForm& w) { EXPECT_EQ(w.session().ServerVersion, kNewer); }},
        {"OverlongLine", {}, {std::string(LineConnection::MaxLine + 10, 'a')}, nullptr, 1},
        {"Silence", {}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::resetTerminated();
        support::dialogs().reset();
        std::string name = c.name;
        game.greeting = "";
        // The greeting is sent on connect; for ListBeforeTheGreeting a whole FULL list precedes it
        // and must be ignored.
        game.onConnect = [this, name](int client) {
            if (name == "ListBeforeTheGreeting")
                for (const char* l : {"FULL", "Setup", "END"})
                    game.sendLine(client, l);
            game.sendLine(client, "Current version is " + std::to_string(kNewer));
        };
        // Captured by value, so each handler holds its own copies of this case's lines.
        std::vector<std::string> before = c.before, answer = c.answer;
        game.onLine = [this, before, answer](int client, const std::string&) {
            for (const auto& l : before)
                game.sendLine(client, l);
            for (const auto& l : answer)
                game.sendLine(client, l);
        };
        for (int i = 0; i < c.errors; ++i)
            support::dialogs().expectError();
        // The server's received lines pile up across passes, so only their growth during this pass
        // is compared.
        const size_t linesBefore = game.allReceived().size();
        start();
        // A condition that never holds runs the whole 10 seconds, giving late lines time to
        // arrive.
        runUntil([] { return false; }, 10000);
        // Exactly one line reaches the server per pass: the GET Update.
        EXPECT_EQ(game.allReceived().size() - linesBefore, 1u) << "one GET Update";
        EXPECT_TRUE(form->session().UpdateFiles.empty());
        EXPECT_TRUE(updates.requests().empty());
        EXPECT_FALSE(form->Ended());
        if (c.check)
            c.check(*form);
        // Destroys the window before the next pass so a single window at a time is connected.
        form.reset();
    }
}

TEST_F(UpdaterFixture, AListLongerThanItsLimitIsRefusedWhole)
{
    Release r;
    // The <= gives kMaxListedFiles + 1 names, one over the limit.
    for (size_t i = 0; i <= kMaxListedFiles; ++i)
        r.files.push_back({"f" + std::to_string(i), "x"});
    serve(r);
    support::dialogs().answer(BoxAnswer::Ok);
    start();
    // The long timeout covers the time taken to send and read the whole oversized list.
    ASSERT_TRUE(runUntil([&] { return finishedWith("Update failed."); }, 400000));
    EXPECT_EQ(lastBox(), "The update lists more than 1024 files. Nothing was installed.");
    // Nothing is downloaded, not even the signature.
    EXPECT_TRUE(updates.requests().empty());
}

TEST_F(UpdaterFixture, Screenshots)
{
    // A large file whose server stalls halfway: the window downloads, then fails.
    game.greeting = "Current version is " + std::to_string(kNewer);
    game.onLine = [this](int client, const std::string&) {
        for (const char* l : {"VersionString: 1.0.1", "PART", "Music/Electro!Mood.mp3", "Brimfall", "END"})
            game.sendLine(client, l);
    };
    // 24 << 20 bytes with a stall after 9 << 20, so the download makes progress and then hits the
    // 30-second silence limit.
    updates.routes["/Brimfall/Updates/Music/Electro!Mood.mp3"].generatedSize = 24 << 20;
    updates.routes["/Brimfall/Updates/Music/Electro!Mood.mp3"].stallAfter = 9 << 20;
    bool shot = false;
    platform::Timer camera(100);
    camera.OnTimer = [&] {
        // Takes the screenshot once, on the first tick where ProgressBar2 is visible and past
        // zero.
        if (!shot && form && form->ProgressBar2->isVisible() && form->ProgressBar2->value() > 0) {
            shot = true;
            support::screenshot(*form, "updater-downloading");
        }
    };
    camera.setEnabled(true);
    support::dialogs().expectError();
    start();
    ASSERT_TRUE(runUntil([&] { return finishedWith("Update failed."); }, 120000));
    camera.setEnabled(false);
    EXPECT_TRUE(shot);
    EXPECT_EQ(support::dialogs().errors(),
              std::vector<std::string>{"Downloading 'Music/Electro!Mood.mp3' failed: Nothing came for 30 seconds."});
    support::screenshot(*form, "updater-failed");
    form.reset();
    fs::remove_all(folder + "Update"); // as the game's next start does

    // A second run on the same fixture, after the clean-up above, shows a completed PART update.
    Release r;
    r.files = {kGame};
    serve(r);
    start();
    ASSERT_TRUE(runUntil([&] { return finishedWith("Update complete!"); }));
    support::screenshot(*form, "updater-complete");
}

} // namespace
} // namespace updater_test
