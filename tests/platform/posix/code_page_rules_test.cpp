// Windows' rules for UTF-8 conversions that Wine does not enforce, and the
// handling of malformed UTF-8 in detail.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/win32.h"

namespace {

using WideString = std::basic_string<WCHAR>;

// UTF-8 can encode every character, so a default character has no use there. The two arguments are
// passed one at a time, which shows that either alone is enough for the refusal.
TEST(Utf8Rules, DefaultCharacterArgumentsAreRefused)
{
    std::array<char, 8> bytes{};
    BOOL usedDefault = FALSE;
    // Cleared before each call so that an error left by an earlier one cannot satisfy the check
    // that follows.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, 0, u"a", -1, bytes.data(), 8, nullptr, &usedDefault));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, 0, u"a", -1, bytes.data(), 8, "?", nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

// Checks one flag in each direction. The text and buffers are valid, so the flag is the only
// reason for the call to fail.
TEST(Utf8Rules, FlagsOtherThanRefusingInvalidInputAreRefused)
{
    std::array<char, 8> bytes{};
    std::array<WCHAR, 8> wide{};
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, WC_NO_BEST_FIT_CHARS, u"a", -1, bytes.data(), 8, nullptr, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_FLAGS), GetLastError());
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", -1, wide.data(), 8));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_FLAGS), GetLastError());
}

TEST(CodePage1252Rules, FlagsTheStandInCannotHonourAreRefused)
{
    std::array<char, 8> bytes{};
    std::array<WCHAR, 8> wide{};
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(0, WideCharToMultiByte(1252, 0x200, u"a", -1, bytes.data(), 8, nullptr, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_FLAGS), GetLastError());
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(0, MultiByteToWideChar(1252, 0x2, "a", -1, wide.data(), 8));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_FLAGS), GetLastError());
    // The accepted counterpart: both flags together are taken, and byte 0x81 is not treated as
    // invalid input although code page 1252 assigns it no printable character. The result 2 is one
    // character plus the terminator, which is converted because the length is -1.
    EXPECT_EQ(2, MultiByteToWideChar(1252, MB_PRECOMPOSED | MB_ERR_INVALID_CHARS, "\x81", -1, wide.data(), 8));
}

// A sequence that breaks off counts as one error up to the byte that cannot continue it, and
// decoding resumes at that byte. In E2 82 E2 82 AC the second E2 cannot follow E2 82, so the first
// two bytes give one U+FFFD and the remaining three decode to U+20AC.
TEST(Utf8Decoding, EachMaximalMalformedSequenceBecomesOneReplacement)
{
    constexpr WCHAR R = 0xFFFD;
    struct Case {
        const char* bytes;
        WideString expected;
    };
    // The valid rows mark the limits: F4 8F BF BF is U+10FFFF, the last code point, and becomes a
    // surrogate pair, while EF BB BF is kept as U+FEFF instead of being dropped as a byte order
    // mark. In F4 90 80 80 the 90 is already out of range after F4, so all four bytes are replaced
    // singly.
    const Case cases[] = {
        {"\xC3\xA9", {0x00E9}},
        {"\xF4\x8F\xBF\xBF", {0xDBFF, 0xDFFF}},
        {"\xEF\xBB\xBF", {0xFEFF}},
        {"\xC3", {R}},                       // cut short at the end
        {"\xF0\x9F\x98" "d", {R, u'd'}},     // cut short before an ASCII byte
        {"\xC0\xAF", {R, R}},                // overlong: C0 never starts a sequence
        {"\xE0\x80\xAF", {R, R, R}},         // overlong three-byte form
        {"\xED\xA0\x80", {R, R, R}},         // an encoded surrogate
        {"\xF4\x90\x80\x80", {R, R, R, R}},  // beyond U+10FFFF
        {"\xF5\x80", {R, R}},
        {"\x80\xBF", {R, R}},                // continuation bytes alone
        {"\xE2\x82\xE2\x82\xAC", {R, 0x20AC}},
    };
    for (const Case& c : cases) {
        const std::string bytes(c.bytes);
        SCOPED_TRACE(::testing::PrintToString(bytes));
        std::array<WCHAR, 16> wide{};
        // Passing the exact byte count leaves the terminator out of the input and so out of the
        // returned length. A sequence cut short therefore meets the real end of the input and not
        // a zero byte.
        const int length = MultiByteToWideChar(CP_UTF8, 0, bytes.data(), static_cast<int>(bytes.size()), wide.data(),
                                               static_cast<int>(wide.size()));
        EXPECT_EQ(c.expected, WideString(wide.data(), static_cast<std::size_t>(length)));
    }
}

}  // namespace
