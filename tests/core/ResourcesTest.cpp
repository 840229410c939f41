/*
 * Checks the resource lookup used by the game. Every bitmap, sound, animation and icon it needs
 * must be found by name, without regard to case and only under its own kind. Bitmaps must have
 * their expected sizes. Each sound's wave data must have the expected rate, sample size, single
 * channel and length. Every plain literal name passed to a lookup anywhere in the sources must
 * exist. formatOf walks a sound's chunks to give SoundsHaveTheirFormatAndLength its numbers.
 */
#include "platform/Resources.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using platform::ResourceKind;

TEST(Resources, EveryBitmapSoundAndAnimationTheGameUsesIsThere)
{
    std::vector<std::string> bitmaps = {"BlockKill1", "BlockKill2", "BlockLoose", "Button", "StatusChatOn",
                                        "StatusChatOff", "StatusDropOn", "StatusDropOff"};
    // Adds fourteen names, Block0 to Block6 and Stein0 to Stein6, one of each per number.
    for (int type = 0; type < 7; ++type) {
        bitmaps.push_back("Block" + std::to_string(type));
        bitmaps.push_back("Stein" + std::to_string(type));
    }
    for (const auto& name : bitmaps) {
        QPixmap pixmap = platform::bitmapResource(name);
        EXPECT_FALSE(pixmap.isNull()) << name;
    }
    for (const char* name : {"Plock", "Linekill", "4er", "Levelup", "Meep", "OpponentLine", "GameFound"})
        EXPECT_FALSE(platform::soundResource(name).isEmpty()) << name;
    EXPECT_FALSE(platform::animationResource("Loading").isEmpty());
    EXPECT_FALSE(platform::iconResource("Brimfall").isNull());
    EXPECT_FALSE(platform::iconResource("Updater").isNull());
}

TEST(Resources, NamesAreFoundWithoutRegardToCase)
{
    EXPECT_FALSE(platform::soundResource("PLOCK").isEmpty());
    EXPECT_FALSE(platform::bitmapResource("button").isNull());
    EXPECT_FALSE(platform::bitmapResource("BLOCKKILL1").isNull());
    EXPECT_TRUE(platform::bitmapResource("NoSuchBitmap").isNull());
    // "Button" exists as a bitmap, so its absence as a sound shows that each kind is looked up on
    // its own.
    EXPECT_FALSE(platform::resourceExists(ResourceKind::Sound, "Button")) << "kinds are kept apart";
}

TEST(Resources, BitmapSizesFitTheirPlaces)
{
    const std::pair<const char*, QSize> sizes[] = {
        {"Block3", {40, 40}}, {"Stein6", {60, 60}}, {"BlockLoose", {40, 40}},
        {"Button", {169, 49}}, {"StatusChatOn", {40, 20}}, {"StatusDropOff", {40, 20}}};
    for (const auto& [name, size] : sizes)
        EXPECT_EQ(platform::bitmapResource(name).size(), size) << name;
}

// What formatOf reads from a wave file; a field stays zero when its chunk is never found.
struct WaveFormat {
    int rate = 0, bits = 0, channels = 0;
    double seconds = 0;
};

// Skips the 12-byte RIFF header and then walks chunk by chunk. Each chunk is a 4-byte id, a 4-byte
// little-endian size and a body padded to an even length.
WaveFormat formatOf(const QByteArray& wav)
{
    // Reads little-endian values; the uchar casts keep bytes above 0x7F from sign-extending into
    // the result.
    auto u16 = [&](int at) { return int(uchar(wav[at])) | int(uchar(wav[at + 1])) << 8; };
    auto u32 = [&](int at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    WaveFormat f;
    // Stops once fewer than eight bytes remain, so a chunk header is never read past the end.
    for (int at = 12; at + 8 <= wav.size();) {
        const QByteArray id = wav.mid(at, 4);
        const uint32_t size = u32(at + 4);
        if (id == "fmt ") {
            // Fmt body offsets from the chunk start: channels at 10, sample rate at 12 and bits
            // per sample at 22, that is body offsets 2, 4 and 14.
            f.channels = u16(at + 10);
            f.rate = int(u32(at + 12));
            f.bits = u16(at + 22);
        } else if (id == "data" && f.rate) {
            // Bytes per second is rate × channels × bytes per sample. At 44100 Hz, 16 bits and
            // mono that is 88200, so a 22932-byte data chunk gives 0.26 s.
            f.seconds = double(size) / (f.rate * f.channels * (f.bits / 8));
        }
        // Odd-sized chunks carry one pad byte, so a 5-byte body advances by 8 + 5 + 1 = 14.
        at += 8 + int(size) + int(size & 1);
    }
    return f;
}

TEST(Resources, SoundsHaveTheirFormatAndLength)
{
    struct Expected {
        const char* name;
        int rate, bits;
        double seconds;
    } table[] = {{"Plock", 44100, 16, 0.26},    {"Linekill", 44100, 16, 1.57}, {"4er", 11025, 8, 1.39},
                 {"Levelup", 44100, 8, 4.97},   {"Meep", 44100, 16, 0.73},     {"OpponentLine", 44100, 16, 1.00},
                 {"GameFound", 22050, 16, 6.64}};
    for (const auto& e : table) {
        WaveFormat f = formatOf(platform::soundResource(e.name));
        EXPECT_EQ(f.rate, e.rate) << e.name;
        EXPECT_EQ(f.bits, e.bits) << e.name;
        EXPECT_EQ(f.channels, 1) << e.name;
        // The ±0.02 s margin allows for lengths that are not round hundredths.
        EXPECT_NEAR(f.seconds, e.seconds, 0.02) << e.name;
    }
}

// Names the code asks for as literals must exist too.
TEST(Resources, EveryLiteralNameInTheCodeExists)
{
    // Only calls whose argument is a single literal of letters and digits are caught. Names built
    // at run time or containing other characters are not checked.
    const QRegularExpression asked(
        R"re((bitmapResource|soundResource|PlaySound|playSound|sounds\.play|Sounds\.play)\("([A-Za-z0-9]+)"\))re");
    // Walks each listed folder under BRIMFALL_SOURCE_DIR, including subfolders, in every .cpp and
    // .h file.
    for (const char* folder : {"core", "lan", "online", "highscore", "updater", "common"}) {
        QDirIterator it(QString(BRIMFALL_SOURCE_DIR) + "/" + folder, {"*.cpp", "*.h"}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = asked.globalMatch(text); m.hasNext();) {
                auto match = m.next();
                const std::string name = match.captured(2).toStdString();
                // Only bitmapResource asks for a bitmap; every other matched call is checked as a
                // sound name.
                const bool bitmap = match.captured(1) == "bitmapResource";
                EXPECT_TRUE(platform::resourceExists(bitmap ? ResourceKind::Bitmap : ResourceKind::Sound, name))
                    << name << " asked for in " << file.fileName().toStdString();
            }
        }
    }
}

} // namespace
