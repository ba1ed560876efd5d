// The library's start-up and its own module handle.
//
// Loading the library makes its string table known to the host's class
// library, so that XGetString with the library's handle finds the layer
// titles; unloading forgets it again. The module handle lives in this file on
// purpose: every key map operation refers to it, which keeps the start-up in
// any program that links the library's sources statically.
#include "host/class_library.h"
#include "keymap/key_map_impl.h"
#include "platform/module_handle.h"
#include "resources/string_table.h"

namespace {

class LibraryStartup {
public:
    LibraryStartup() noexcept
    {
        XRegisterStringTable(CurrentModuleHandle(), resources::LibraryStringTable(),
                             resources::LibraryStringTableSize());
    }
    ~LibraryStartup() { XUnregisterStringTable(CurrentModuleHandle()); }
    LibraryStartup(const LibraryStartup&) = delete;
    LibraryStartup& operator=(const LibraryStartup&) = delete;
};

const LibraryStartup g_libraryStartup;

}  // namespace

namespace keymap {

HINSTANCE LibraryModuleHandle() noexcept { return CurrentModuleHandle(); }

}  // namespace keymap
