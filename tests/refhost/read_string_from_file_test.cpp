/*
 * Writes files into a temporary folder and reads them back through ReadStringFromFileA, which
 * returns a terminated heap buffer owned by the caller, or null on failure.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "host/utility_library.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace {

// The buffer belongs to the process heap, so delete or free would be the wrong release. unique_ptr
// skips this call for null.
struct HeapText {
    void operator()(char* text) const { EXPECT_NE(0, HeapFree(GetProcessHeap(), 0, text)); }
};
using HeapTextPtr = std::unique_ptr<char, HeapText>;

HeapTextPtr Read(const std::filesystem::path& path)
{
    return HeapTextPtr(ReadStringFromFileA(kmtest::ToWide(path).c_str(), 1252));
}

class ReadStringFromFileTest : public ::testing::Test {
protected:
    kmtest::TempFolder m_folder;
};

TEST_F(ReadStringFromFileTest, DeliversBytesUnchangedAndTerminated)
{
    std::string bytes = "[KEYBOARD_Mixer]\r\nNone=\"x\"\r\n";
    // All 128 bytes above ASCII go in, so any conversion through the code page argument would
    // show.
    for (int b = 0x80; b <= 0xFF; ++b) {
        bytes.push_back(static_cast<char>(b));
    }
    bytes += "\r\n";
    const auto path = m_folder.Path() / "Settings.ini";
    kmtest::WriteFileBytes(path, bytes);

    const HeapTextPtr text = Read(path);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(0, std::memcmp(bytes.data(), text.get(), bytes.size()));
    // The terminator lies just past the file's own bytes.
    EXPECT_EQ('\0', text.get()[bytes.size()]);
}

TEST_F(ReadStringFromFileTest, EmptyFileGivesEmptyText)
{
    const auto path = m_folder.Path() / "empty.ini";
    kmtest::WriteFileBytes(path, "");
    const HeapTextPtr text = Read(path);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ('\0', text.get()[0]);
}

TEST_F(ReadStringFromFileTest, UnreadablePathGivesNull)
{
    EXPECT_EQ(nullptr, Read(m_folder.Path() / "missing.ini"));
    EXPECT_EQ(nullptr, Read(m_folder.Path() / "no folder" / "Settings.ini"));
    // The folder itself exists but can't be read as a file.
    EXPECT_EQ(nullptr, Read(m_folder.Path()));
    EXPECT_EQ(nullptr, ReadStringFromFileA(nullptr, 1252));
}

}  // namespace
