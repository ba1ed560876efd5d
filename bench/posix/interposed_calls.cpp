// Calls that the shared libraries make to the host's command service and to
// the C library, defined here in the program so that the dynamic linker binds
// the libraries to these first; each marks or counts the call and forwards it
// to the definition that comes next in the search order.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "bench/posix/allocation_count.h"
#include "bench/posix/file_activity.h"
#include "host/command_service.h"

namespace kmbench {

namespace {

std::uint64_t g_flushes = 0;
std::uint64_t g_renames = 0;

template <typename Function>
Function Next(const char* name)
{
    void* symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) {
        std::fprintf(stderr, "kmbench: no next definition of %s\n", name);
        std::abort();
    }
    return reinterpret_cast<Function>(symbol);
}

}  // namespace

bool HostCallsInterposed()
{
    return dlsym(RTLD_DEFAULT, "PILOT_FireCommand") == reinterpret_cast<void*>(&PILOT_FireCommand) &&
           dlsym(RTLD_DEFAULT, "PILOT_IsCommandChecked") == reinterpret_cast<void*>(&PILOT_IsCommandChecked) &&
           dlsym(RTLD_DEFAULT, "PILOT_GetFocusModuleName") == reinterpret_cast<void*>(&PILOT_GetFocusModuleName);
}

FileActivity CurrentFileActivity()
{
    FileActivity activity;
    activity.flushes = g_flushes;
    activity.renames = g_renames;
    std::ifstream io("/proc/self/io");
    for (std::string name; io >> name;) {
        std::uint64_t value = 0;
        io >> value;
        if (name == "wchar:") {
            activity.bytesWritten = value;
        } else if (name == "syscw:") {
            activity.writeCalls = value;
        }
    }
    return activity;
}

FileActivity operator-(const FileActivity& later, const FileActivity& earlier)
{
    return FileActivity{later.bytesWritten - earlier.bytesWritten, later.writeCalls - earlier.writeCalls,
                        later.flushes - earlier.flushes, later.renames - earlier.renames};
}

}  // namespace kmbench

using kmbench::CallScope;
using kmbench::CallSide;

extern "C" {

int PILOT_IsCommandChecked(const WCHAR* pszModule, UINT nCmd)
{
    static const auto next = kmbench::Next<int (*)(const WCHAR*, UINT)>("PILOT_IsCommandChecked");
    const CallScope host(CallSide::Host);
    return next(pszModule, nCmd);
}

int PILOT_FireCommand(const WCHAR* pszModule, UINT nCmd, LONG lToggle, int nReserved, MSG* pMsg)
{
    static const auto next = kmbench::Next<int (*)(const WCHAR*, UINT, LONG, int, MSG*)>("PILOT_FireCommand");
    const CallScope host(CallSide::Host);
    return next(pszModule, nCmd, lToggle, nReserved, pMsg);
}

int PILOT_GetFocusModuleName(WCHAR* pszBuffer, UINT nCapacity)
{
    static const auto next = kmbench::Next<int (*)(WCHAR*, UINT)>("PILOT_GetFocusModuleName");
    const CallScope host(CallSide::Host);
    return next(pszBuffer, nCapacity);
}

__attribute__((visibility("default"))) int fsync(int fd)
{
    static const auto next = kmbench::Next<int (*)(int)>("fsync");
    ++kmbench::g_flushes;
    return next(fd);
}

__attribute__((visibility("default"))) int fdatasync(int fd)
{
    static const auto next = kmbench::Next<int (*)(int)>("fdatasync");
    ++kmbench::g_flushes;
    return next(fd);
}

__attribute__((visibility("default"))) int rename(const char* from, const char* to) noexcept
{
    static const auto next = kmbench::Next<int (*)(const char*, const char*)>("rename");
    ++kmbench::g_renames;
    return next(from, to);
}

}  // extern "C"
