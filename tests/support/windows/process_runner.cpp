#include "tests/support/process_runner.h"

#include <filesystem>
#include <string>

#include "platform/win32.h"
#include "tests/support/file_bytes.h"
#include "tests/support/start_retry.h"

namespace kmtest {

namespace {

namespace fs = std::filesystem;

std::wstring FromUtf8(const std::string& text)
{
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int needed = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(needed), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), needed);
    return wide;
}

// One word of a command line as the C runtime splits it again: backslashes
// are doubled only where a quote follows them, a quote of the word's own is
// escaped, and every other backslash stands for itself.
std::wstring Quoted(const std::wstring& word)
{
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;  // in a row right before c, already in quoted once
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
        } else {
            quoted.append(c == L'"' ? backslashes + 1 : 0, L'\\');
            backslashes = 0;
        }
        quoted += c;
    }
    quoted.append(backslashes, L'\\');
    return quoted + L"\"";
}

fs::path ProgramFolder()
{
    std::wstring path(MAX_PATH, L'\0');
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(length);
    return fs::path(path).parent_path();
}

HANDLE InheritableFile(const fs::path& file)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

std::string TakeProgramOutput(const fs::path& file)
{
    const std::string text = TakeFileBytes(file);
    // A program's text-mode output ends its lines with CR LF here.
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            lines += text[i];
        }
    }
    return lines;
}

// One started run. Output goes to files rather than pipes, so that a
// talkative program never blocks on a full pipe while the test waits for it.
// Runs started together inherit each other's files too, so the files are
// read only once every run has ended.
struct StartedRun {
    HANDLE process = nullptr;
    fs::path outFile;
    fs::path errFile;
    std::string failure;  // why it did not start
};

// Starts the program in workingFolder, or in the test's own when it is empty.
StartedRun Start(const fs::path& program, const std::vector<std::string>& arguments, std::size_t index,
                 const fs::path& workingFolder = {})
{
    const std::wstring stem =
        L"kmtest-process-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(index);
    StartedRun run{nullptr, fs::temp_directory_path() / (stem + L".out"), fs::temp_directory_path() / (stem + L".err"), {}};
    const HANDLE out = InheritableFile(run.outFile);
    const HANDLE err = InheritableFile(run.errFile);
    if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE) {
        std::wstring line = Quoted(program.wstring());
        for (const std::string& argument : arguments) {
            line += L" " + Quoted(FromUtf8(argument));
        }
        STARTUPINFOW startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out;
        startup.hStdError = err;
        PROCESS_INFORMATION process{};
        const StartOutcome outcome = StartRetrying(
            [&]() -> unsigned long {
                return CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                      workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &process)
                           ? 0
                           : GetLastError();
            },
            [] { Sleep(kStartPauseMilliseconds); });
        if (outcome.error == 0) {
            CloseHandle(process.hThread);
            run.process = process.hProcess;
        } else {
            run.failure = StartFailure(program.filename().string(), outcome);
        }
    } else {
        run.failure = "cannot create the output files of " + program.filename().string();
    }
    for (const HANDLE file : {out, err}) {
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
    }
    return run;
}

int Wait(const StartedRun& run)
{
    if (run.process == nullptr) {
        return -1;
    }
    WaitForSingleObject(run.process, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(run.process, &status);
    CloseHandle(run.process);
    return static_cast<int>(status);
}

// What a run that has ended printed, with its status.
ProcessResult Collected(const StartedRun& run, int status)
{
    return ProcessResult{status, TakeProgramOutput(run.outFile), TakeProgramOutput(run.errFile) + run.failure};
}

}  // namespace

ProcessResult RunProgram(const std::string& fileName, const std::vector<std::string>& arguments)
{
    return RunProgramsTogether(fileName, {arguments}).front();
}

ProcessResult RunProgramIn(const fs::path& program, const std::vector<std::string>& arguments,
                           const fs::path& workingFolder)
{
    const StartedRun run = Start(program, arguments, 0, workingFolder);
    const int status = Wait(run);
    return Collected(run, status);
}

std::vector<ProcessResult> RunProgramsTogether(const std::string& fileName,
                                               const std::vector<std::vector<std::string>>& argumentLists)
{
    const fs::path program = ProgramFolder() / FromUtf8(fileName);
    std::vector<StartedRun> runs;
    for (const std::vector<std::string>& arguments : argumentLists) {
        runs.push_back(Start(program, arguments, runs.size()));
    }
    std::vector<int> statuses;
    for (const StartedRun& run : runs) {
        statuses.push_back(Wait(run));
    }
    std::vector<ProcessResult> results;
    for (std::size_t index = 0; index < runs.size(); ++index) {
        results.push_back(Collected(runs[index], statuses[index]));
    }
    return results;
}

}  // namespace kmtest
