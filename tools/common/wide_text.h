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

}  // namespace kmtools
