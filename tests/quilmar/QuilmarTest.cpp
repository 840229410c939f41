/*
 * Loads the built libquilmar.so by its full path and checks that its two exported version
 * functions agree with each other and with the version the build expects.
 */
#include <cstdint>
#include <cstdio>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(Quilmar, LoadedByPathReportsOneVersionInBothForms)
{
    const std::string path = std::string(BRIMFALL_DIST_DIR) + "/libquilmar.so";
    // RTLD_NOW resolves every symbol at load, so a missing dependency fails here rather than at a
    // later call.
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();

    auto getInt = reinterpret_cast<int32_t (*)()>(dlsym(library, "GetVersionInt"));
    auto getText = reinterpret_cast<const char* (*)()>(dlsym(library, "GetVersionPChar"));
    ASSERT_NE(getInt, nullptr);
    ASSERT_NE(getText, nullptr);

    int32_t number = getInt();
    std::string text = getText();
    EXPECT_EQ(number, EXPECTED_VERSION_INT);
    EXPECT_EQ(text, EXPECTED_VERSION_TEXT);

    // The text "major.minor.patch" names major * 100 + minor * 10 + patch.
    int major = -1, minor = -1, patch = -1;
    char rest = 0;
    // Single-digit minor and patch fields, plus a trailing %c that would raise the count to 4,
    // reject text like "2.10.1" or "2.3.4x"; "2.3.4" gives 234.
    ASSERT_EQ(std::sscanf(text.c_str(), "%d.%1d.%1d%c", &major, &minor, &patch, &rest), 3) << text;
    EXPECT_EQ(major * 100 + minor * 10 + patch, number);

    dlclose(library);
}

} // namespace
