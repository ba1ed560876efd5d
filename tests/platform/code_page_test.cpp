// Code page 1252 and UTF-8 conversions with Windows' table and results.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/win32.h"

namespace {

using WideString = std::basic_string<WCHAR>;

// Checks MultiByteToWideChar and WideCharToMultiByte of the platform layer in both directions
// against fixed characters and bytes. The helpers call each function twice, first without a buffer
// to learn the length and then with one of that size, and pass explicit lengths, so a zero byte is
// text like any other and no terminator is added. The parameterized tests call the functions
// directly, because they are about the lengths and error codes that the helpers hide.
constexpr UINT kWesternEuropean = 1252;

WideString ToWide(UINT codePage, const std::string& bytes)
{
    const int size = static_cast<int>(bytes.size());
    const int needed = MultiByteToWideChar(codePage, 0, bytes.data(), size, nullptr, 0);
    WideString text(static_cast<std::size_t>(needed), 0);
    const int written = MultiByteToWideChar(codePage, 0, bytes.data(), size, text.data(), needed);
    EXPECT_EQ(needed, written);
    return text;
}

struct Narrowed {
    std::string bytes;
    BOOL usedDefault = FALSE;
};

// Best-fit substitutes are turned off, so U+0100 becomes the default character and not a plain A.
// The size query can do without defaultChar because '?' and '*' both take one byte.
Narrowed ToCp1252(const WideString& text, const char* defaultChar = nullptr)
{
    const int length = static_cast<int>(text.size());
    const int needed =
        WideCharToMultiByte(kWesternEuropean, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr, 0, nullptr, nullptr);
    Narrowed result;
    result.bytes.resize(static_cast<std::size_t>(needed));
    const int written = WideCharToMultiByte(kWesternEuropean, WC_NO_BEST_FIT_CHARS, text.data(), length,
                                            result.bytes.data(), needed, defaultChar, &result.usedDefault);
    EXPECT_EQ(needed, written);
    return result;
}

std::string ToUtf8(const WideString& text, DWORD flags = 0)
{
    const int length = static_cast<int>(text.size());
    // No default character and no pointer for its use are passed: Windows refuses both for UTF-8.
    const int needed = WideCharToMultiByte(CP_UTF8, flags, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(needed), '\0');
    WideCharToMultiByte(CP_UTF8, flags, text.data(), length, bytes.data(), needed, nullptr, nullptr);
    return bytes;
}

TEST(CodePage1252, EveryByteSurvivesARoundTrip)
{
    std::string allBytes;
    for (int byte = 0; byte < 256; ++byte) {
        allBytes.push_back(static_cast<char>(byte));
    }
    const WideString text = ToWide(kWesternEuropean, allBytes);
    ASSERT_EQ(256U, text.size());
    const Narrowed back = ToCp1252(text);
    EXPECT_EQ(allBytes, back.bytes);
    // The input holds '?' as a byte of its own, so equal bytes alone would not show whether that
    // one was a replacement.
    EXPECT_FALSE(back.usedDefault);
}

TEST(CodePage1252, MapsTheBlockFrom0x80To0x9FAsWindowsDoes)
{
    // Entry 0 belongs to byte 0x80 and entry 31 to 0x9F. The five bytes 0x81, 0x8D, 0x8F, 0x90 and
    // 0x9D have no character of their own and map to the code of the same number.
    const std::array<WCHAR, 32> expected{
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    for (std::size_t index = 0; index < expected.size(); ++index) {
        const std::string byte(1, static_cast<char>(0x80 + index));
        SCOPED_TRACE(::testing::Message() << "byte 0x" << std::hex << 0x80 + index);
        EXPECT_EQ(WideString(1, expected[index]), ToWide(kWesternEuropean, byte));
        EXPECT_EQ(byte, ToCp1252(WideString(1, expected[index])).bytes);
    }
    // CP_ACP has to mean code page 1252 here: byte 0x80 gives the euro sign.
    EXPECT_EQ(WideString(1, 0x20AC), ToWide(CP_ACP, "\x80"));
}

TEST(CodePage1252, ReplacesCharactersWithoutAByteAndSaysSo)
{
    // U+0080 and U+009F are on no byte: 0x80 and 0x9F stand for other characters.
    for (const WCHAR character : {WCHAR{0x0080}, WCHAR{0x009F}, WCHAR{0x0100}, WCHAR{0x3042}, WCHAR{0xFFFD}}) {
        SCOPED_TRACE(::testing::Message() << "character U+" << std::hex << static_cast<unsigned>(character));
        const WideString text{WCHAR{'a'}, character, WCHAR{'b'}};
        const Narrowed asQuestionMark = ToCp1252(text);
        EXPECT_EQ("a?b", asQuestionMark.bytes);
        EXPECT_TRUE(asQuestionMark.usedDefault);
        EXPECT_EQ("a*b", ToCp1252(text, "*").bytes);
    }
}

TEST(Utf8, RoundTripsEveryPlane)
{
    // One, two, three and four bytes in UTF-8. The last two units are a surrogate pair for one
    // character: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written F0 9F 98 80.
    const WideString text{WCHAR{'a'}, WCHAR{0x00E9}, WCHAR{0x20AC}, WCHAR{0xD83D}, WCHAR{0xDE00}};
    const std::string bytes = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
    EXPECT_EQ(bytes, ToUtf8(text));
    EXPECT_EQ(text, ToWide(CP_UTF8, bytes));
}

TEST(Utf8, ReplacesUnpairedSurrogatesUnlessAskedToRefuse)
{
    // The low surrogate stands before the high one, so the two do not form a pair and each becomes
    // U+FFFD, EF BF BD.
    const WideString text{WCHAR{'a'}, WCHAR{0xDC00}, WCHAR{0xD800}};
    EXPECT_EQ("a\xEF\xBF\xBD\xEF\xBF\xBD", ToUtf8(text));

    std::array<char, 16> buffer{};
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(0, WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text.data(), 3, buffer.data(), 16, nullptr,
                                     nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION), GetLastError());
}

TEST(Utf8, ReplacesMalformedBytesUnlessAskedToRefuse)
{
    // C3 opens a two-byte sequence that '(' cannot continue; C3 alone is replaced and '(' is kept.
    EXPECT_EQ((WideString{WCHAR{'a'}, WCHAR{0xFFFD}, WCHAR{'('}}), ToWide(CP_UTF8, "a\xC3("));
    // A cut-off sequence gives one replacement for both of its bytes. The literal is split because
    // the c would otherwise be read as a further digit of the escape.
    EXPECT_EQ((WideString{WCHAR{0xFFFD}, WCHAR{'c'}}), ToWide(CP_UTF8, "\xE2\x82" "c"));
    EXPECT_EQ((WideString{WCHAR{'x'}, WCHAR{0xFFFD}}), ToWide(CP_UTF8, "x\x80"));

    std::array<WCHAR, 16> buffer{};
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(0, MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "a\xC3(", 3, buffer.data(), 16));
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_UNICODE_TRANSLATION), GetLastError());
}

