#pragma once
// The fake game server and two fake web servers (the web host with the
// changelog, the update host with the files and the signature) that Updater
// meets, and a program folder of its own made for each test. No window: the
// session's tests and the window's use it alike.
#include "common/net/HttpExchange.h"
#include "tests/support/CoreSupport.h"
#include "tests/support/FakeGameServer.h"
#include "tests/support/FakeHttpServer.h"
#include "tests/support/TestFiles.h"
#include "updater/release/ReleaseSignature.h"
#include "updater/release/UpdateList.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace updater_test {

namespace fs = std::filesystem;

constexpr int32_t kInstalled = INSTALLED_VERSION;
constexpr int32_t kNewer = INSTALLED_VERSION + 1;

struct ListedFile {
    std::string name;
    std::string content;
};

// A release as the servers offer it. The signature covers `files` (or
// `signedFiles` when set) with `version` and the mode of `modeLine`,
// unless told otherwise.
struct Release {
    int32_t version = kNewer;
    std::string modeLine = "PART"; // "" sends none
    std::vector<ListedFile> files;
    std::vector<std::string> extraLines; // sent before the names
    std::optional<std::vector<ListedFile>> signedFiles;
    std::optional<int32_t> signedVersion;
    std::optional<release::Mode> signedMode;
    bool otherKey = false;
    bool signature = true;
};

// One key pair for the whole test binary: made by the test, never shipped.
struct TestKeys {
    release::PublicKey publicKey{};
    release::SecretKey secretKey{};
    TestKeys() { release::MakeKeyPair(publicKey, secretKey); }
};

inline const TestKeys& keys()
{
    static const TestKeys made;
    return made;
}

inline const TestKeys& otherKeys()
{
    static const TestKeys made;
    return made;
}

// Every file of a folder with its bytes and permission bits; "Update/" is
// left out (the game's next start removes what a failed update left there).
inline std::map<std::string, std::string> snapshot(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (auto it = fs::recursive_directory_iterator(folder); it != fs::recursive_directory_iterator(); ++it) {
        const std::string relative = fs::relative(it->path(), folder).string();
        if (relative == "Update") {
            it.disable_recursion_pending();
            continue;
        }
        struct stat info {};
        lstat(it->path().c_str(), &info);
        std::string entry = std::to_string(info.st_mode) + ":";
        if (it->is_regular_file())
            entry += readBytes(it->path().string());
        files[relative] = entry;
    }
    return files;
}

inline mode_t modeOf(const std::string& path)
{
    struct stat info {};
    stat(path.c_str(), &info);
    return info.st_mode & 07777;
}

inline void writeFile(const std::string& path, const std::string& bytes, mode_t mode = 0644)
{
    writeBytes(path, bytes);
    chmod(path.c_str(), mode);
}

class UpdateServers : public ::testing::Test {
public:
    support::FakeGameServer game;
    support::FakeHttpServer web;
    support::FakeHttpServer updates;
    std::string folder;

    void SetUp() override
    {
        folder = support::tempFolder() + "program/";
        fs::create_directories(folder);
        fs::copy_file(std::string(BRIMFALL_DIST_DIR) + "/libquilmar.so", folder + "libquilmar.so");
        writeFile(folder + "Brimfall", "the game, as installed", 0755);
        writeFile(folder + "Updater", "the updater, as installed", 0755);
        writeFile(folder + "libtolvex.so", "the text library, as installed", 0644);
        writeBytes(folder + "Brimfall.ini", "[General]\nGameServerHost=" + game.address() +
                                                "\nWebHost=" + web.address() + "\nUpdateHost=" + updates.address() +
                                                "\n");
        web.routes["/changelog.php?version=" + std::to_string(kInstalled)].body = "Faster pieces.\r\nNew music.";
    }

    // The game server greets, and answers "GET Update" with the release's lines.
    void serve(const Release& r)
    {
        game.greeting = "Current version is " + std::to_string(r.version);
        std::vector<std::string> lines = {"VersionString: " + std::to_string(r.version / 100) + "." +
                                          std::to_string(r.version / 10 % 10) + "." + std::to_string(r.version % 10)};
        if (!r.modeLine.empty())
            lines.push_back(r.modeLine);
        lines.insert(lines.end(), r.extraLines.begin(), r.extraLines.end());
        for (const ListedFile& f : r.files)
            lines.push_back(f.name);
        lines.push_back("END");
        game.onLine = [this, lines](int client, const std::string& line) {
            if (line.starts_with("GET Update "))
                for (const std::string& l : lines)
                    game.sendLine(client, l);
        };
        for (const ListedFile& f : r.files)
            updates.routes[requestTarget(DownloadPath(f.name))].body = QByteArray::fromStdString(f.content);
        if (r.signature)
            updates.routes[release::SignaturePath(r.version)].body = QByteArray::fromStdString(signatureOf(r) + "\n");
    }

    // The path as it goes out in the request.
    static std::string requestTarget(const std::string& path)
    {
        return HttpAddress({"127.0.0.1", 80}, path).path(QUrl::FullyEncoded).toStdString();
    }

    static std::string signatureOf(const Release& r)
    {
        std::vector<release::ListedFile> listed;
        for (const ListedFile& f : r.signedFiles.value_or(r.files)) {
            release::Sha256 digest;
            digest.update(f.content.data(), f.content.size());
            if (IsKeptName(f.name))
                listed.push_back({f.name, digest.hexDigest()});
        }
        const release::Mode mode =
            r.signedMode.value_or(r.modeLine == "PART" ? release::Mode::Part : release::Mode::Full);
        const std::string message = release::SignedMessage(r.signedVersion.value_or(r.version), mode, listed);
        release::Signature s = release::Sign(message, (r.otherKey ? otherKeys() : keys()).secretKey);
        return release::ToHex(s.data(), s.size());
    }

    // Moves the program's clock on in steps until done() holds.
    bool runUntil(const std::function<bool()>& done, uint64_t virtualMs = 30000)
    {
        for (uint64_t t = 0; t < virtualMs && !done(); t += 50)
            support::clock().advance(50);
        return done();
    }

    const std::vector<std::string>& gameReceived() const { return game.allReceived(); }

    std::vector<std::string> started() const
    {
        std::vector<std::string> programs;
        for (const auto& call : support::shell().calls)
            programs.push_back(call.target);
        return programs;
    }

    std::vector<std::string> requested() const
    {
        std::vector<std::string> targets;
        for (const auto& request : updates.requests())
            targets.push_back(request.target);
        return targets;
    }
};

} // namespace updater_test
