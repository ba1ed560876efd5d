#include "bench/posix/tool_runs.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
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

// The child's high-water mark of resident memory (VmHWM) as last seen before
// it ended, sampled every few milliseconds. The kernel's ru_maxrss of a
// spawned child starts from this process's own, which the benchmark's
// generated settings make large, so it cannot tell the child's.
long WatchPeak(pid_t child)
{
    const int watch = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    const std::string statusFile = "/proc/" + std::to_string(child) + "/status";
    long peak = 0;
    for (;;) {
        if (std::FILE* in = std::fopen(statusFile.c_str(), "r")) {
            char line[256];
            while (std::fgets(line, sizeof line, in)) {
                long kilobytes = 0;
                if (std::sscanf(line, "VmHWM: %ld kB", &kilobytes) == 1) peak = std::max(peak, kilobytes);
            }
            std::fclose(in);
        }
        pollfd ended{watch, POLLIN, 0};
        // Without a pidfd, one sample; the exit wakes the poll at once.
        if (watch < 0 || ::poll(&ended, 1, 5) != 0) break;
    }
    if (watch >= 0) ::close(watch);
    return peak;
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
        run.peakKilobytes = WatchPeak(child);
        int status = 0;
        if (::waitpid(child, &status, 0) == child && WIFEXITED(status)) {
            run.status = WEXITSTATUS(status);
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
