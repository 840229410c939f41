/*
 * Builds the exact text a release signature covers, converts keys and signatures between
 * hexadecimal text and bytes, and checks or makes Ed25519 signatures and SHA-256 digests with
 * libsodium. Every function that calls into libsodium first goes through initSodium, so library
 * start-up happens before the first cryptographic call. Sha256 keeps libsodium's digest state
 * inside its own aligned byte buffer; the static_assert proves that state fits. FileSha256 feeds a
 * whole file through one Sha256 in 64 KiB pieces and returns lower-case hexadecimal, the same form
 * ToHex gives and the signed list holds.
 */
#include "updater/release/ReleaseSignature.h"

#include "platform/core/Errors.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sodium.h>

namespace release {
namespace {

void initSodium()
{
    // The static local runs sodium_init only on the first call, and C++ makes that initialization
    // thread-safe. A failed start is remembered, so every later call throws as well. A result of
    // 1, meaning already started, also counts as ready.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw platform::Error("The signature library could not be started.");
}

// Gives 0 to 15 for one hexadecimal digit of either case and -1 for any other character; for
// example, 'B' gives 11.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The text without one trailing LF or CR LF.
std::string withoutLineEnd(const std::string& bytes)
{
    // Only one line end is removed: "ab\n\n" becomes "ab\n", and that extra character then fails
    // ParseHex's exact length check.
    if (bytes.ends_with("\r\n"))
        return bytes.substr(0, bytes.size() - 2);
    if (bytes.ends_with('\n'))
        return bytes.substr(0, bytes.size() - 1);
    return bytes;
}

// Sha256 reinterprets its 128-byte state_ buffer as libsodium's state, so the build stops if that
// state ever grows past the buffer.
static_assert(sizeof(crypto_hash_sha256_state) <= 128, "the digest state must fit");

} // namespace

std::string SignedMessage(int32_t version, Mode mode, const std::vector<ListedFile>& files)
{
    std::string message = "Brimfall release 1\n";
    message += std::to_string(version) + "\n";
    // Any mode other than Part is written as FULL.
    message += mode == Mode::Part ? "PART\n" : "FULL\n";
    message += std::to_string(files.size()) + "\n";
    // The count comes before the entries, and every name and digest is on its own line in list
    // order, so reordering, adding or dropping files changes the text. For example, version 42,
    // PART and one file "a.exe" with digest d give "Brimfall release 1\n42\nPART\n1\na.exe\nd\n".
    for (const ListedFile& file : files)
        message += file.name + "\n" + file.sha256 + "\n";
    return message;
}

std::string SignaturePath(int32_t version)
{
    return "/Brimfall/Updates/release-" + std::to_string(version) + ".sig";
}

bool ParseHex(const std::string& text, unsigned char* out, size_t size)
{
    // The length is checked first, so out never receives more than size bytes; a 32-byte key needs
    // exactly 64 digits.
    if (text.size() != 2 * size)
        return false;
    for (size_t i = 0; i < size; ++i) {
        int high = hexValue(text[2 * i]);
        int low = hexValue(text[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        // For example, "3f" gives 3 * 16 + 15 = 63.
        out[i] = static_cast<unsigned char>(high * 16 + low);
    }
    return true;
}

std::string ToHex(const unsigned char* bytes, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string text(2 * size, '0');
    for (size_t i = 0; i < size; ++i) {
        // Writes the high nibble and then the low one, always in lower case; for example, 0xA5
        // gives "a5".
        text[2 * i] = digits[bytes[i] >> 4];
        text[2 * i + 1] = digits[bytes[i] & 15];
    }
    return text;
}

std::optional<PublicKey> ParsePublicKey(const std::string& hex)
{
    PublicKey key{};
    // Unlike the two file parsers, no trailing line end is accepted here.
    if (!ParseHex(hex, key.data(), key.size()))
        return std::nullopt;
    return key;
}

std::optional<SecretKey> ParseSecretKeyFile(const std::string& bytes)
{
    SecretKey key{};
    if (!ParseHex(withoutLineEnd(bytes), key.data(), key.size()))
        return std::nullopt;
    return key;
}

std::optional<Signature> ParseSignatureFile(const std::string& bytes)
{
    Signature signature{};
    if (!ParseHex(withoutLineEnd(bytes), signature.data(), signature.size()))
        return std::nullopt;
    return signature;
}

bool Verify(const std::string& message, const Signature& signature, const PublicKey& key)
{
    initSodium();
    // The message bytes are checked exactly as given; only a result of 0 from libsodium counts as
    // valid.
    return crypto_sign_verify_detached(signature.data(), reinterpret_cast<const unsigned char*>(message.data()),
                                       message.size(), key.data()) == 0;
}

Signature Sign(const std::string& message, const SecretKey& key)
{
    initSodium();
    Signature signature{};
    // The length output is passed as nullptr because a detached Ed25519 signature always has the
    // fixed 64 bytes of Signature.
    crypto_sign_detached(signature.data(), nullptr, reinterpret_cast<const unsigned char*>(message.data()),
                         message.size(), key.data());
    return signature;
}

void MakeKeyPair(PublicKey& publicKey, SecretKey& secretKey)
{
    initSodium();
    // Fills both arrays with a freshly generated random key pair.
    crypto_sign_keypair(publicKey.data(), secretKey.data());
}

PublicKey PublicKeyOf(const SecretKey& secretKey)
{
    initSodium();
    PublicKey key{};
    // Derives the 32-byte public key from the 64-byte secret key alone, so a tool holding only a
    // key file can print the matching public key.
    crypto_sign_ed25519_sk_to_pk(key.data(), secretKey.data());
    return key;
}

Sha256::Sha256()
{
    initSodium();
    crypto_hash_sha256_init(reinterpret_cast<crypto_hash_sha256_state*>(state_));
}

void Sha256::update(const void* data, size_t size)
{
    crypto_hash_sha256_update(reinterpret_cast<crypto_hash_sha256_state*>(state_),
                              static_cast<const unsigned char*>(data), size);
}

std::string Sha256::hexDigest()
{
    unsigned char digest[crypto_hash_sha256_BYTES];
    // Finalizing consumes the state, so each Sha256 object gives one digest.
    crypto_hash_sha256_final(reinterpret_cast<crypto_hash_sha256_state*>(state_), digest);
    return ToHex(digest, sizeof digest);
}

std::string FileSha256(const std::string& path)
{
    // The unique_ptr closes the file on every way out, including the throws below.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!file)
        throw platform::IoError("Cannot read '" + path + "': " + std::strerror(errno));
    Sha256 digest;
    std::vector<char> buffer(1 << 16);
    size_t got = 0;
    // fread returns 0 both at end of file and on error; the ferror check that follows tells the
    // two apart.
    while ((got = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0)
        digest.update(buffer.data(), got);
    if (std::ferror(file.get()))
        throw platform::IoError("Cannot read '" + path + "'");
    return digest.hexDigest();
}

} // namespace release
