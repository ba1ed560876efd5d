// An import from a file without end, a device or a pipe: the tool reads one
// byte past the size limit and refuses, instead of growing until it is killed.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <thread>

#include "tests/tools/keymap_fixture.h"
#include "tools/keymap/bounded_json.h"

namespace {

using KeymapImportStream = kmtest::KeymapFixture;

TEST_F(KeymapImportStream, AFileWithoutEndIsRefusedAsTooLarge)
{
    // The writer of the pipe finds it closed once the tool has read enough.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string pipe = (Temp() / "keys.pipe").string();
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::thread writer([&pipe] {
        if (std::FILE* out = std::fopen(pipe.c_str(), "wb")) {
            const std::string block(1 << 16, ' ');
            while (std::fwrite(block.data(), 1, block.size(), out) == block.size()) {
            }
            std::fclose(out);
        }
    });
    for (const std::string& file : {std::string("/dev/zero"), pipe}) {
        const kmtest::ProcessResult result = Run({"import", file, "--json"});
        EXPECT_EQ(result.status, 1) << file;
        const nlohmann::json error = nlohmann::json::parse(result.out)["error"];
        EXPECT_EQ(error["code"], "invalid-file") << file;
        EXPECT_EQ(error["problems"][0]["code"], "too-large") << file;
        EXPECT_FALSE(std::filesystem::exists(UserFile().string() + ".backup")) << file;
    }
    // A writer still waiting for a reader (the tool refused before it opened the pipe) is let go.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    if (reader >= 0) {
        close(reader);
    }
    writer.join();
}

}  // namespace