// Lengths, size queries and short buffers, alike for every code page and direction.
class ConversionResult : public ::testing::TestWithParam<UINT> {};

TEST_P(ConversionResult, NulTerminatedSourceCountsItsTerminator)
{
    // A length of -1 reads up to the terminator and counts it, giving 4 for three letters; a
    // length of 3 gives 3.
    const WCHAR* wide = TEXT("abc");
    std::array<char, 8> bytes{};
    EXPECT_EQ(4, WideCharToMultiByte(GetParam(), 0, wide, -1, nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(4, WideCharToMultiByte(GetParam(), 0, wide, -1, bytes.data(), 8, nullptr, nullptr));
    EXPECT_EQ(std::string("abc"), std::string(bytes.data()));
    EXPECT_EQ(3, WideCharToMultiByte(GetParam(), 0, wide, 3, nullptr, 0, nullptr, nullptr));

    std::array<WCHAR, 8> back{};
    EXPECT_EQ(4, MultiByteToWideChar(GetParam(), 0, "abc", -1, nullptr, 0));
    EXPECT_EQ(4, MultiByteToWideChar(GetParam(), 0, "abc", -1, back.data(), 8));
    EXPECT_EQ(WideString(wide), WideString(back.data()));
}

TEST_P(ConversionResult, ShortOutputFailsWithoutWritingPastIt)
{
    std::array<char, 8> bytes{};
    // The text needs 7 units and 3 are offered. What the first three hold after the failure is
    // left open; the five marks behind them must stand.
    bytes.fill('#');
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(0, WideCharToMultiByte(GetParam(), 0, TEXT("abcdef"), -1, bytes.data(), 3, nullptr, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    EXPECT_EQ(std::string(5, '#'), std::string(bytes.data() + 3, 5));

    std::array<WCHAR, 8> wide{};
    wide.fill(TEXT('#'));
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(0, MultiByteToWideChar(GetParam(), 0, "abcdef", -1, wide.data(), 3));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), GetLastError());
    EXPECT_EQ(WideString(5, TEXT('#')), WideString(wide.data() + 3, 5));
}

TEST_P(ConversionResult, RefusesAnEmptySourceAndAMissingOutput)
{
    std::array<char, 8> bytes{};
    std::array<WCHAR, 8> wide{};
    SetLastError(ERROR_SUCCESS);
    // A length of 0 is an error and not an empty text.
    EXPECT_EQ(0, WideCharToMultiByte(GetParam(), 0, TEXT("abc"), 0, bytes.data(), 8, nullptr, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    SetLastError(ERROR_SUCCESS);
    // A null buffer is a size query only together with size 0; with size 8 it is refused.
    EXPECT_EQ(0, WideCharToMultiByte(GetParam(), 0, TEXT("abc"), -1, nullptr, 8, nullptr, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(0, MultiByteToWideChar(GetParam(), 0, "abc", 0, wide.data(), 8));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(0, MultiByteToWideChar(GetParam(), 0, nullptr, -1, wide.data(), 8));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

// Each ConversionResult test runs once for each page, with names ending in CodePage1252 or
// CodePage65001.
INSTANTIATE_TEST_SUITE_P(CodePages, ConversionResult, ::testing::Values(kWesternEuropean, UINT{CP_UTF8}),
                         [](const ::testing::TestParamInfo<UINT>& page) {
                             return "CodePage" + std::to_string(page.param);
                         });

TEST(CodePage, UnknownCodePageIsRefused)
{
    std::array<char, 8> bytes{};
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(0, WideCharToMultiByte(12345, 0, TEXT("abc"), 3, bytes.data(), 8, nullptr, nullptr));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_PARAMETER), GetLastError());
}

}  // namespace
