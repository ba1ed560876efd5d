#include "mapper/entry_points.h"

#include <new>

#include "host/class_library.h"
#include "jog/jog_key_map_manager.h"
#include "keyboard/key_map_manager.h"
#include "keymap/key_map_impl.h"
#include "settings/settings_reader.h"

namespace {

// Neither constructor allocates or throws; nothrow new makes a failed
// allocation an empty slot instead of an exception at the library's boundary.
template <class Manager>
Manager* NewManager(tagKQMain* pMain) noexcept
{
    return new (std::nothrow) Manager(pMain);
}

// The owners' duty: a manager's destructor leaves its key maps alone.
template <class Manager>
void DestroyManager(Manager*& slot) noexcept
{
    slot->UnregisterAll();
    delete slot;
    slot = nullptr;
}

}  // namespace

extern "C" {

int InitMapper(tagKQMain* pMain)
{
    CResourceScope resources(keymap::LibraryModuleHandle());
    g_pMain = pMain;
    if (pMain == nullptr) {
        return 0;
    }
    pMain->pKeyMapManager = NewManager<CKeyMapManager>(pMain);
    pMain->pJogKeyMapManager = NewManager<CJogKeyMapManager>(pMain);
    return 1;
}

int RemoveMapper(tagKQMain* pMain)
{
    CResourceScope resources(keymap::LibraryModuleHandle());
    if (pMain == nullptr || pMain->pKeyMapManager == nullptr) {
        return 0;
    }
    DestroyManager(pMain->pKeyMapManager);
    if (pMain->pJogKeyMapManager != nullptr) {
        DestroyManager(pMain->pJogKeyMapManager);
    }
    MapperUserProfileTouched();
    return 1;
}

int UnregisterMapper(tagKQMain* pMain)
{
    CResourceScope resources(keymap::LibraryModuleHandle());
    if (pMain == nullptr || pMain->pKeyMapManager == nullptr) {
        return 0;
    }
    pMain->pKeyMapManager->UnregisterAll();
    return 1;
}

}  // extern "C"
