// An installation cut short at any of its steps, by a real kill of the
// process that installs, leaves a program folder that the next start settles
// into all old or all new, with nothing of the installation's own left; a
// recovery cut short in its turn is settled by the next one; an installation
// that runs is never touched. Updater says at its start what it settled.
#include "platform/core/AppLifetime.h"
#include "tests/updater/UpdaterFixture.h"
#include "updater/installer/UpdateInstaller.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace updater_test {
namespace {

// The installation in a child process (tests/updater/InstallStepChild.cpp).
struct ChildRun {
    pid_t pid = -1;
    int status = 0;
    std::vector<std::string> steps; // the steps it finished, in order

    bool killed() const { return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }
    bool stopped() const { return WIFSTOPPED(status); }
    bool installed() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
    size_t count(const std::string& step) const { return size_t(std::count(steps.begin(), steps.end(), step)); }

    // Lets a stopped child go on to its end.
    void resume()
    {
        kill(pid, SIGCONT);
        waitpid(pid, &status, 0);
    }
};

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// Installs items into folder and stops after the given step (0: never) with
// "kill" or "stop".
ChildRun runInstallation(const std::string& folder, const std::vector<InstallItem>& items, size_t stopAfter,
                         const char* how)
{
    const std::string stepsFile = support::tempFolder() + "child-steps";
    std::vector<std::string> args = {INSTALL_STEP_CHILD, folder, std::to_string(stopAfter), how};
    for (const InstallItem& item : items)
        args.insert(args.end(), {item.stored, item.mapped, item.sha256});
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);

    ChildRun run;
    run.pid = fork();
    if (run.pid == 0) {
        const int out = open(stepsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(out, STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        execv(argv[0], argv.data());
        _exit(127);
    }
    waitpid(run.pid, &run.status, WUNTRACED);
    run.steps = linesOf(readBytes(stepsFile));
    return run;
}

InstallItem downloaded(const std::string& downloads, const std::string& mapped, const std::string& content)
{
    const std::string stored = downloads + StoredName(mapped);
    writeBytes(stored, content);
    release::Sha256 digest;
    digest.update(content.data(), content.size());
    return {stored, mapped, digest.hexDigest()};
}

// Names of the installation's own files (and its record) under folder.
std::vector<std::string> leftovers(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.path().filename().string().starts_with(".brimfall-"))
            found.push_back(fs::relative(entry.path(), folder).string());
    return found;
}

struct InstallCutShort : ::testing::Test {
    const std::string folder = support::tempFolder() + "program/";
    const std::string downloads = support::tempFolder() + "downloads/";
    std::vector<InstallItem> items;
    std::map<std::string, std::string> oldFolder;
    std::map<std::string, std::string> newFolder;
    size_t steps = 0;
    std::vector<std::string> wholeSteps;

    // Two files replaced, one new in a folder that the installation creates,
    // one new program.
    void SetUp() override
    {
        fs::create_directories(downloads);
        items = {downloaded(downloads, "Brimfall", "the game, version 1.0.1"),
                 downloaded(downloads, "lang/English.lng", "Start=Go\n"),
                 downloaded(downloads, "Sounds/Big Bang.wav", "RIFF a new bang"),
                 downloaded(downloads, "Updater_new", "the next updater")};
        prepareOld();
        oldFolder = snapshot(folder);
        ChildRun whole = runInstallation(folder, items, 0, "kill");
        ASSERT_TRUE(whole.installed());
        newFolder = snapshot(folder);
        steps = whole.steps.size();
        wholeSteps = whole.steps;
        ASSERT_EQ(readBytes(folder + "Sounds/Big Bang.wav"), "RIFF a new bang");
        ASSERT_TRUE(leftovers(folder).empty());
        ASSERT_GT(steps, items.size() * 3);
    }

    void prepareOld()
    {
        fs::remove_all(folder);
        fs::create_directories(folder + "lang");
        writeFile(folder + "Brimfall", "the game, as installed", 0755);
        writeFile(folder + "lang/English.lng", "Start=Start\n", 0644);
        writeFile(folder + "libtolvex.so", "the text library", 0644);
    }

    // A fresh old folder whose installation was killed after step k.
    ChildRun killedAfter(size_t k)
    {
        prepareOld();
        ChildRun run = runInstallation(folder, items, k, "kill");
        EXPECT_TRUE(run.killed()) << k;
        EXPECT_EQ(run.steps.size(), k);
        return run;
    }

