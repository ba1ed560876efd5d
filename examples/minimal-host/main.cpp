// A host built against the installed key mapper: it points the reference
// host's settings store at an installation's base folder, starts the key
// mapper, registers one module and presses Space in it.
// Usage: minimal-host BASE_FOLDER   (an ASCII path, e.g. share/keymapper/keymap-sample)
#include <cstdio>
#include <iterator>
#include <string>

#include "host/session.h"
#include "host/settings_store.h"
#include "keyboard/key_map_manager.h"
#include "mapper/entry_points.h"
#include "refhost/reference_host.h"

namespace {

int PrintFired(void*, const WCHAR* module, UINT cmd, LONG toggle, int, MSG* message)
{
    char name[100] = {};
    WideCharToMultiByte(CP_UTF8, 0, module, -1, name, sizeof name - 1, nullptr, nullptr);
    std::printf("%s fired command 0x%04X (toggle %ld) for key 0x%02X\n", name, cmd, static_cast<long>(toggle),
                static_cast<unsigned>(message->wParam));
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: minimal-host BASE_FOLDER\n");
        return 2;
    }
    tagKQMain record{};
    record.cbSize = sizeof record;
    record.dwVersion = KQMAIN_VERSION;
    // The last character stays 0, so the path ends within the buffer whatever the conversion writes.
    MultiByteToWideChar(CP_UTF8, 0, argv[1], -1, record.szBasePath, static_cast<int>(std::size(record.szBasePath)) - 1);
    const std::basic_string<WCHAR> user = std::basic_string<WCHAR>(record.szBasePath) + TEXT("/Users/example");

    // The host's services. Without the base folder the store finds no
    // factory settings, and every key dispatches to nothing.
    CSiteManager::SetBasePath(record.szBasePath);
    CSessionManager::SetCurrentUserPath(user.c_str());
    RefHost_SetCommandHandler(&PrintFired, nullptr);

    // The manager's slot stays empty when the key mapper could not make it.
    if (InitMapper(&record) != 1 || record.pKeyMapManager == nullptr) {
        std::fprintf(stderr, "the key mapper did not start\n");
        return 1;
    }
    CKeyMapManager* keys = record.pKeyMapManager;
    keys->RegisterModule(1, nullptr, TEXT("Timeline"), TEXT("Timeline"), 0);
    keys->EnableGlobalLayer(KMF_TOPLAYER, TRUE);

    // Space as the window system hands it over: scan code 0x39, one press.
    const LONG keyData = 0x00390001;
    UINT fired = keys->DispatchTopLayerVKey(WM_KEYDOWN, VK_SPACE, keyData);
    if (fired == 0) {
        fired = keys->DispatchVKey(TEXT("Timeline"), WM_KEYDOWN, VK_SPACE, keyData);
    }
    RemoveMapper(&record);
    return fired != 0 ? 0 : 1;
}
