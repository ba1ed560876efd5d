/*
 * Checks how a stored value is copied into a caller's buffer whose size is given in bytes. Text is
 * converted from code page 1252, cut to fit and terminated; a buffer too small for the result
 * reports 0 and stays untouched.
 */
#include "settings/value_delivery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "tests/support/temp_folder.h"

namespace settings {
namespace {

using kmtest::WideString;

constexpr WCHAR kGuard = 0xBEEF;

struct TextCase {
    const char* what;
    std::string value;
    DWORD bufferSize;  // bytes
    LONG result;
    WideString delivered;  // the buffer's characters up to the guard, terminator included
};

TEST(ValueDeliveryTest, TextIsCutToTheBufferAndTerminatedWithinIt)
{
    // A size of 8 bytes holds four characters, so three remain beside the terminator and "abcd"
    // loses its last. A size of 9 gives the same four.
    const TextCase cases[] = {
        {"fits", "abc", 8, 1, WideString(TEXT("abc")) + WCHAR(0)},
        {"one too long", "abcd", 8, 1, WideString(TEXT("abc")) + WCHAR(0)},
        {"much too long", "abcdefghij", 8, 1, WideString(TEXT("abc")) + WCHAR(0)},
        {"odd size rounds down", "abcdefghij", 9, 1, WideString(TEXT("abc")) + WCHAR(0)},
        {"room for the terminator only", "abc", 2, 1, WideString(1, WCHAR(0))},
        {"no room for the terminator", "abc", 1, 0, WideString()},
        {"empty buffer", "abc", 0, 0, WideString()},
        {"empty value", "", 8, 1, WideString(1, WCHAR(0))},
        {"code page 1252 bytes", "\xE9\x80\x9F", 8, 1, WideString(TEXT("\u00E9\u20AC\u0178")) + WCHAR(0)},
    };
    for (const TextCase& row : cases) {
        SCOPED_TRACE(row.what);
        std::array<WCHAR, 8> buffer;
        // All eight characters start as guards, more than any row may fill, so a write past the
        // stated size shows as a missing guard behind the delivered text.
        buffer.fill(kGuard);
        EXPECT_EQ(DeliverText(row.value, buffer.data(), row.bufferSize), row.result);
        const auto guard = std::find(buffer.begin(), buffer.end(), kGuard);
        EXPECT_EQ(WideString(buffer.begin(), guard), row.delivered);
        EXPECT_TRUE(std::all_of(guard, buffer.end(), [](WCHAR ch) { return ch == kGuard; }));
    }
}

TEST(ValueDeliveryTest, NumberNeedsRoomForADword)
{
    std::array<unsigned char, 4> buffer;
    buffer.fill(0xCD);
    EXPECT_EQ(DeliverNumber("1F", buffer.data(), 3), 0);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](unsigned char byte) { return byte == 0xCD; }));
}

}  // namespace
}  // namespace settings
