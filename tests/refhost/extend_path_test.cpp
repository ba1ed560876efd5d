/*
 * Checks how ExtendPath joins a folder, a subfolder and a file name into a buffer of
 * XPATH_CAPACITY units supplied by the caller. Each test prepares a PathBuffer filled with guard
 * values, lets ExtendPath write into it, then reads the text back and, where length or layout
 * matters, checks that the guard is intact. Expected paths are converted to the build's separator
 * first, so the same tables serve every platform.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>
#include <utility>

#include "host/utility_library.h"
#include "refhost/file_system.h"
#include "tests/support/terminated_text.h"

namespace {

using WideString = std::basic_string<WCHAR>;

// Expectations are written with '/'; the build's own separator is pinned by
// JoinsWithTheSystemsOwnSeparator.
WideString WithSystemSeparators(const WCHAR* text)
{
    // Only slashes are replaced, so an expectation written with a backslash would not be
    // converted.
    WideString result(text);
    std::replace(result.begin(), result.end(), WCHAR('/'), refhost::kPathSeparator);
    return result;
}

// The output buffer, with a guard region behind the path capacity.
class PathBuffer {
public:
    // The value is nonzero, so an untouched buffer never looks terminated.
    static constexpr WCHAR kGuard = 0x7E7E;
    PathBuffer() { m_chars.fill(kGuard); }
    WCHAR* Data() { return m_chars.data(); }
    WideString Text() const
    {
        // The search covers the guard region too; a buffer without a terminator yields a marker
        // text that no case expects.
        return kmtest::TerminatedText(m_chars.data(), m_chars.data() + m_chars.size()).value_or(TEXT("(no terminator)"));
    }
    bool GuardIntact() const
    {
        return std::all_of(m_chars.begin() + XPATH_CAPACITY, m_chars.end(), [](WCHAR c) { return c == kGuard; });
    }

private:
    // The 16 extra units lie beyond what ExtendPath may use, so a write just past the capacity
    // lands in them instead of in foreign memory.
    std::array<WCHAR, XPATH_CAPACITY + 16> m_chars;
};

TEST(ExtendPathTest, JoinsPartsWithOneSeparator)
{
    struct Case {
        const WCHAR* folder;
        const WCHAR* subFolder;
        const WCHAR* file;
        const WCHAR* expected;
    };
    // Separators are merged only where parts meet: "/base\" with "\Settings\" keeps one, while the
    // double one that starts "\\server" stays. A null, empty or separator-only subfolder drops out
    // together with its separator, and a missing folder adds no leading one.
    const Case cases[] = {
        {TEXT("/base"), TEXT("All users\\Settings"), TEXT("Settings.ini"), TEXT("/base/All users/Settings/Settings.ini")},
        {TEXT("/base/"), TEXT("Settings"), TEXT("Settings.ini"), TEXT("/base/Settings/Settings.ini")},
        {TEXT("/base\\"), TEXT("\\Settings\\"), TEXT("/Settings.ini"), TEXT("/base/Settings/Settings.ini")},
        {TEXT("C:\\Users\\anna"), TEXT("Settings"), TEXT("Settings.ini"), TEXT("C:/Users/anna/Settings/Settings.ini")},
        {TEXT("\\\\server\\share"), TEXT("x"), TEXT("f"), TEXT("//server/share/x/f")},
        {TEXT("/"), TEXT("Settings"), TEXT("f"), TEXT("/Settings/f")},
        {TEXT("/base"), nullptr, TEXT("f"), TEXT("/base/f")},
        {TEXT("/base"), TEXT(""), TEXT("f"), TEXT("/base/f")},
        {TEXT("/base"), TEXT("/"), TEXT("f"), TEXT("/base/f")},
        {TEXT("/base"), TEXT("Settings"), nullptr, TEXT("/base/Settings")},
        {nullptr, TEXT("Settings"), TEXT("f"), TEXT("Settings/f")},
        {TEXT(""), TEXT(""), TEXT("f"), TEXT("f")},
        {nullptr, nullptr, nullptr, TEXT("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.expected));
        PathBuffer out;
        ExtendPath(out.Data(), c.folder, c.subFolder, c.file);
        EXPECT_EQ(WithSystemSeparators(c.expected), out.Text());
        EXPECT_TRUE(out.GuardIntact());
    }
}

// Whichever separator the parts were written with, the path takes the
// system's own: a backslash on Windows, a slash elsewhere.
TEST(ExtendPathTest, JoinsWithTheSystemsOwnSeparator)
{
    // This pins the constant itself; the expectations below are built from it and could not reveal
    // a wrong value.
    ASSERT_EQ(static_cast<WCHAR>(std::filesystem::path::preferred_separator), refhost::kPathSeparator);
    const WideString expected = WithSystemSeparators(TEXT("C:/base/All users/Settings/Settings.ini"));
    for (const auto& [folder, subFolder] : {std::pair{TEXT("C:/base"), TEXT("All users/Settings")},
                                            std::pair{TEXT("C:\\base"), TEXT("All users\\Settings")}}) {
        PathBuffer out;
        ExtendPath(out.Data(), folder, subFolder, TEXT("Settings.ini"));
        EXPECT_EQ(expected, out.Text());
    }
}

// Folder "/" + 'a' * n + file "f": n + 3 characters.
TEST(ExtendPathTest, ResultOfCapacityOrMoreLeavesBufferEmpty)
{
    struct Case {
        std::size_t length;
        bool fits;
    };
    // XPATH_CAPACITY - 1 characters and the terminator fill the buffer exactly; one character more
    // no longer fits.
    const Case cases[] = {{XPATH_CAPACITY - 1, true}, {XPATH_CAPACITY, false}, {XPATH_CAPACITY + 500, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "length " << c.length);
        // The three characters subtracted are the leading slash, the separator added by the join
        // and the "f".
        const WideString folder = TEXT("/") + WideString(c.length - 3, 'a');
        PathBuffer out;
        ExtendPath(out.Data(), folder.c_str(), nullptr, TEXT("f"));
        // A path that is too long is dropped whole, since a cut one could name a different file. A
        // buffer left unwritten would fail too, because its marker text isn't empty.
        EXPECT_EQ(c.fits ? c.length : 0u, out.Text().size());
        EXPECT_TRUE(out.GuardIntact());
    }
}

TEST(ExtendPathTest, NullOutputIsIgnored)
{
    // There is nothing to compare: the test passes if the call returns.
    ExtendPath(nullptr, TEXT("/base"), TEXT("x"), TEXT("f"));
}

}  // namespace
