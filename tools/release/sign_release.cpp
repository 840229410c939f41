// Signs a release for Updater:
//
//     sign-release SECRET_KEY_FILE RELEASE_FOLDER VERSION PART|FULL NAME...
//
// RELEASE_FOLDER holds the files as the server serves them under
// "/Brimfall/Updates/"; each NAME is listed exactly as the server will list
// it ("Sounds/Big!Bang.wav"), in the server's order. The signature goes to
// RELEASE_FOLDER/release-VERSION.sig, which the server serves beside them.
#include "common/files/StrictInt.h"
#include "updater/release/ReleaseSignature.h"
#include "updater/release/UpdateList.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

int refuse(const std::string& why)
{
    std::fprintf(stderr, "sign-release: %s\n", why.c_str());
    return 1;
}

// "0" or digits without a leading zero, within 32 bits: the form Updater asks for.
bool canonicalVersion(const std::string& text, int32_t& version)
{
    return TryStrToInt(text, version) && version >= 0 && std::to_string(version) == text;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::fprintf(stderr, "usage: sign-release SECRET_KEY_FILE RELEASE_FOLDER VERSION PART|FULL NAME...\n");
        return 2;
    }
    std::ifstream keyFile(argv[1], std::ios::binary);
    std::string keyText((std::istreambuf_iterator<char>(keyFile)), std::istreambuf_iterator<char>());
    std::optional<release::SecretKey> key = release::ParseSecretKeyFile(keyText);
    std::fill(keyText.begin(), keyText.end(), '\0');
    if (!key)
        return refuse(std::string("no secret key in ") + argv[1]);

    const std::string folder = std::string(argv[2]) + "/";
    int32_t version = 0;
    if (!canonicalVersion(argv[3], version))
        return refuse(std::string("the version must be a number without sign or leading zeros: ") + argv[3]);
    const std::string mode = argv[4];
    if (mode != "PART" && mode != "FULL")
        return refuse("the mode must be PART or FULL");

    std::vector<std::string> names(argv + 5, argv + argc);
    if (names.size() > kMaxListedFiles)
        return refuse("more than " + std::to_string(kMaxListedFiles) + " files");
    if (names.empty() && mode == "FULL")
        return refuse("a FULL release needs its installer as the first file");
    for (const std::string& name : names) {
        // Updater cuts a line at "|" and reads some lines as commands.
        if (name.find('|') != std::string::npos || KindOfLine(name) != UpdateLine::FileName)
            return refuse("'" + name + "' cannot be listed as a file name");
        if (!IsKeptName(name))
            return refuse("'" + name + "' would leave the program folder; Updater drops it");
    }
    std::vector<std::string> clash = CollidingNames(names);
    if (!clash.empty())
        return refuse("'" + clash[0] + "' and '" + clash[1] + "' would be stored or installed as one file");

    std::vector<release::ListedFile> files;
    try {
        for (const std::string& name : names)
            files.push_back({name, release::FileSha256(folder + name)});
    } catch (const std::exception& e) {
        return refuse(e.what());
    }
    const std::string message =
        release::SignedMessage(version, mode == "PART" ? release::Mode::Part : release::Mode::Full, files);
    release::Signature signature = release::Sign(message, *key);
    if (!release::Verify(message, signature, release::PublicKeyOf(*key)))
        return refuse("the secret key is damaged");
    key->fill(0);

    const std::string path = folder + "release-" + std::to_string(version) + ".sig";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!(out << release::ToHex(signature.data(), signature.size()) << "\n") || !out.flush())
        return refuse("cannot write " + path);
    std::printf("%s\n", path.c_str());
    return 0;
}
