// Makes the key pair that releases are signed with:
//
//     make-update-keys SECRET_KEY_FILE PUBLIC_KEY_FILE
//
// The secret key goes to a new file that only its owner may read (mode 600;
// an existing file is never overwritten). The public key, 64 hexadecimal
// digits, goes to PUBLIC_KEY_FILE and to the standard output.
#include "updater/release/ReleaseSignature.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool writeSecret(const std::string& path, const std::string& text)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "make-update-keys: cannot create %s: %s\n", path.c_str(), std::strerror(errno));
        return false;
    }
    bool ok = fchmod(fd, 0600) == 0 && write(fd, text.data(), text.size()) == ssize_t(text.size()) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    if (!ok) {
        std::fprintf(stderr, "make-update-keys: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
        unlink(path.c_str());
    }
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-update-keys SECRET_KEY_FILE PUBLIC_KEY_FILE\n");
        return 2;
    }
    release::PublicKey publicKey{};
    release::SecretKey secretKey{};
    release::MakeKeyPair(publicKey, secretKey);
    std::string secretText = release::ToHex(secretKey.data(), secretKey.size()) + "\n";
    const std::string publicText = release::ToHex(publicKey.data(), publicKey.size()) + "\n";
    const bool written = writeSecret(argv[1], secretText);
    std::fill(secretText.begin(), secretText.end(), '\0');
    secretKey.fill(0);
    if (!written)
        return 1;
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    if (!(out << publicText) || !out.flush()) {
        std::fprintf(stderr, "make-update-keys: cannot write %s\n", argv[2]);
        return 1;
    }
    std::fputs(publicText.c_str(), stdout);
    return 0;
}
