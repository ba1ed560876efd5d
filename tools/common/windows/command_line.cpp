/*
 * Fetches arguments and environment values through the wide Windows calls, ignoring main's narrow
 * ones, and converts them to UTF-8.
 */
#include "tools/common/utf8_text.h"

#include <memory>

#include "platform/win32.h"

#include <shellapi.h>

namespace kmtools {

namespace {

// CommandLineToArgvW returns one block holding the pointers and the words, which LocalFree
// releases as a whole.
struct LocalMemory {
    void operator()(LPWSTR* words) const { LocalFree(words); }
};

}  // namespace

std::vector<std::string> Utf8Arguments(int, char**)
{
    int count = 0;
    const std::unique_ptr<LPWSTR, LocalMemory> words(CommandLineToArgvW(GetCommandLineW(), &count));
    std::vector<std::string> arguments;
    for (int i = 1; words != nullptr && i < count; ++i) {
        arguments.push_back(ToUtf8(words.get()[i]));
    }
    return arguments;
}

std::optional<std::string> Utf8Environment(const char* name)
{
    const WideString wideName = FromUtf8(name);
    const DWORD needed = GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (needed == 0) {
        return std::nullopt;
    }
    WideString value(needed, WCHAR{0});
    const DWORD length = GetEnvironmentVariableW(wideName.c_str(), value.data(), needed);
    // The measured size includes the terminator, the copied length does not; a length not below it
    // means the value grew between the calls.
    value.resize(length < needed ? length : 0);
    return ToUtf8(value);
}

void UseUtf8Console() { SetConsoleOutputCP(CP_UTF8); }

}  // namespace kmtools
