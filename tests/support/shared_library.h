// Loads a shared library at run time by file name and finds its exports, as a
// host does that binds the key mapper by name.
#pragma once

#include <string>

namespace kmtest {

class SharedLibrary {
public:
    // Loads the library whose file stands beside the running test program.
    explicit SharedLibrary(const std::string& fileName);
    ~SharedLibrary();
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool IsLoaded() const { return m_handle != nullptr; }
    const std::string& Error() const { return m_error; }

    // The address of an exported name, or null.
    void* Symbol(const char* name) const;

    template <typename Function>
    Function Bind(const char* name) const
    {
        return reinterpret_cast<Function>(Symbol(name));
    }

private:
    void* m_handle = nullptr;
    std::string m_error;
};

// The file name of the key mapper on this system.
const char* KeymapperFileName();

}  // namespace kmtest
