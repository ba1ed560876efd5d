// ReadStringFromFileA sizes its block by the file once; a file that holds
// more than its size said when it was opened (here a pipe, whose size reads
// as 0) is read whole all the same, the block growing with what is kept.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "host/utility_library.h"
#include "tests/support/temp_folder.h"

namespace {

struct GrownHeapText {
    void operator()(char* text) const { HeapFree(GetProcessHeap(), 0, text); }
};

TEST(ReadStringGrowthTest, ReadsMoreThanTheSizeAtOpeningWhole)
{
    kmtest::TempFolder folder;
    const std::string path = (folder.Path() / "Settings.ini").string();
    ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600));
    std::string bytes;
    for (int line = 0; bytes.size() < 200000; ++line) {
        bytes += "[KEYBOARD_Module" + std::to_string(line) + "]\r\nNONE_DW=1\r\nNONE_SZ=00000041:00000001;\r\n";
    }
    std::thread writer([&] {
        const int fd = ::open(path.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        for (std::size_t at = 0; at < bytes.size();) {
            const ssize_t wrote = ::write(fd, bytes.data() + at, std::min<std::size_t>(4096, bytes.size() - at));
            ASSERT_GT(wrote, 0);
            at += static_cast<std::size_t>(wrote);
        }
        ::close(fd);
    });
    const std::unique_ptr<char, GrownHeapText> text(ReadStringFromFileA(kmtest::ToWide(path).c_str(), 1252));
    writer.join();
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(bytes.size(), std::strlen(text.get()));
    EXPECT_EQ(0, std::memcmp(bytes.data(), text.get(), bytes.size()));
}

}  // namespace
