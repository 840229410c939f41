// The signature of a release: the signed message byte for byte, the check
// against a key, and the readers of the ".sig" and key files.
#include "tests/support/CoreSupport.h"
#include "tests/support/TestFiles.h"
#include "platform/core/Errors.h"
#include "updater/release/ReleaseSignature.h"

#include <gtest/gtest.h>

namespace {

using release::ListedFile;
using release::Mode;

TEST(ReleaseSignature, SignsTheWholeListInItsOrder)
{
    const std::vector<ListedFile> files = {{"Brimfall", std::string(64, 'a')},
                                           {"Sounds/Big!Bang.wav", std::string(64, 'b')}};
    EXPECT_EQ(release::SignedMessage(101, Mode::Part, files),
              "Brimfall release 1\n101\nPART\n2\nBrimfall\n" + std::string(64, 'a') + "\nSounds/Big!Bang.wav\n" +
                  std::string(64, 'b') + "\n");
    EXPECT_EQ(release::SignedMessage(1000000, Mode::Full, {}), "Brimfall release 1\n1000000\nFULL\n0\n");
    EXPECT_EQ(release::SignaturePath(101), "/Brimfall/Updates/release-101.sig");
}

TEST(ReleaseSignature, HoldsOnlyForItsMessageAndItsKey)
{
    release::PublicKey pub{}, otherPub{};
    release::SecretKey secret{}, otherSecret{};
    release::MakeKeyPair(pub, secret);
    release::MakeKeyPair(otherPub, otherSecret);
    EXPECT_EQ(release::PublicKeyOf(secret), pub);

    const std::string message = release::SignedMessage(101, Mode::Part, {{"a", std::string(64, '0')}});
    const release::Signature signature = release::Sign(message, secret);
    EXPECT_TRUE(release::Verify(message, signature, pub));
    EXPECT_FALSE(release::Verify(message, signature, otherPub));
    EXPECT_FALSE(release::Verify(message, release::Sign(message, otherSecret), pub));
    for (size_t at : {size_t(0), message.size() / 2, message.size() - 1}) {
        std::string changed = message;
        changed[at] ^= 1;
        EXPECT_FALSE(release::Verify(changed, signature, pub)) << at;
    }
    release::Signature damaged = signature;
    damaged[10] ^= 0x80;
    EXPECT_FALSE(release::Verify(message, damaged, pub));
}

TEST(ReleaseSignature, ReadsOnlyWholeSignatureFiles)
{
    const std::string hex(128, 'c');
    struct Case {
        std::string file;
        bool readable;
    } cases[] = {
        {hex, true},
        {hex + "\n", true},
        {hex + "\r\n", true},
        {std::string(64, 'A') + std::string(64, 'f'), true},
        {hex + "\n\n", false},
        {hex + "\r", false},
        {hex + " ", false},
        {" " + hex, false},
        {hex.substr(1), false},
        {hex + "c", false},
        {std::string(126, 'c') + "xg", false},
        {"", false},
        {std::string(1 << 16, 'c'), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(release::ParseSignatureFile(c.file).has_value(), c.readable) << c.file.size();

    auto read = release::ParseSignatureFile("00ff" + std::string(124, '0'));
    ASSERT_TRUE(read);
    EXPECT_EQ((*read)[0], 0x00);
    EXPECT_EQ((*read)[1], 0xff);
    EXPECT_TRUE(release::ParsePublicKey(std::string(64, '9')));
    EXPECT_FALSE(release::ParsePublicKey(std::string(63, '9')));
    EXPECT_FALSE(release::ParsePublicKey(std::string(64, '9') + "\n"));
}

TEST(ReleaseSignature, KeyFilesRoundTrip)
{
    release::PublicKey pub{};
    release::SecretKey secret{};
    release::MakeKeyPair(pub, secret);
    const std::string text = release::ToHex(secret.data(), secret.size()) + "\n";
    EXPECT_EQ(release::ParseSecretKeyFile(text), secret);
    EXPECT_FALSE(release::ParseSecretKeyFile(text.substr(2)));
}

TEST(ReleaseSignature, DigestsBytesFedInPiecesAndWholeFiles)
{
    release::Sha256 abc;
    abc.update("a", 1);
    abc.update("bc", 2);
    EXPECT_EQ(abc.hexDigest(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

    const std::string path = support::tempFolder() + "big";
    std::string bytes(200000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7);
    writeBytes(path, bytes);
    release::Sha256 whole;
    whole.update(bytes.data(), bytes.size());
    EXPECT_EQ(release::FileSha256(path), whole.hexDigest());
    EXPECT_THROW(release::FileSha256(path + "-missing"), platform::IoError);
}

} // namespace
