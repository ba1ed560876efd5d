#include "tests/support/process_runner.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

extern char** environ;

namespace kmtest {

namespace {

namespace fs = std::filesystem;

std::string ReadAndRemove(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::error_code ignored;
    fs::remove(file, ignored);
    return text;
}

// Output goes to files rather than pipes, so that a talkative program
// never blocks on a full pipe while the test waits for it.
int Spawn(const fs::path& program, const std::vector<std::string>& arguments, const fs::path& out,
          const fs::path& err)
{
    std::vector<std::string> words{program.string()};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

}  // namespace

ProcessResult RunProgram(const std::string& fileName, const std::vector<std::string>& arguments)
{
    const fs::path program = fs::read_symlink("/proc/self/exe").parent_path() / fileName;
    std::ostringstream stem;
    stem << "kmtest-process-" << getpid();
    const fs::path out = fs::temp_directory_path() / (stem.str() + ".out");
    const fs::path err = fs::temp_directory_path() / (stem.str() + ".err");
    ProcessResult result;
    result.status = Spawn(program, arguments, out, err);
    result.out = ReadAndRemove(out);
    result.err = ReadAndRemove(err);
    return result;
}

}  // namespace kmtest
