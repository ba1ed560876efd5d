// The keyboard manager, exported to the host: the registry of the keyboard
// key maps with the global layers, key dispatch, queries, editing,
// persistence and enumeration (the shared manager code of
// manager::CKeyMapManagerImpl for the keyboard family), and the live
// modifier combination, which the keyboard key maps read when they dispatch.
//
// Every operation is a member of this class itself, defined inside the
// library, so that a host (or a manager the host derives from this one)
// binds only to the library's exported symbols.
#pragma once

#include "host/host_record.h"
#include "keymapper_export.h"
#include "manager/base_key_map_manager.h"
#include "manager/key_map_manager_impl.h"
#include "platform/win32.h"

class CBaseKeyMap;

namespace keymap {
struct KeyboardFamily;
}  // namespace keymap

class KEYMAPPER_API CKeyMapManager : public manager::CKeyMapManagerImpl<keymap::KeyboardFamily> {
public:
    // A manager without key maps for the host record pMain; the list is not touched.
    explicit CKeyMapManager(tagKQMain* pMain);
    // Copies hold positions into the same entries of the list as their source.
    CKeyMapManager(const CKeyMapManager& other);
    CKeyMapManager& operator=(const CKeyMapManager& other);
    // Releases nothing: owners call UnregisterAll first.
    ~CKeyMapManager() override;

    int RegisterModule(UINT nID, HINSTANCE hInstance, const WCHAR* pszName, const WCHAR* pszTitle,
                       DWORD dwFlags) override;
    int UnregisterModule(const WCHAR* pszName) override;
    UINT DispatchVKey(const WCHAR* pszModule, UINT nMessage, UINT nKey, LONG lKeyData) override;
    UINT DispatchTopLayerVKey(UINT nMessage, UINT nKey, LONG lKeyData) override;
    UINT GetCmdFromVKeyCode(const WCHAR* pszModule, UINT nModifier, UINT nKey, WCHAR* pszBuffer,
                            UINT nLength) override;
    int RemoveCmdAtVKey(const WCHAR* pszModule, UINT nModifier, UINT nKey) override;
    int SetKeyCode(const WCHAR* pszModule, UINT nModifier, const WCHAR* pszOwner, UINT nKey, UINT nCmd) override;
    void ReloadKeyMaps(const WCHAR* pszModule) override;
    void SaveKeyMaps(const WCHAR* pszModule) override;
    void RestoreFactorySettings(const WCHAR* pszModule) override;
    void EnableGlobalLayer(DWORD dwLayer, BOOL bEnable) override;
    int IsGlobalLayerEnabled(DWORD dwLayer) override;
    int IsKeyHandled(UINT nMessage, UINT nKey, LONG lKeyData) override;

    // Deletes every keyboard key map, layers included; the next registration
    // creates the top layer again, and both layers are switched off.
    void UnregisterAll();

    // The title of the first key map of that name, valid while it stays
    // registered; null for a null or unknown name.
    const WCHAR* GetModuleTitle(const WCHAR* pszName);

    // Hands one record per keyboard key map, in list order (modules, then
    // "TopLayer", then "BottomLayer"), to the callback with dwUser.
    static void EnumMappingList(KeyMapEnumCallback pfnCallback, DWORD dwUser);

    // The modifier index (0 to 7) of the Shift, Ctrl and Alt keys held at the
    // moment of the call; left and right keys count alike. Each non-null flag
    // receives 1 when its key is down and 0 when not.
    static UINT GetAktModifier(int* pbShift, int* pbCtrl, int* pbAlt);

protected:
    // The layers, for a derived manager: create, load and link "TopLayer" at
    // the head or "BottomLayer" at the tail, and give the new position (null
    // on failure). A derived manager records the bottom layer's position in
    // m_posBottomLayer to make it take part in dispatch.
    manager::KeyMapPosition AddTopLayer();
    manager::KeyMapPosition AddBottomLayer();

    // 1 when a key map of that name is registered; 0 when not or for null.
    int IsModuleStillRegistered(const WCHAR* pszName);

    // Strips the layout's special key from a key map on a Japanese system.
    void RemoveSpecialKey(CBaseKeyMap* pKeyMap);
};
