// A shared object preloaded into a program under test (LD_PRELOAD) that makes
// the Nth file call of one kind fail, or kills the program just before it,
// for the files below one folder only. Chosen by the environment:
//
//   KM_FAULT_FOLDER  the folder whose files are watched (an absolute path);
//                    calls on other files, the terminal and pipes pass through
//   KM_FAULT_KIND    open, read, write, fsync, rename or close
//   KM_FAULT_AT      N: the Nth watched call of that kind is the faulty one
//   KM_FAULT_ACTION  EIO or ENOSPC: the call fails with that error and does
//                    nothing (a close still releases its descriptor, as the
//                    system's does); kill: SIGKILL before the call is made
//   KM_FAULT_REPORT  a file that gets, when the program ends normally, one
//                    line "KIND COUNT" per kind with the watched calls made
//
// Without KM_FAULT_KIND the shim only counts. Kinds group the calls of one
// job: open takes open, openat, creat and fopen; read takes read, pread and
// readv; write takes write, pwrite and writev; fsync takes fdatasync too;
// rename takes renameat and renameat2; close takes fclose.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

enum Kind { kOpen, kRead, kWrite, kFsync, kRename, kClose, kKindCount };
constexpr std::array<const char*, kKindCount> kKindNames{"open", "read", "write", "fsync", "rename", "close"};

constexpr int kMostDescriptors = 4096;

struct Plan {
    char folder[4096] = {};
    std::size_t folderLength = 0;
    int kind = -1;  // none: count only
    long at = 0;
    int error = 0;  // 0 with kill
    bool kill = false;
    const char* report = nullptr;
};

Plan g_plan;
std::atomic<bool> g_ready{false};
std::array<std::atomic<long>, kKindCount> g_counts{};
std::array<std::atomic<bool>, kMostDescriptors> g_watched{};

void ReadPlan()
{
    if (g_ready.load()) {
        return;
    }
    if (const char* folder = std::getenv("KM_FAULT_FOLDER")) {
        std::snprintf(g_plan.folder, sizeof g_plan.folder, "%s", folder);
        g_plan.folderLength = std::strlen(g_plan.folder);
        while (g_plan.folderLength > 1 && g_plan.folder[g_plan.folderLength - 1] == '/') {
            g_plan.folder[--g_plan.folderLength] = '\0';
        }
    }
    if (const char* kind = std::getenv("KM_FAULT_KIND")) {
        for (int k = 0; k < kKindCount; ++k) {
            if (std::strcmp(kind, kKindNames[static_cast<std::size_t>(k)]) == 0) {
                g_plan.kind = k;
            }
        }
    }
    if (const char* at = std::getenv("KM_FAULT_AT")) {
        g_plan.at = std::strtol(at, nullptr, 10);
    }
    if (const char* action = std::getenv("KM_FAULT_ACTION")) {
        g_plan.kill = std::strcmp(action, "kill") == 0;
        g_plan.error = std::strcmp(action, "ENOSPC") == 0 ? ENOSPC : EIO;
    }
    g_plan.report = std::getenv("KM_FAULT_REPORT");
    g_ready.store(true);
}

// The next function of that name after this object: the C library's (or a
// sanitizer's interceptor in front of it).
template <typename Function>
Function Next(const char* name)
{
    return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

bool IsWatchedPath(const char* path)
{
    ReadPlan();
    if (path == nullptr || g_plan.folderLength == 0) {
        return false;
    }
    if (path[0] != '/') {
        // Relative paths are joined to the working folder before comparing.
        char joined[8192];
        char here[4096];
        if (getcwd(here, sizeof here) == nullptr) {
            return false;
        }
        std::snprintf(joined, sizeof joined, "%s/%s", here, path);
        return IsWatchedPath(joined);
    }
    return std::strncmp(path, g_plan.folder, g_plan.folderLength) == 0 &&
           (path[g_plan.folderLength] == '/' || path[g_plan.folderLength] == '\0');
}

bool IsWatchedDescriptor(int fd)
{
    return fd >= 0 && fd < kMostDescriptors && g_watched[static_cast<std::size_t>(fd)].load();
}

void Watch(int fd, bool watched)
{
    if (fd >= 0 && fd < kMostDescriptors) {
        g_watched[static_cast<std::size_t>(fd)].store(watched);
    }
}

// Counts one watched call; true when it is the one to fail (errno is set).
// Kills the process instead when the plan says so.
bool Faulty(Kind kind)
{
    ReadPlan();
    const long number = ++g_counts[static_cast<std::size_t>(kind)];
    if (g_plan.kind != kind || number != g_plan.at) {
        return false;
    }
    if (g_plan.kill) {
        ::kill(getpid(), SIGKILL);
    }
    errno = g_plan.error;
    return true;
}

// Written with the bare system call, which no watched path reaches.
__attribute__((destructor)) void WriteReport()
{
    if (!g_ready.load() || g_plan.report == nullptr) {
        return;
    }
    const int fd = static_cast<int>(
        syscall(SYS_openat, AT_FDCWD, g_plan.report, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd < 0) {
        return;
    }
    char text[512];
    int length = 0;
    for (std::size_t k = 0; k < kKindCount; ++k) {
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), "%s %ld\n",
                                kKindNames[k], g_counts[k].load());
    }
    syscall(SYS_write, fd, text, static_cast<std::size_t>(length));
    syscall(SYS_close, fd);
}

mode_t ModeOf(int flags, va_list arguments)
{
    return (flags & (O_CREAT | O_TMPFILE)) != 0 ? static_cast<mode_t>(va_arg(arguments, unsigned)) : 0;
}

int OpenWatched(const char* path, int fd)
{
    if (IsWatchedPath(path)) {
        Watch(fd, true);
    }
    return fd;
}

}  // namespace

