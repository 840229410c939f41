#include "tolvex/Tolvex.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <cmath>
#include <map>
#include <mutex>

namespace {

std::mutex keysMutex;
// md5 of a key's decimal text -> that text.
std::map<std::string, std::string>& registeredKeys()
{
    static std::map<std::string, std::string> keys;
    return keys;
}

constexpr char kAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr int kAlphabetSize = 62;

int alphabetIndex(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return 10 + (c - 'A');
    if (c >= 'a' && c <= 'z')
        return 36 + (c - 'a');
    return -1;
}

} // namespace

std::string md5(const std::string& text)
{
    QByteArray digest = QCryptographicHash::hash(QByteArrayView(text.data(), qsizetype(text.size())),
                                                 QCryptographicHash::Md5);
    return digest.toHex().toStdString();
}

void RegisterTableKey(int32_t key)
{
    std::string keyText = std::to_string(key);
    std::string digest = md5(keyText);
    std::lock_guard lock(keysMutex);
    registeredKeys()[digest] = keyText;
}

std::string md5Decrypt(const std::string& digest)
{
    std::lock_guard lock(keysMutex);
    auto found = registeredKeys().find(digest);
    return found == registeredKeys().end() ? std::string() : found->second;
}

std::string Kodieren(const std::string& text, int32_t key)
{
    // Each position gets a value s from a stream seeded by the key, and a
    // character of index a becomes index (s - a) mod 62. Doing that twice
    // gives a back, so one routine scrambles and unscrambles.
    // Stored high-score files depend on every detail here: never change it.
    std::string out = text;
    uint32_t state = uint32_t(key);
    for (char& c : out) {
        state = state * 1664525u + 1013904223u;
        int a = alphabetIndex(static_cast<unsigned char>(c));
        if (a < 0)
            continue;
        int s = int((state >> 8) % kAlphabetSize);
        c = kAlphabet[(s - a + kAlphabetSize) % kAlphabetSize];
    }
    return out;
}

double Potenz(int32_t level, double exponent)
{
    return std::pow(double(level), exponent);
}
