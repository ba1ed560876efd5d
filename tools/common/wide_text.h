// Conversions between the host's wide texts and what this program prints.
#pragma once

#include <filesystem>
#include <string>

#include "platform/win32.h"

namespace kmtools {

using WideString = std::basic_string<WCHAR>;

// The text in UTF-8; "(none)" for null.
std::string ToUtf8(const WCHAR* text);

// The path as the wide text that the host's interfaces take.
WideString ToWide(const std::filesystem::path& path);

// Paths to and from the UTF-8 text that the program reads and prints. A
// narrow path means the ANSI code page to Windows' own conversions.
std::filesystem::path PathFromUtf8(const std::string& text);
std::string Utf8Path(const std::filesystem::path& path);

}  // namespace kmtools
