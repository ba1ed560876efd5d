// A fresh, empty folder for one test, removed with everything in it afterwards.
#pragma once

#include <filesystem>
#include <string>

#include "platform/win32.h"

namespace kmtest {

using WideString = std::basic_string<WCHAR>;

// The path as the wide text that the host's interfaces take.
WideString ToWide(const std::filesystem::path& path);

// A literal or UTF-8 text as wide text (ASCII and Latin-1 test data).
WideString Widen(const std::string& text);

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    WideString WidePath() const { return ToWide(m_path); }

private:
    std::filesystem::path m_path;
};

}  // namespace kmtest
