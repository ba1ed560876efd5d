// Text as this program reads and prints it, UTF-8, and as the host's
// interfaces take it, wide (UTF-16): conversions both ways, the settings
// files' code page 1252, paths, and the program's arguments and environment.
// Windows hands a narrow main() its arguments in the ANSI code page, which
// cannot hold every folder name; the wide originals can.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32.h"

namespace kmtools {

using WideString = std::basic_string<WCHAR>;
using WideView = std::basic_string_view<WCHAR>;

// The text in UTF-8; "(none)" for null.
std::string ToUtf8(const WCHAR* text);
std::string ToUtf8(WideView text);

// UTF-8 as wide text; each malformed sequence becomes U+FFFD.
WideString FromUtf8(std::string_view text);

// Wide text in code page 1252, the encoding of the settings files; nothing
// when the code page has no byte for one of its characters.
std::optional<std::string> ToCodePage1252(WideView text);
WideString FromCodePage1252(std::string_view bytes);

// The path as the wide text that the host's interfaces take.
WideString ToWide(const std::filesystem::path& path);

// Paths to and from the UTF-8 text that the program reads and prints. A
// narrow path means the ANSI code page to Windows' own conversions.
std::filesystem::path PathFromUtf8(const std::string& text);
std::string Utf8Path(const std::filesystem::path& path);

// The arguments after the program's name.
std::vector<std::string> Utf8Arguments(int argc, char** argv);

// An environment variable's value; nothing when it is unset.
std::optional<std::string> Utf8Environment(const char* name);

// Makes a console show the UTF-8 that the program prints; pipes and files
// get the bytes as they are on every system.
void UseUtf8Console();

}  // namespace kmtools
