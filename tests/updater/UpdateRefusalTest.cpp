// Releases that must not be installed: each is refused with a box that
// says why, and leaves the program folder byte for byte as it was (apart
// from the downloads in "Update/", which the game's next start removes).
// Nothing is started until the window is closed; a refused full installer
// is never started.
#include "tests/updater/UpdaterFixture.h"

namespace updater_test {
namespace {

using Reply = support::FakeHttpServer::Reply;

struct Refusal {
    const char* name;
    std::function<void(Release&)> change;
    // Replies of the update host that take the place of a file's.
    std::function<void(support::FakeHttpServer&)> serveBadly;
    bool checkBox; // a message box with OK; otherwise the default error box
    bool signedAsListed = false; // the list itself is what is refused
};

const std::vector<ListedFile> kFiles = {
    {"Brimfall", "the game, version 1.0.1"},
    {"Sounds/Big!Bang.wav", "RIFF a new bang"},
    {"libtolvex.so", "the text library, version 1.0.1"},
};

Reply status(int code, const char* reason)
{
    Reply r;
    r.status = code;
    r.reason = reason;
    r.body = "no";
    return r;
}

const Refusal kRefusals[] = {
    {"NoSignature", [](Release& r) { r.signature = false; }, nullptr, true},
    {"TamperedFirstFile", [](Release& r) { r.files[0].content[3] ^= 1; }, nullptr, true},
    {"TamperedMiddleFile", [](Release& r) { r.files[1].content.back() ^= 0x20; }, nullptr, true},
    {"TamperedLastFile", [](Release& r) { r.files[2].content[0] ^= 0x80; }, nullptr, true},
    {"NameDropped", [](Release& r) { r.files.pop_back(); }, nullptr, true},
    {"NameAdded", [](Release& r) { r.files.push_back({"Callomir", "not signed"}); }, nullptr, true},
    {"NamesSwapped", [](Release& r) { std::swap(r.files[0], r.files[2]); }, nullptr, true},
    {"FullListReordered",
     [](Release& r) {
         r.modeLine = "FULL";
         std::swap(r.files[0], r.files[1]);
     },
     nullptr, true},
    {"SignatureOfAnotherVersion", [](Release& r) { r.signedVersion = kNewer + 1; }, nullptr, true},
    {"SignatureOfTheOtherMode", [](Release& r) { r.signedMode = release::Mode::Full; }, nullptr, true},
    {"SignatureOfAnotherKey", [](Release& r) { r.otherKey = true; }, nullptr, true},
    {"TwoNamesOneStoredFile", [](Release& r) { r.files.push_back({"Sounds--Big!Bang.wav", "same place"}); }, nullptr,
     true, true},
    {"TruncatedDownload", nullptr,
     [](support::FakeHttpServer& s) {
         s.routes["/Brimfall/Updates/libtolvex.so"].announcedLength = int64_t(kFiles[2].content.size()) + 100;
     },
     false},
    {"NotFound", nullptr,
     [](support::FakeHttpServer& s) { s.routes["/Brimfall/Updates/Sounds/Big!Bang.wav"] = status(404, "Not Found"); },
     false},
    {"ServerError", nullptr,
     [](support::FakeHttpServer& s) { s.routes["/Brimfall/Updates/Brimfall"] = status(500, "Internal Server Error"); },
     false},
    {"ServerClosesMidFile", nullptr,
     [](support::FakeHttpServer& s) {
         Reply r;
         r.generatedSize = 1 << 20;
         r.closeAfter = 70000;
         s.routes["/Brimfall/Updates/libtolvex.so"] = r;
     },
     false},
    {"OneGigabyteAnnounced", nullptr,
     [](support::FakeHttpServer& s) { s.routes["/Brimfall/Updates/Brimfall"].announcedLength = 1000000000; }, false},
    {"SecondLevelFolderMissing", [](Release& r) { r.files.push_back({"Data/Levels/one.dat", "level one"}); }, nullptr,
     false, true},
    // A new Updater in a list that is not installed does not choose what the close step starts.
    {"NewUpdaterInATamperedList", [](Release& r) { r.files.insert(r.files.begin(), {"Updater_new", "an updater"}); },
     nullptr, true},
    {"NewUpdaterNotFound", [](Release& r) { r.files.push_back({"Updater_new", "an updater"}); },
     [](support::FakeHttpServer& s) { s.routes["/Brimfall/Updates/Updater_new"] = status(404, "Not Found"); }, false},
    {"NewUpdaterNotInstalled",
     [](Release& r) {
         r.files.insert(r.files.begin(), {"Updater_new", "an updater"});
         r.files.push_back({"Data/Levels/one.dat", "level one"});
     },
     nullptr, false, true},
    {"NewUpdaterInARefusedFullUpdate",
     [](Release& r) {
         r.modeLine = "FULL";
         r.files.push_back({"Updater_new", "an updater"});
     },
     [](support::FakeHttpServer& s) { s.routes["/Brimfall/Updates/Updater_new"] = status(404, "Not Found"); }, false},
};

void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

class Refusals : public UpdaterFixture, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, LeaveTheProgramFolderAsItWas)
{
    const Refusal& c = GetParam();
    writeFile(folder + "libtolvex.so", "the text library, as installed", 0755);
    const auto before = snapshot(folder);

    Release r;
    r.files = kFiles;
    r.signedFiles = kFiles;
    if (c.signedAsListed)
        r.signedFiles.reset();
    if (c.change)
        c.change(r);
    serve(r);
    if (c.serveBadly)
        c.serveBadly(updates);
    if (c.checkBox)
        support::dialogs().answer(platform::BoxAnswer::Ok);
    else
        support::dialogs().expectError();

    start();
    ASSERT_TRUE(runUntil([&] { return form->Ended() || finishedWith("Update failed."); })) << status();
    EXPECT_EQ(snapshot(folder), before);
    ASSERT_EQ(support::dialogs().boxes().size(), 1u);
    const std::string why = support::dialogs().boxes()[0].text;
    EXPECT_NE(why.find(c.checkBox ? "Nothing was installed." : "failed"), std::string::npos) << why;
    EXPECT_FALSE(finishedWith("Update complete!"));
    EXPECT_FALSE(form->BitBtn1->isVisibleTo(form.get()));

    if (r.modeLine == "FULL" && c.checkBox) {
        EXPECT_TRUE(form->Ended());
        EXPECT_TRUE(started().empty()) << "a refused installer is never started, and nothing else either";
        return;
    }
    EXPECT_TRUE(started().empty()) << "nothing starts before the window closes";
    form->close();
    EXPECT_EQ(started(), std::vector<std::string>{folder + "Brimfall"});
}

INSTANTIATE_TEST_SUITE_P(Updater, Refusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace
} // namespace updater_test
