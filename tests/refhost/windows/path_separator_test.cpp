/*
 * Checks that ExtendPath joins its parts with backslashes and also turns the forward slashes
 * inside them.
 */
#include <gtest/gtest.h>

#include <string>

#include "host/utility_library.h"

TEST(WindowsPathTest, JoinsWithBackslash)
{
    WCHAR out[XPATH_CAPACITY];
    ExtendPath(out, TEXT("C:/base"), TEXT("All users/Settings"), TEXT("Settings.ini"));
    EXPECT_EQ(std::basic_string<WCHAR>(TEXT("C:\\base\\All users\\Settings\\Settings.ini")), out);
}
