// The settings files of a fuzz run, held in memory: the reference host's file
// layer (refhost/file_system.h) is linked over this store instead of the disk,
// so that one input costs no system call. Paths are compared with '\\' read
// as '/'. Single-threaded, like every fuzz run.
#pragma once

#include <cstddef>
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

// Gives the file a new identity and time with the same bytes, as another
// program's replacement would: every cached copy of it is read again.
void TouchMemoryFile(const WidePath& path);

// Removes the file, if there is one.
void RemoveMemoryFile(const WidePath& path);

// The file's bytes, or nothing when there is no such file.
std::optional<std::string> GetMemoryFile(const WidePath& path);

// The calls that the file layer makes on a disk, which a planned fault hits:
// reading a file is an open and a read; replacing one is an open, a write
// and a flush of the temporary file and the rename over the old one.
enum class FileStep { Open, Read, Write, Flush, Rename };
constexpr std::size_t kFileStepCount = 5;

// From now on the nth call (from 1) of that step fails as a failure on disk
// would: the read gives nothing, the replacement leaves the old file. With
// kill, the process ends at that call: it and every later call that would
// change a file fail, and the files stay as they were after the call before
// it, while reads go on, as a fresh process would read them.
void PlanFileFault(FileStep step, std::size_t nth, bool kill);

// Ends the plan; the path of the file whose call it hit, when its call came.
std::optional<WidePath> EndFileFault();

}  // namespace kmfuzz
