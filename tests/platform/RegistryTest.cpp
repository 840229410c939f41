/*
 * Checks that a Registry stored at an ini path keeps written values across a reopen. It also
 * checks that deleting a key removes its subkeys, deleting a missing key raises nothing, and a
 * missing value reads as an empty string.
 */
#include "platform/core/Registry.h"
#include "tests/support/Support.h"

#include <gtest/gtest.h>

namespace {

TEST(Registry, ValuesSurviveReopeningAndKeysAreDeletedWithWhatTheyHold)
{
    QString path = QString::fromStdString(support::tempFolder()) + "reg.ini";
    {
        platform::Registry reg(path);
        EXPECT_FALSE(reg.keyExists("Software/Morvino Brimfall"));
        reg.writeString("Software/Morvino Brimfall", "LoginName", "J\xF6rg");
        reg.writeString("Software/Morvino Stomra/Deep", "X", "1");
    }
    platform::Registry reg(path);
    EXPECT_TRUE(reg.keyExists("Software/Morvino Brimfall"));
    EXPECT_EQ(reg.readString("Software/Morvino Brimfall", "LoginName"), "J\xF6rg");
    // This key holds no value of its own, only the Deep subkey, yet it counts as existing.
    EXPECT_TRUE(reg.keyExists("Software/Morvino Stomra"));
    reg.deleteKey("Software/Morvino Stomra");
    reg.deleteKey("Software/Ostrivel Stomra"); // missing: no error
    EXPECT_FALSE(reg.keyExists("Software/Morvino Stomra"));
    EXPECT_TRUE(reg.keyExists("Software/Morvino Brimfall"));
    EXPECT_EQ(reg.readString("Software/Morvino Brimfall", "Missing"), "");
}

} // namespace
