// kmjog: plays the jog controller's driver for the desktop host. Each
// argument is one jog key, posted as WM_JOGKEY to the host's main window in
// the order given: the key's number (decimal or 0x hex), with "shift+" and
// "ctrl+" in front for the bits of the modifiers that the controller reports.
//
// kmjog KEY...        e.g. kmjog 1 shift+2 ctrl+3 0x10
//
// Exit status: 0 posted, 1 no host window or a refused post, 2 usage error.
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "keymap/input_families.h"
#include "platform/win32.h"
#include "tools/common/library_search.h"
#include "tools/common/utf8_text.h"
#include "tools/kmdesk/main_window_class.h"

namespace {

// The jog key code of one argument; 0 when it names no key.
DWORD ParseJogKey(std::string text)
{
    DWORD bits = 0;
    for (;;) {
        if (text.starts_with("shift+")) {
            bits |= JOGKEY_SHIFT;
            text.erase(0, 6);
        } else if (text.starts_with("ctrl+")) {
            bits |= JOGKEY_CTRL;
            text.erase(0, 5);
        } else {
            break;
        }
    }
    if (text.empty()) {
        return 0;
    }
    std::size_t used = 0;
    unsigned long key = 0;
    try {
        key = std::stoul(text, &used, 0);
    } catch (const std::exception&) {
        return 0;
    }
    if (used != text.size() || key == 0 || key > JOGKEY_CODEMASK) {
        return 0;
    }
    return static_cast<DWORD>(key) | bits;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string error;
    if (!kmtools::LoadLibrariesFromProgramFolder(kmtools::ImportedLibraries::None, error)) {
        std::fprintf(stderr, "kmjog: %s\n", error.c_str());
        return 1;
    }
    kmtools::UseUtf8Console();
    const std::vector<std::string> arguments = kmtools::Utf8Arguments(argc, argv);
    std::vector<DWORD> codes;
    for (const std::string& argument : arguments) {
        const DWORD code = ParseJogKey(argument);
        if (code == 0) {
            std::fprintf(stderr, "kmjog: not a jog key: %s\nusage: kmjog [shift+][ctrl+]KEY...\n", argument.c_str());
            return 2;
        }
        codes.push_back(code);
    }
    if (codes.empty()) {
        std::fprintf(stderr, "usage: kmjog [shift+][ctrl+]KEY...\n");
        return 2;
    }
    HWND host = FindWindowW(kmdesk::kMainWindowClass, nullptr);
    if (host == nullptr) {
        std::fprintf(stderr, "kmjog: no desktop host is running (no window of class %ls)\n", kmdesk::kMainWindowClass);
        return 1;
    }
    for (const DWORD code : codes) {
        if (!PostMessageW(host, WM_JOGKEY, code, 0)) {
            std::fprintf(stderr, "kmjog: the host's window refused the key 0x%08lX\n", static_cast<unsigned long>(code));
            return 1;
        }
    }
    return 0;
}
