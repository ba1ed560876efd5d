// The path operations of the file layer that are the same on every system.
#include "refhost/file_system.h"

#include <atomic>
#include <chrono>
#include <random>

namespace refhost {

WideString JoinPath(const WideString& folder, const WideString& name)
{
    if (folder.empty() || IsPathSeparator(folder.back())) {
        return folder + name;
    }
    return folder + kPathSeparator + name;
}

WideString TemporaryPathFor(const WideString& path, std::uint64_t token)
{
    constexpr int kSuffixLength = 12;  // 36^12 names: below 2^64, far beyond guessing
    constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::size_t nameStart = path.size();
    while (nameStart > 0 && !IsPathSeparator(path[nameStart - 1])) {
        --nameStart;
    }
    WideString temporary = path.substr(0, nameStart);
    temporary += WCHAR('.');
    temporary.append(path, nameStart, WideString::npos);
    temporary += WCHAR('.');
    for (int i = 0; i < kSuffixLength; ++i) {
        temporary += static_cast<WCHAR>(kDigits[token % 36]);
        token /= 36;
    }
    return temporary;
}

std::uint64_t UnpredictableToken()
{
    try {
        std::random_device source;
        return (static_cast<std::uint64_t>(source()) << 32) ^ source();
    } catch (...) {
        // No random source: the name is then only hard to guess, and the
        // exclusive creation still keeps a planted entry from being used.
        static std::atomic<std::uint64_t> calls{0};
        const auto now = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        return (now * 0x9E3779B97F4A7C15ull) ^ (++calls << 48) ^ reinterpret_cast<std::uintptr_t>(&calls);
    }
}

}  // namespace refhost
