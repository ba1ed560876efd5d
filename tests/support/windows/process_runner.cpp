#include "tests/support/process_runner.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/win32.h"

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

// One word of a command line as the C runtime splits it again.
std::wstring Quoted(const std::wstring& word)
{
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
        } else {
            quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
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

std::string ReadAndRemove(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::error_code ignored;
    fs::remove(file, ignored);
    // A program's text-mode output ends its lines with CR LF here.
    std::string lines;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            lines += text[i];
        }
    }
    return lines;
}

// Output goes to files rather than pipes, so that a talkative program
// never blocks on a full pipe while the test waits for it.
int Spawn(const fs::path& program, const std::vector<std::string>& arguments, HANDLE out, HANDLE err)
{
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
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                        &process)) {
        return -1;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}

}  // namespace

ProcessResult RunProgram(const std::string& fileName, const std::vector<std::string>& arguments)
{
    const std::wstring stem = L"kmtest-process-" + std::to_wstring(GetCurrentProcessId());
    const fs::path outFile = fs::temp_directory_path() / (stem + L".out");
    const fs::path errFile = fs::temp_directory_path() / (stem + L".err");
    ProcessResult result;
    const HANDLE out = InheritableFile(outFile);
    const HANDLE err = InheritableFile(errFile);
    if (out != INVALID_HANDLE_VALUE && err != INVALID_HANDLE_VALUE) {
        result.status = Spawn(ProgramFolder() / FromUtf8(fileName), arguments, out, err);
    }
    for (const HANDLE file : {out, err}) {
        if (file != INVALID_HANDLE_VALUE) {
            CloseHandle(file);
        }
    }
    result.out = ReadAndRemove(outFile);
    result.err = ReadAndRemove(errFile);
    return result;
}

}  // namespace kmtest
