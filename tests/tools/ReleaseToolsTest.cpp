// The key-pair maker and the release signer: the secret key only its owner
// may read, and a signature that Updater's check accepts for exactly the
// release that was signed.
#include "tests/support/CoreSupport.h"
#include "tests/support/TestFiles.h"
#include "updater/release/ReleaseSignature.h"

#include <QProcess>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// Exit code and the whole standard output and error of one tool run.
struct ToolRun {
    int code;
    std::string out;
    std::string err;
};

// Starts the tool and waits for it at most 10 seconds, then reads its code and output.
ToolRun run(const char* program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return {process.exitCode(), process.readAllStandardOutput().toStdString(),
            process.readAllStandardError().toStdString()};
}

QString q(const std::string& text)
{
    return QString::fromStdString(text);
}

// SetUp makes a new key pair with the key tool before each test and writes a release folder of two
// files, one in a subfolder with a '!' in its name.
struct ReleaseToolsTest : ::testing::Test {
    const std::string dir = support::tempFolder();
    const std::string secret = dir + "secret.key";
    const std::string publicFile = dir + "public.txt";
    const std::string releaseDir = dir + "release";

    void SetUp() override
    {
        ToolRun made = run(MAKE_UPDATE_KEYS, {q(secret), q(publicFile)});
        ASSERT_EQ(made.code, 0) << made.err;
        writeBytes(releaseDir + "/Brimfall", "game");
        writeBytes(releaseDir + "/Sounds/Big!Bang.wav", "bang");
    }

    // The public file is 65 bytes, and its first 64 are the key text that ParsePublicKey takes.
    release::PublicKey publicKey() const
    {
        std::string text = readBytes(publicFile);
        return *release::ParsePublicKey(text.substr(0, 64));
    }
};

// The secret file must have mode 0600 and 129 bytes and must give back the same public key; a
// second run of the key tool must fail and leave the file as it was.
TEST_F(ReleaseToolsTest, TheSecretKeyIsForItsOwnerOnlyAndNeverOverwritten)
{
    struct stat info {};
    ASSERT_EQ(stat(secret.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    const std::string key = readBytes(secret);
    EXPECT_EQ(key.size(), 129u);
    const std::string pub = readBytes(publicFile);
    EXPECT_EQ(pub.size(), 65u);
    EXPECT_EQ(release::PublicKeyOf(*release::ParseSecretKeyFile(key)), publicKey());

    ToolRun again = run(MAKE_UPDATE_KEYS, {q(secret), q(publicFile)});
    EXPECT_NE(again.code, 0);
    EXPECT_EQ(readBytes(secret), key);
}

TEST_F(ReleaseToolsTest, SignsExactlyTheReleaseThatUpdaterWillCheck)
{
    // Arguments: the secret key, the release folder, the version, the mode, then the files
    // relative to the folder.
    ToolRun signedRun = run(SIGN_RELEASE, {q(secret), q(releaseDir), "101", "PART", "Brimfall", "Sounds/Big!Bang.wav"});
    ASSERT_EQ(signedRun.code, 0) << signedRun.err;
    // The signer writes release-<version>.sig into the release folder.
    auto signature = release::ParseSignatureFile(readBytes(releaseDir + "/release-101.sig"));
    ASSERT_TRUE(signature);

    auto digest = [](const std::string& bytes) {
        release::Sha256 d;
        d.update(bytes.data(), bytes.size());
        return d.hexDigest();
    };
    const std::vector<release::ListedFile> files = {{"Brimfall", digest("game")},
                                                    {"Sounds/Big!Bang.wav", digest("bang")}};
    // The signature holds only for version 101 in PART mode with these files; a different mode or
    // version makes the check fail.
    EXPECT_TRUE(release::Verify(release::SignedMessage(101, release::Mode::Part, files), *signature, publicKey()));
    EXPECT_FALSE(release::Verify(release::SignedMessage(101, release::Mode::Full, files), *signature, publicKey()));
    EXPECT_FALSE(release::Verify(release::SignedMessage(102, release::Mode::Part, files), *signature, publicKey()));
}

TEST_F(ReleaseToolsTest, RefusesWhatUpdaterWouldNotTakeAsSigned)
{
    // Refused: a version with a leading zero or a sign, a lowercase mode, FULL with no files, a
    // path leaving the folder, the names END and GAMES, a '|', a repeated file, a missing file,
    // and the public key given as the secret.
    const std::vector<QStringList> refused = {
        {q(secret), q(releaseDir), "0101", "PART", "Brimfall"},
        {q(secret), q(releaseDir), "+101", "PART", "Brimfall"},
        {q(secret), q(releaseDir), "101", "part", "Brimfall"},
        {q(secret), q(releaseDir), "101", "FULL"},
        {q(secret), q(releaseDir), "101", "PART", "../Brimfall"},
        {q(secret), q(releaseDir), "101", "PART", "END"},
        {q(secret), q(releaseDir), "101", "PART", "GAMES"},
        {q(secret), q(releaseDir), "101", "PART", "a|b"},
        {q(secret), q(releaseDir), "101", "PART", "Brimfall", "Brimfall"},
        {q(secret), q(releaseDir), "101", "PART", "missing"},
        {q(publicFile), q(releaseDir), "101", "PART", "Brimfall"},
    };
    // Each refusal must end with a non-zero code and give a message on standard error.
    for (const QStringList& arguments : refused) {
        ToolRun r = run(SIGN_RELEASE, arguments);
        EXPECT_NE(r.code, 0) << arguments.join(' ').toStdString();
        EXPECT_FALSE(r.err.empty());
    }
    // No refused run may leave a signature for version 101 behind.
    EXPECT_FALSE(std::filesystem::exists(releaseDir + "/release-101.sig"));
}

} // namespace
