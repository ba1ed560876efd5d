// The "%x" reading of the locale's language number, which decides whether
// the special key is removed.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "stored_format/hex_numbers.h"
#include "tests/support/temp_folder.h"

namespace {

TEST(HexScan, ReadsTheWayTheHexadecimalFormatScans)
{
    struct Case {
        const char* text;
        std::optional<DWORD> expected;
    };
    // Scanning skips leading blanks, takes a sign and a 0x prefix, and stops at the first
    // character that is no hexadecimal digit. A prefix without digits still reads as 0, while a
    // text without any number gives nothing. Minus wraps, so -1 is FFFFFFFF, and of 1234567890
    // only the low 32 bits remain, 34567890.
    const Case cases[] = {
        {"0411", 0x411},
        {"0409", 0x409},
        {"040c", 0x40C},
        {"040C", 0x40C},
        {"  \t0411", 0x411},
        {"0x411", 0x411},
        {"0X0411", 0x411},
        {"+411", 0x411},
        {"-1", 0xFFFFFFFF},
        {"411 and more", 0x411},
        {"411z", 0x411},
        {"0x", 0},
        {"0xg", 0},
        {"1234567890", 0x34567890},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"zz", std::nullopt},
        {"-", std::nullopt},
        {"x411", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("text \"") + c.text + "\"");
        EXPECT_EQ(c.expected, stored_format::ScanHexNumber(kmtest::Widen(c.text)));
    }
}

}  // namespace
