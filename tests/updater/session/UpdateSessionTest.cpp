// The update session without a window, against the fake servers: the order
// that keeps users safe. At every change of what the window would show,
// nothing is installed and nothing started before the signature over the
// whole release held; while files download, are checked or installed, the
// close is refused; and each way an update ends starts the right program
// (or none).
#include "platform/core/AppLifetime.h"
#include "tests/support/DeadPorts.h"
#include "tests/updater/UpdateServers.h"
#include "updater/session/UpdateSession.h"

namespace updater_test {
namespace {

using platform::BoxAnswer;

// The files a release can list. At the end of each installing case, the installed "Brimfall" must
// hold kGame's content byte for byte.
const ListedFile kGame{"Brimfall", "the game, version 1.0.1"};
const ListedFile kBang{"Sounds/Big!Bang.wav", "RIFF a new bang"};
const ListedFile kNewUpdater{"Updater_new", "the next updater"};
const ListedFile kSetup{"Setup", "#!/bin/sh\n"};

// The status texts are compared exactly with Screen.Status, so these must match the session's
// wording letter for letter.
const char* const kConnecting = "Connecting to server...";
const char* const kReceiving = "Recieving update information";
const char* const kChecking = "Checking the update...";
const char* const kCopying = "Copying new files...";
const char* const kComplete = "Update complete!";
const char* const kFailed = "Update failed.";
const char* const kNotSigned = "The downloaded update does not match its signature: it was not made by the makers of "
                               "Brimfall, or it was changed on its way. Nothing was installed.";

// The status shown while one listed file downloads, e.g. "Downloading Brimfall...".
std::string downloading(const ListedFile& file)
{
    return "Downloading " + file.name + "...";
}

// part sets only the files, so every other field keeps the Release default.
Release part(std::vector<ListedFile> files)
{
    Release r;
    r.files = std::move(files);
    return r;
}

// Passing "" as modeLine serves a list with no mode line, which the NoModeLineIsFull row expects
// to act as FULL.
Release full(std::vector<ListedFile> files, const char* modeLine = "FULL")
{
    Release r;
    r.modeLine = modeLine;
    r.files = std::move(files);
    return r;
}

// One way an update goes, and what must hold on the way and at its end.
struct SafetyCase {
    const char* name;
    // Null when no release is served, as in the rows whose session stops before any update list.
    std::function<Release()> release;
    // Runs before the session is made: the program folder, the servers.
    std::function<void(UpdateServers&)> prepare;
    // One OK answer is queued per expected message box before the session starts, so no box waits
    // on a user.
    std::vector<std::string> messages; // message boxes, each answered with OK
    std::vector<std::string> errors;   // default error boxes
    std::vector<std::string> statuses; // the status texts in order
    bool installs;                     // the program folder holds the release at the end
    // When false, the test calls Close itself once the final status shows.
    bool endsByItself;                 // otherwise the user closes the window at the end
    // Each entry gets the program folder put in front before it is compared with started().
    std::vector<std::string> started;  // programs started, from the program folder
};

// Lets the test report print the row's name instead of its fields.
void PrintTo(const SafetyCase& c, std::ostream* out)
{
    *out << c.name;
}

// Holds a refusing port for the whole test binary.
const support::RefusingPort& refusingPort()
{
    // A function-local static, so one port is made for the whole test binary and its address stays
    // the same across rows.
    static const support::RefusingPort port;
    return port;
}

void pointGameServerAt(UpdateServers& s, const std::string& address)
{
    // Replaces Brimfall.ini in the program folder, so the session connects to this address instead
    // of the fake game server.
    writeBytes(s.folder + "Brimfall.ini", "[General]\nGameServerHost=" + address + "\n");
}

// Makes only this one path answer 500, so the download fails at that file while the others are
// served normally.
void serveError(support::FakeHttpServer& server, const std::string& path)
{
    server.routes[path].status = 500;
    server.routes[path].reason = "Internal Server Error";
}

// In these rows, a successful full release stops at kChecking and ends by itself, starting only
// "Update/Setup". A refused full release starts nothing, while a full release whose download fails
// starts "Brimfall". A part release starts "Brimfall", or "Callomir" or "Nerovast" when its row's
// folder holds "Nerovast".
const SafetyCase kCases[] = {
    {"PartInstalledThenTheGame", [] { return part({kGame, kBang}); }, nullptr, {}, {},
     {kConnecting, kReceiving, downloading(kGame), downloading(kBang), kChecking, kCopying, kComplete},
     true, false, {"Brimfall"}},
    {"PartWithTheNewUpdaterThenCallomirBeforeNerovast", [] { return part({kNewUpdater, kGame}); },
     [](UpdateServers& s) { writeFile(s.folder + "Nerovast", "helper", 0755); }, {}, {},
     {kConnecting, kReceiving, downloading(kNewUpdater), downloading(kGame), kChecking, kCopying, kComplete},
     true, false, {"Callomir"}},
    {"PartThenNerovastInTheGamesPlace", [] { return part({kGame}); },
     [](UpdateServers& s) { writeFile(s.folder + "Nerovast", "helper", 0755); }, {}, {},
     {kConnecting, kReceiving, downloading(kGame), kChecking, kCopying, kComplete}, true, false, {"Nerovast"}},
    {"FullStartsOnlyItsInstaller", [] { return full({kSetup, kBang}); }, nullptr, {}, {},
     {kConnecting, kReceiving, downloading(kSetup), downloading(kBang), kChecking}, false, true,
     {"Update/Setup"}},
    {"NoModeLineIsFull", [] { return full({kSetup}, ""); }, nullptr, {}, {},
     {kConnecting, kReceiving, downloading(kSetup), kChecking}, false, true, {"Update/Setup"}},
    {"PartRefusedThenTheGameNotCallomir",
     [] {
         // The signature covers a different Brimfall content than the one served, so the check
         // fails after both downloads. Nothing is installed, and the game starts rather than
         // Callomir.
         Release r = part({kNewUpdater, kGame});
         r.signedFiles = std::vector<ListedFile>{kNewUpdater, {"Brimfall", "another game"}};
         return r;
     },
     nullptr, {kNotSigned}, {},
     {kConnecting, kReceiving, downloading(kNewUpdater), downloading(kGame), kChecking, kFailed}, false, false,
     {"Brimfall"}},
    {"PartWithoutSignatureThenTheGame",
     [] {
         // No signature is served, so fetching it gets 404.
         Release r = part({kGame});
         r.signature = false;
         return r;
     },
     nullptr,
     {"The update's signature could not be downloaded: The server answered 404 Not Found. Nothing was installed."},
     {}, {kConnecting, kReceiving, downloading(kGame), kChecking, kFailed}, false, false, {"Brimfall"}},
    {"FullRefusedStartsNothing",
     [] {
         // A refused FULL release ends the session by itself and starts neither the installer nor
         // the game.
         Release r = full({kSetup});
         r.signedFiles = std::vector<ListedFile>{{"Setup", "another installer"}};
         return r;
     },
     nullptr, {kNotSigned}, {}, {kConnecting, kReceiving, downloading(kSetup), kChecking, kFailed}, false, true,
     {}},
    {"FullSignedByAnotherKeyStartsNothing",
     [] {
         // The release is signed by a key other than keys().publicKey, the one the session is
         // given.
         Release r = full({kSetup});
         r.otherKey = true;
         return r;
     },
     nullptr, {kNotSigned}, {}, {kConnecting, kReceiving, downloading(kSetup), kChecking, kFailed}, false, true,
     {}},
    {"PartDownloadFailsThenTheGame", [] { return part({kNewUpdater, kGame}); },
     [](UpdateServers& s) { serveError(s.updates, "/Brimfall/Updates/Brimfall"); }, {},
     {"Downloading 'Brimfall' failed: The server answered 500 Internal Server Error."},
     {kConnecting, kReceiving, downloading(kNewUpdater), downloading(kGame), kFailed}, false, false, {"Brimfall"}},
    {"FullDownloadFailsThenTheGame", [] { return full({kSetup}); },
     [](UpdateServers& s) { serveError(s.updates, "/Brimfall/Updates/Setup"); }, {},
     {"Downloading 'Setup' failed: The server answered 500 Internal Server Error."},
     {kConnecting, kReceiving, downloading(kSetup), kFailed}, false, false, {"Brimfall"}},
    {"FullFileOverItsCapThenTheGame", [] { return full({kSetup}); },
     [](UpdateServers& s) {
         // One byte over the cap: 536870912 + 1 = 536870913, the number the expected error names.
         // The session refuses the file from its announced length alone.
         s.updates.routes["/Brimfall/Updates/Setup"].announcedLength = UpdateSession::MaxFileBytes + 1;
     },
     {}, {"Downloading 'Setup' failed: The server announces 536870913 bytes, more than the 512 MB allowed."},
     {kConnecting, kReceiving, downloading(kSetup), kFailed}, false, false, {"Brimfall"}},
    {"PartInstallFailsThenTheGameNotCallomir",
     [] { return part({kNewUpdater, {"Data/Levels/one.dat", "level one"}}); }, nullptr, {},
     {"Installing the update failed: "},
     {kConnecting, kReceiving, downloading(kNewUpdater), "Downloading Data/Levels/one.dat...", kChecking, kCopying,
      kFailed},
     false, false, {"Brimfall"}},
    {"UpToDateThenTheGame",
     [] {
         // Serving the installed version, the session stops after kConnecting with a message and
         // installs nothing.
         Release r = part({kGame});
         r.version = kInstalled;
         return r;
     },
     nullptr, {"Your version of Brimfall is already up to date."}, {}, {kConnecting}, false, true, {"Brimfall"}},
    {"LockedThenTheGame", nullptr, [](UpdateServers& s) { s.game.greeting = "LOCKED"; },
     {"The server does not allow new connections at the moment. Please try again later."}, {}, {kConnecting},
     false, true, {"Brimfall"}},
    {"NoConnectionThenTheGame", nullptr,
     [](UpdateServers& s) { pointGameServerAt(s, refusingPort().address()); },
     {"Brimfall Updater was not able to connect to the server!"}, {}, {kConnecting}, false, true, {"Brimfall"}},
    {"EmptyFullListThenTheGame", [] { return full({}); }, nullptr, {"The update lists no file to start."}, {},
     {kConnecting, kReceiving}, false, true, {"Brimfall"}},
};

// The fixture supplies the folder, the fake servers, keys, serve, runUntil and started; the
// parameter supplies the row.
class SafetyOrder : public UpdateServers, public ::testing::WithParamInterface<SafetyCase> {};

// The rows that must hold at every change of the screen, taken as it happens.
struct Step {
    std::string status;
    // Whether the program folder still equals its snapshot from before the session was made.
    bool folderAsBefore;
    // How many programs the shell had started when this status first showed.
    size_t startedSoFar;
};

TEST_P(SafetyOrder, HoldsAtEveryStep)
{
    const SafetyCase& c = GetParam();
    // Both the folder setup and the served release must be in place before the session is made.
    if (c.prepare)
        c.prepare(*this);
    if (c.release)
        serve(c.release());
    // Answers and expected errors are queued before the session runs, because its boxes come up
    // during runUntil.
    for (size_t i = 0; i < c.messages.size(); ++i)
        support::dialogs().answer(BoxAnswer::Ok);
    for (size_t i = 0; i < c.errors.size(); ++i)
        support::dialogs().expectError();
    // Taken after the setup, so the folder changes from prepare are not counted as an install.
    const auto before = snapshot(folder);

    UpdateSession session(folder, keys().publicKey);
    std::vector<Step> steps;
    // A step is recorded only when the status text changes, so repeated updates with the same text
    // add no row. Each step records the folder state and start count at that moment.
    session.OnChanged = [&] {
        const std::string& status = session.Screen.Status;
        if (steps.empty() || steps.back().status != status)
            steps.push_back({status, snapshot(folder) == before, support::shell().calls.size()});
        // While files download, are checked or installed, a close is refused
        // and starts nothing.
        if (status.starts_with("Downloading ") || status == kChecking || status == kCopying) {
            EXPECT_TRUE(session.Installing()) << status;
            EXPECT_FALSE(session.Close()) << status;
            EXPECT_FALSE(session.Ended()) << status;
        }
    };
    // FormCreate comes before ConnectToServer, matching the order the window would call them.
    session.FormCreate();
    session.ConnectToServer();
    // Waits for one of the three possible ends. The test stops here if none comes, because the
    // later checks assume one did.
    ASSERT_TRUE(runUntil([&] {
        return session.Ended() || session.Screen.Status == kComplete || session.Screen.Status == kFailed;
    })) << session.Screen.Status;
    // A last look at the end, whether or not the screen changed.
    steps.push_back({"(end)", snapshot(folder) == before, support::shell().calls.size()});

    std::vector<std::string> statuses;
    for (const Step& step : steps)
        statuses.push_back(step.status);
    // Drops the "(end)" step, so only texts the screen showed are compared.
    statuses.pop_back();
    EXPECT_EQ(statuses, c.statuses);
    // Nothing installed before the copy, which follows the check, and
    // nothing started while the session runs (a full installer starts as
    // the session ends).
    for (const Step& step : steps) {
        // From the copy on, the folder may change, so the checks below stop there. When no copy
        // happens, the loop runs through "(end)", and the folder must be untouched then too.
        if (step.status == kCopying)
            break;
        EXPECT_TRUE(step.folderAsBefore) << step.status;
        // "(end)" is left out of the start count, because a session that ended by itself may
        // already have started a program.
        if (step.status != "(end)") {
            EXPECT_EQ(step.startedSoFar, 0u) << step.status;
        }
    }
    // Whether the folder changed at all must match installs. In the failed-install row this means
    // the copied updater must not remain.
    EXPECT_EQ(snapshot(folder) != before, c.installs);
    if (c.installs) {
        EXPECT_EQ(readBytes(folder + "Brimfall"), kGame.content);
    }

    // A session that did not end by itself may start nothing until Close. Close must then succeed
    // and end the session.
    EXPECT_EQ(session.Ended(), c.endsByItself);
    EXPECT_FALSE(session.Installing());
    if (!session.Ended()) {
        EXPECT_TRUE(started().empty()) << "nothing starts before the close";
        EXPECT_TRUE(session.Close());
        EXPECT_TRUE(session.Ended());
    }
    // The application must have been told to quit at the end.
    EXPECT_TRUE(platform::applicationTerminated());
    std::vector<std::string> expected;
    for (const std::string& program : c.started)
        expected.push_back(folder + program);
    EXPECT_EQ(started(), expected);

    std::vector<std::string> messages, errors;
    // Error boxes and other boxes are split into two lists. Messages must match exactly, but only
    // the start of each error is compared, since its tail varies with the failure.
    for (const support::BoxRecord& box : support::dialogs().boxes())
        (box.type == support::BoxRecord::Error ? errors : messages).push_back(box.text);
    EXPECT_EQ(messages, c.messages);
    ASSERT_EQ(errors.size(), c.errors.size());
    for (size_t i = 0; i < errors.size(); ++i)
        EXPECT_TRUE(errors[i].starts_with(c.errors[i])) << errors[i];
}

// Each row's name becomes its test name.
INSTANTIATE_TEST_SUITE_P(Updater, SafetyOrder, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A second close after the end starts nothing more.
TEST_F(UpdateServers, TheCloseStepRunsOnce)
{
    serve(part({kGame}));
    UpdateSession session(folder, keys().publicKey);
    session.FormCreate();
    session.ConnectToServer();
    ASSERT_TRUE(runUntil([&] { return session.Screen.Status == kComplete; }));
    // On success, the OK button shows and the file progress reaches its maximum.
    EXPECT_TRUE(session.Screen.OkShown);
    EXPECT_EQ(session.Screen.FilesDone, session.Screen.FilesMaximum);
    EXPECT_TRUE(session.Close());
    // The second Close still returns true but starts nothing more: "Brimfall" appears once.
    EXPECT_TRUE(session.Close());
    EXPECT_EQ(started(), std::vector<std::string>{folder + "Brimfall"});
}

} // namespace
} // namespace updater_test
