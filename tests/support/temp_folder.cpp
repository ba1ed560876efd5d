/*
 * Creates uniquely named temporary folders and converts paths and UTF-8 text to WideString through
 * UTF-16.
 */
#include "tests/support/temp_folder.h"

#include <atomic>
#include <chrono>
#include <random>
#include <system_error>

namespace kmtest {

WideString ToWide(const std::filesystem::path& path)
{
    const std::u16string text = path.u16string();
    return WideString(text.begin(), text.end());
}

WideString Widen(const std::string& text)
{
    // char8_t marks the bytes as UTF-8, whatever the system's narrow encoding.
    return ToWide(std::filesystem::path(std::u8string(text.begin(), text.end())));
}

TempFolder::TempFolder()
{
    // Tells apart folders that one process makes within the same clock tick.
    static std::atomic<unsigned> counter{0};
    std::random_device entropy;
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    const std::string name = "kmtest-" + std::to_string(entropy()) + "-" + std::to_string(stamp) + "-" +
                             std::to_string(counter++);
    m_path = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(m_path);
}

TempFolder::~TempFolder()
{
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

}  // namespace kmtest
