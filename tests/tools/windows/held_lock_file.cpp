#include "tests/tools/held_lock_file.h"

#include "platform/win32.h"

namespace kmtest {

struct HeldLockFile::OpenFile {
    HANDLE handle;
    ~OpenFile() { CloseHandle(handle); }
};

HeldLockFile::HeldLockFile(const std::filesystem::path& file)
{
    // Not inheritable, so the programs the test starts do not keep it open.
    const HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ | GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        return;
    }
    m_file = std::make_unique<OpenFile>(handle);
    OVERLAPPED first{};  // the store locks the file's first byte
    m_held = LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &first) != 0;
}

HeldLockFile::~HeldLockFile() = default;

}  // namespace kmtest
