#include "tests/tools/held_lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace kmtest {

struct HeldLockFile::OpenFile {
    int fd;
    ~OpenFile() { ::close(fd); }
};

HeldLockFile::HeldLockFile(const std::filesystem::path& file)
{
    // Close on exec: the programs the test starts would share the lock otherwise.
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        return;
    }
    m_file = std::make_unique<OpenFile>(fd);
    m_held = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

HeldLockFile::~HeldLockFile() = default;

}  // namespace kmtest
