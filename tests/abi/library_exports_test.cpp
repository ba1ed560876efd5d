// The key mapper as a host binds it: loaded by file name at run time, its
// entry points found by their plain names, called through plain pointers.
#include <gtest/gtest.h>

#include "platform/win32.h"
#include "tests/support/shared_library.h"

namespace {

using XReadSettingFunction = LONG (*)(DWORD, DWORD, const WCHAR*, const WCHAR*, const WCHAR*, DWORD,
                                      void*, DWORD);
using MapperCacheUserProfileFunction = void (*)(int);
using MapperUserProfileTouchedFunction = void (*)();

class LibraryExportsTest : public ::testing::Test {
protected:
    kmtest::SharedLibrary library{kmtest::KeymapperFileName()};
};

TEST_F(LibraryExportsTest, LoadsByFileName)
{
    ASSERT_TRUE(library.IsLoaded()) << library.Error();
}

TEST_F(LibraryExportsTest, SettingsReaderIsBoundByPlainNames)
{
    ASSERT_TRUE(library.IsLoaded()) << library.Error();
    auto readSetting = library.Bind<XReadSettingFunction>("XReadSetting");
    auto cacheUserProfile = library.Bind<MapperCacheUserProfileFunction>("MapperCacheUserProfile");
    auto userProfileTouched = library.Bind<MapperUserProfileTouchedFunction>("MapperUserProfileTouched");
    ASSERT_NE(readSetting, nullptr);
    ASSERT_NE(cacheUserProfile, nullptr);
    ASSERT_NE(userProfileTouched, nullptr);

    // No user folder and no base folder: nothing can be read, with the cache on or off.
    DWORD value = 0xDEADBEEF;
    EXPECT_EQ(readSetting(2, 0xFC00, nullptr, TEXT("KEYBOARD_Editor"), TEXT("NONE"), 0, &value, 4), 0);
    cacheUserProfile(1);
    EXPECT_EQ(readSetting(2, 0xFC00, nullptr, TEXT("KEYBOARD_Editor"), TEXT("NONE"), 0, &value, 4), 0);
    userProfileTouched();
    cacheUserProfile(0);
    EXPECT_EQ(value, 0xDEADBEEFu);
}

}  // namespace
