// The settings files of a fuzz run, held in memory: the reference host's file
// layer (refhost/file_system.h) is linked over this store instead of the disk,
// so that one input costs no system call. Paths are compared with '\\' read
// as '/'. Single-threaded, like every fuzz run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/win32.h"

namespace kmfuzz {

using WidePath = std::basic_string<WCHAR>;

// Forgets every file.
void ClearMemoryFiles();

// Creates or replaces the file with bytes, as a new file on disk would be.
void PutMemoryFile(const WidePath& path, std::string_view bytes);

// Removes the file, if there is one.
void RemoveMemoryFile(const WidePath& path);

// The file's bytes, or nothing when there is no such file.
std::optional<std::string> GetMemoryFile(const WidePath& path);

}  // namespace kmfuzz
