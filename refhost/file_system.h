// The few file operations of the reference host that differ between systems.
// One implementation per system: refhost/posix/file_system.cpp and
// refhost/windows/file_system.cpp, chosen by the build.
#pragma once

#include <optional>
#include <string>

#include "platform/win32.h"

namespace refhost {

using WideString = std::basic_string<WCHAR>;

// The whole file's bytes, or nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const WideString& path);

}  // namespace refhost
