#include "tests/support/process_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/file_bytes.h"

extern char** environ;

namespace kmtest {

namespace {

namespace fs = std::filesystem;

// One started run; output goes to files rather than pipes, so that a
// talkative program never blocks on a full pipe while the test waits.
struct StartedRun {
    pid_t child = -1;
    fs::path out;
    fs::path err;
};

// Starts the program in workingFolder, or in the test's own when it is empty.
StartedRun Start(const fs::path& program, const std::vector<std::string>& arguments, std::size_t index,
                 const fs::path& workingFolder = {})
{
    const std::string stem = "kmtest-process-" + std::to_string(getpid()) + "-" + std::to_string(index);
    StartedRun run{-1, fs::temp_directory_path() / (stem + ".out"), fs::temp_directory_path() / (stem + ".err")};
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, run.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!workingFolder.empty()) {
        posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    }
    pid_t child = 0;
    if (posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        run.child = child;
    }
    posix_spawn_file_actions_destroy(&actions);
    return run;
}

ProcessResult Finish(const StartedRun& run)
{
    ProcessResult result;
    int status = 0;
    // Exit code 3 gives 3, but a run ended by a signal keeps the default -1, as one that never
    // started does.
    if (run.child > 0 && waitpid(run.child, &status, 0) == run.child && WIFEXITED(status)) {
        result.status = WEXITSTATUS(status);
    }
    result.out = TakeFileBytes(run.out);
    result.err = TakeFileBytes(run.err);
    return result;
}

}  // namespace

ProcessResult RunProgram(const std::string& fileName, const std::vector<std::string>& arguments)
{
    return RunProgramsTogether(fileName, {arguments}).front();
}

ProcessResult RunProgramIn(const fs::path& program, const std::vector<std::string>& arguments,
                           const fs::path& workingFolder)
{
    return Finish(Start(program, arguments, 0, workingFolder));
}

std::vector<ProcessResult> RunProgramsTogether(const std::string& fileName,
                                               const std::vector<std::vector<std::string>>& argumentLists)
{
    // The link names the running binary, so the working directory plays no part.
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / fileName;
    std::vector<StartedRun> runs;
    for (const std::vector<std::string>& arguments : argumentLists) {
        runs.push_back(Start(program, arguments, runs.size()));
    }
    std::vector<ProcessResult> results;
    for (const StartedRun& run : runs) {
        results.push_back(Finish(run));
    }
    return results;
}

}  // namespace kmtest
