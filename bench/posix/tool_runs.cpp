#include "bench/posix/tool_runs.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <utility>

extern char** environ;

namespace kmbench {

namespace {

std::filesystem::path ProgramFolder()
{
    std::error_code ignored;
    return std::filesystem::read_symlink("/proc/self/exe", ignored).parent_path();
}

}  // namespace

ToolRun RunKeymap(const BenchFolder& folder, const std::vector<std::string>& arguments)
{
    std::vector<std::string> words = {"--settings", folder.base.string(), "--user", "bench"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    return RunBeside("keymap", folder, std::move(words));
}

ToolRun RunBeside(const std::string& name, const BenchFolder& folder, std::vector<std::string> arguments)
{
    const std::string program = (ProgramFolder() / name).string();
    std::vector<std::string> words = {program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    // Output into a file, so that a long report never waits on a pipe.
    const std::string outFile = (folder.base / "keymap-run.out").string();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ToolRun run;
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        struct rusage usage {};
        if (::wait4(child, &status, 0, &usage) == child && WIFEXITED(status)) {
            run.status = WEXITSTATUS(status);
            run.peakKilobytes = usage.ru_maxrss;
        }
    }
    posix_spawn_file_actions_destroy(&actions);
    if (std::FILE* in = std::fopen(outFile.c_str(), "rb")) {
        char block[65536];
        for (std::size_t got; (got = std::fread(block, 1, sizeof block, in)) > 0;) {
            run.out.append(block, got);
        }
        std::fclose(in);
    }
    return run;
}

}  // namespace kmbench