    // The folder is new exactly when every file was renamed into place.
    void expectSettled(const ChildRun& cut)
    {
        const bool allPlaced = cut.count("file placed") == items.size();
        EXPECT_EQ(snapshot(folder), allPlaced ? newFolder : oldFolder) << (allPlaced ? "all new" : "all old");
        EXPECT_TRUE(leftovers(folder).empty());
    }
};

TEST_F(InstallCutShort, KilledAfterAnyStepTheNextStartLeavesAllOldOrAllNew)
{
    for (size_t k = 1; k <= steps; ++k) {
        const ChildRun cut = killedAfter(k);
        SCOPED_TRACE("killed after step " + std::to_string(k) + ", " + cut.steps.back());
        if (k < steps) {
            EXPECT_NE(snapshot(folder), oldFolder);
            EXPECT_NE(snapshot(folder), newFolder);
        }
        const RecoveryResult recovery = RecoverInstallation(folder);
        const Recovery expected = k == steps                                  ? Recovery::Nothing
                                  : cut.count("file placed") == items.size() ? Recovery::Finished
                                                                              : Recovery::RolledBack;
        EXPECT_EQ(recovery.outcome, expected);
        expectSettled(cut);
        EXPECT_EQ(RecoverInstallation(folder).outcome, Recovery::Nothing) << "settled once";
    }
}

TEST_F(InstallCutShort, ARecoveryCutShortIsSettledByTheNext)
{
    // An installation cut short where its recovery has most to do: every file
    // staged and kept but none placed; one placed; all but one; all.
    std::vector<size_t> cuts;
    size_t placed = 0;
    for (size_t k = 1; k <= steps; ++k) {
        const std::string& step = wholeSteps[k - 1];
        if (step == "placing noted")
            cuts.push_back(k - 1);
        if (step == "file placed" && (++placed == 1 || placed >= items.size() - 1))
            cuts.push_back(k);
    }
    ASSERT_EQ(cuts.size(), 4u);
    struct CutShort {};
    for (size_t k : cuts) {
        for (int j = 1;; ++j) {
            const ChildRun cut = killedAfter(k);
            SCOPED_TRACE("installation killed after step " + std::to_string(k) + ", recovery after step " +
                         std::to_string(j));
            int done = 0;
            bool stopped = false;
            try {
                RecoverInstallation(folder, [&](const char*) {
                    if (++done == j)
                        throw CutShort{};
                });
            } catch (const CutShort&) {
                stopped = true;
            }
            RecoverInstallation(folder);
            expectSettled(cut);
            if (!stopped)
                break;
        }
    }
}

TEST_F(InstallCutShort, ARunningInstallationIsLeftAlone)
{
    for (size_t k = 1; k < steps; ++k) {
        prepareOld();
        ChildRun live = runInstallation(folder, items, k, "stop");
        ASSERT_TRUE(live.stopped()) << k;
        const auto during = snapshot(folder);
        EXPECT_EQ(RecoverInstallation(folder).outcome, Recovery::Busy) << k;
        EXPECT_EQ(snapshot(folder), during) << k;

        UpdateInstaller second(folder);
        try {
            second.Install({items[0]});
            ADD_FAILURE() << "a second installation ran beside the first";
        } catch (const InstallError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "Another installation is running in the program folder. Nothing was changed.");
        }
        EXPECT_EQ(snapshot(folder), during) << k;

        live.resume();
        EXPECT_TRUE(live.installed()) << k;
        EXPECT_EQ(snapshot(folder), newFolder) << k;
    }
}

// Updater settles an installation cut short before it reads anything of the
// program folder, and says what it did; then it goes on as always.
TEST_F(UpdaterFixture, AnInstallationCutShortIsSettledAtStartAndSaidSo)
{
    const std::string downloads = support::tempFolder() + "downloads/";
    fs::create_directories(downloads);
    // The version library goes first: cut short after its rename, the
    // folder holds one that cannot be loaded until the recovery puts the old
    // one back.
    const std::vector<InstallItem> items = {downloaded(downloads, "libquilmar.so", "not a library"),
                                            downloaded(downloads, "Brimfall", "the game, version 1.0.1"),
                                            downloaded(downloads, "Sounds/Big Bang.wav", "RIFF a new bang")};
    const auto before = snapshot(folder);
    struct Case {
        const char* killedAfter; // the last step done: its first or its last rename
        size_t occurrence;
        std::string box;
        bool updated;
    } cases[] = {
        {"file placed", 1,
         "The last update was interrupted before all its files were in place. The files it had replaced were put back.",
         false},
        {"file placed", 3,
         "The last update was interrupted after all its files were in place. The files it left behind were removed.",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.box);
        ChildRun whole = runInstallation(folder, items, 0, "kill");
        ASSERT_TRUE(whole.installed());
        const auto after = snapshot(folder);
        size_t k = 0;
        for (size_t seen = 0; k < whole.steps.size() && seen < c.occurrence; ++k)
            seen += whole.steps[k] == c.killedAfter;

        fs::remove_all(folder + "Sounds");
        writeFile(folder + "Brimfall", "the game, as installed", 0755);
        fs::copy_file(std::string(BRIMFALL_DIST_DIR) + "/libquilmar.so", folder + "libquilmar.so",
                      fs::copy_options::overwrite_existing);
        ASSERT_EQ(snapshot(folder), before);
        ASSERT_TRUE(runInstallation(folder, items, k, "kill").killed());

        platform::resetTerminated();
        support::dialogs().reset();
        support::dialogs().answer(platform::BoxAnswer::Ok);
        if (c.updated)
            support::dialogs().answer(platform::BoxAnswer::Ok);
        game.greeting = "";
        start();
        EXPECT_EQ(snapshot(folder), c.updated ? after : before);
        EXPECT_TRUE(leftovers(folder).empty());
        ASSERT_EQ(support::dialogs().boxes().size(), c.updated ? 2u : 1u);
        EXPECT_EQ(support::dialogs().boxes()[0].text, c.box);
        EXPECT_EQ(support::dialogs().boxes()[0].kind, platform::BoxKind::Information);
        // The version is read after the recovery, from the library now in place
        // (the new one is none).
        if (c.updated)
            EXPECT_EQ(support::dialogs().boxes()[1].text, "Can't find version information.");
        else
            EXPECT_TRUE(game.waitForClients(1)) << "it goes on as always";
        form.reset();
        support::shell().reset();
        fs::copy_file(std::string(BRIMFALL_DIST_DIR) + "/libquilmar.so", folder + "libquilmar.so",
                      fs::copy_options::overwrite_existing);
    }
}

} // namespace
} // namespace updater_test
