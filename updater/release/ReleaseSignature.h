#pragma once
// The signature of a release: one Ed25519 signature over the whole list, so
// that no file can be swapped, dropped, added, moved, or replayed under
// another name, version or mode. The key is always an argument: Updater
// passes the one it was built with, tests and tools their own.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace release {

using PublicKey = std::array<unsigned char, 32>;
using SecretKey = std::array<unsigned char, 64>;
using Signature = std::array<unsigned char, 64>;

enum class Mode { Part, Full };

struct ListedFile {
    std::string name;   // exactly as the server lists it
    std::string sha256; // of its content, lower-case hexadecimal
};

// "Brimfall release 1" LF, version LF, "PART" or "FULL" LF, the number of
// files LF, then per file in list order: its name LF, its SHA-256 LF.
std::string SignedMessage(int32_t version, Mode mode, const std::vector<ListedFile>& files);

// Where the server serves the signature of a version's release.
std::string SignaturePath(int32_t version);

// Exactly 2 * size hexadecimal digits (either case) into size bytes.
bool ParseHex(const std::string& text, unsigned char* out, size_t size);
std::string ToHex(const unsigned char* bytes, size_t size);

std::optional<PublicKey> ParsePublicKey(const std::string& hex);
// A key file: the hexadecimal key, optionally followed by one line end.
std::optional<SecretKey> ParseSecretKeyFile(const std::string& bytes);
// A ".sig" file: 128 hexadecimal digits, optionally followed by one line end.
std::optional<Signature> ParseSignatureFile(const std::string& bytes);

bool Verify(const std::string& message, const Signature& signature, const PublicKey& key);
Signature Sign(const std::string& message, const SecretKey& key);
void MakeKeyPair(PublicKey& publicKey, SecretKey& secretKey);
PublicKey PublicKeyOf(const SecretKey& secretKey);

// SHA-256 of bytes fed in pieces.
class Sha256 {
public:
    Sha256();
    void update(const void* data, size_t size);
    std::string hexDigest(); // ends the digest
private:
    alignas(64) unsigned char state_[128];
};

// SHA-256 of a whole file, read in pieces. Raises platform::IoError.
std::string FileSha256(const std::string& path);

} // namespace release
