// Another program's hold of a settings lock file, as the settings store takes
// it on each system: the test process locks the file itself, so the tool it
// starts finds the lock taken by a program other than its own.
#pragma once

#include <filesystem>
#include <memory>

namespace kmtest {

class HeldLockFile {
public:
    // Creates the lock file when missing and locks it, without waiting.
    explicit HeldLockFile(const std::filesystem::path& file);
    ~HeldLockFile();  // ends the lock
    HeldLockFile(const HeldLockFile&) = delete;
    HeldLockFile& operator=(const HeldLockFile&) = delete;

    bool Held() const { return m_held; }

private:
    struct OpenFile;  // the system's handle of the open lock file
    std::unique_ptr<OpenFile> m_file;
    bool m_held = false;
};

}  // namespace kmtest