extern "C" {

static int OpenPathWatched(const char* symbol, const char* path, int flags, mode_t mode)
{
    if (IsWatchedPath(path) && Faulty(kOpen)) {
        return -1;
    }
    return OpenWatched(path, Next<int (*)(const char*, int, ...)>(symbol)(path, flags, mode));
}

int open(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenPathWatched("open", path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenPathWatched("open64", path, flags, mode);
}

// Paths relative to a folder descriptor other than the working folder are
// not watched: nothing under test opens files that way.
static int OpenAtWatched(const char* symbol, int folder, const char* path, int flags, mode_t mode)
{
    const bool watched = (folder == AT_FDCWD || path[0] == '/') && IsWatchedPath(path);
    if (watched && Faulty(kOpen)) {
        return -1;
    }
    const int fd = Next<int (*)(int, const char*, int, ...)>(symbol)(folder, path, flags, mode);
    Watch(fd, watched);
    return fd;
}

int openat(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenAtWatched("openat", folder, path, flags, mode);
}

int openat64(int folder, const char* path, int flags, ...)
{
    va_list arguments;
    va_start(arguments, flags);
    const mode_t mode = ModeOf(flags, arguments);
    va_end(arguments);
    return OpenAtWatched("openat64", folder, path, flags, mode);
}

int creat(const char* path, mode_t mode)
{
    if (IsWatchedPath(path) && Faulty(kOpen)) {
        return -1;
    }
    return OpenWatched(path, Next<int (*)(const char*, mode_t)>("creat")(path, mode));
}

FILE* fopen(const char* path, const char* mode)
{
    if (IsWatchedPath(path) && Faulty(kOpen)) {
        return nullptr;
    }
    FILE* file = Next<FILE* (*)(const char*, const char*)>("fopen")(path, mode);
    if (file != nullptr) {
        OpenWatched(path, fileno(file));
    }
    return file;
}

FILE* fopen64(const char* path, const char* mode)
{
    if (IsWatchedPath(path) && Faulty(kOpen)) {
        return nullptr;
    }
    FILE* file = Next<FILE* (*)(const char*, const char*)>("fopen64")(path, mode);
    if (file != nullptr) {
        OpenWatched(path, fileno(file));
    }
    return file;
}

ssize_t read(int fd, void* buffer, size_t size)
{
    if (IsWatchedDescriptor(fd) && Faulty(kRead)) {
        return -1;
    }
    return Next<ssize_t (*)(int, void*, size_t)>("read")(fd, buffer, size);
}

ssize_t pread64(int fd, void* buffer, size_t size, off_t offset)
{
    if (IsWatchedDescriptor(fd) && Faulty(kRead)) {
        return -1;
    }
    return Next<ssize_t (*)(int, void*, size_t, off_t)>("pread64")(fd, buffer, size, offset);
}

ssize_t readv(int fd, const iovec* parts, int count)
{
    if (IsWatchedDescriptor(fd) && Faulty(kRead)) {
        return -1;
    }
    return Next<ssize_t (*)(int, const iovec*, int)>("readv")(fd, parts, count);
}

ssize_t write(int fd, const void* buffer, size_t size)
{
    if (IsWatchedDescriptor(fd) && Faulty(kWrite)) {
        return -1;
    }
    return Next<ssize_t (*)(int, const void*, size_t)>("write")(fd, buffer, size);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off_t offset)
{
    if (IsWatchedDescriptor(fd) && Faulty(kWrite)) {
        return -1;
    }
    return Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite64")(fd, buffer, size, offset);
}

ssize_t writev(int fd, const iovec* parts, int count)
{
    if (IsWatchedDescriptor(fd) && Faulty(kWrite)) {
        return -1;
    }
    return Next<ssize_t (*)(int, const iovec*, int)>("writev")(fd, parts, count);
}

int fsync(int fd)
{
    if (IsWatchedDescriptor(fd) && Faulty(kFsync)) {
        return -1;
    }
    return Next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd)
{
    if (IsWatchedDescriptor(fd) && Faulty(kFsync)) {
        return -1;
    }
    return Next<int (*)(int)>("fdatasync")(fd);
}

int rename(const char* from, const char* to)
{
    if ((IsWatchedPath(from) || IsWatchedPath(to)) && Faulty(kRename)) {
        return -1;
    }
    return Next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromFolder, const char* from, int toFolder, const char* to)
{
    if ((IsWatchedPath(from) || IsWatchedPath(to)) && Faulty(kRename)) {
        return -1;
    }
    return Next<int (*)(int, const char*, int, const char*)>("renameat")(fromFolder, from, toFolder, to);
}

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags)
{
    if ((IsWatchedPath(from) || IsWatchedPath(to)) && Faulty(kRename)) {
        return -1;
    }
    return Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(fromFolder, from, toFolder, to,
                                                                                    flags);
}

// A failed close has released the descriptor all the same (Linux), so the
// faulty one is closed before it reports the error.
int close(int fd)
{
    const bool watched = IsWatchedDescriptor(fd);
    Watch(fd, false);
    const bool faulty = watched && Faulty(kClose);
    const int error = errno;
    const int result = Next<int (*)(int)>("close")(fd);
    if (faulty) {
        errno = error;
        return -1;
    }
    return result;
}

int fclose(FILE* file)
{
    const int fd = file != nullptr ? fileno(file) : -1;
    const bool watched = IsWatchedDescriptor(fd);
    Watch(fd, false);
    const bool faulty = watched && Faulty(kClose);
    const int error = errno;
    const int result = Next<int (*)(FILE*)>("fclose")(file);
    if (faulty) {
        errno = error;
        return EOF;
    }
    return result;
}

}  // extern "C"
