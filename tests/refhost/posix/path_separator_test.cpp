/*
 * Pins the slash as literal text, without computing the expected separator from the code under
 * test.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/utility_library.h"

TEST(PosixPathTest, JoinsWithSlash)
{
    WCHAR out[XPATH_CAPACITY];
    ExtendPath(out, TEXT("/base"), TEXT("All users\\Settings"), TEXT("Settings.ini"));
    EXPECT_EQ(std::basic_string<WCHAR>(TEXT("/base/All users/Settings/Settings.ini")), out);
}
