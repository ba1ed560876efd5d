// The jog manager, exported to the host: the keyboard manager's registry,
// dispatch, queries, editing, persistence and enumeration a second time (the
// shared manager code of manager::CKeyMapManagerImpl for the jog family) over
// the jog's own list of jog key maps. It acts only on WM_JOGKEY, offers a key
// to the top layer before the module's key map, reads the modifier
// combination from the jog key code and keeps every assignment that the
// settings store holds (keymap/input_families.h: JogFamily).
//
// Every operation is a member of this class itself, defined inside the
// library, so that a host binds only to the library's exported symbols.
#pragma once

#include "host/host_record.h"
#include "keymap/input_families.h"  // WM_JOGKEY and the jog key code, for the host
#include "keymapper_export.h"
#include "manager/base_key_map_manager.h"
#include "manager/key_map_manager_impl.h"
#include "platform/win32.h"

class KEYMAPPER_API CJogKeyMapManager : public manager::CKeyMapManagerImpl<keymap::JogFamily> {
public:
    // A manager without key maps for the host record pMain; the list is not touched.
    explicit CJogKeyMapManager(tagKQMain* pMain);
    // Copies hold positions into the same entries of the list as their source.
    CJogKeyMapManager(const CJogKeyMapManager& other);
    CJogKeyMapManager& operator=(const CJogKeyMapManager& other);
    // Releases nothing: owners call UnregisterAll first.
    ~CJogKeyMapManager() override;

    int RegisterModule(UINT nID, HINSTANCE hInstance, const WCHAR* pszName, const WCHAR* pszTitle,
                       DWORD dwFlags) override;
    int UnregisterModule(const WCHAR* pszName) override;
    // WM_JOGKEY only. A key that the switched-on top layer fires gives 0; else
    // the named module's command, else the recorded bottom layer's.
    UINT DispatchVKey(const WCHAR* pszModule, UINT nMessage, UINT nKey, LONG lKeyData) override;
    // WM_JOGKEY only; otherwise as the keyboard manager's.
    UINT DispatchTopLayerVKey(UINT nMessage, UINT nKey, LONG lKeyData) override;
    // The key map looks the key up under its low 28 bits.
    UINT GetCmdFromVKeyCode(const WCHAR* pszModule, UINT nModifier, UINT nKey, WCHAR* pszBuffer,
                            UINT nLength) override;
    // Matches the key code exactly as given, flag bits included.
    int RemoveCmdAtVKey(const WCHAR* pszModule, UINT nModifier, UINT nKey) override;
    // Stores the key code exactly as given, flag bits included.
    int SetKeyCode(const WCHAR* pszModule, UINT nModifier, const WCHAR* pszOwner, UINT nKey, UINT nCmd) override;
    void ReloadKeyMaps(const WCHAR* pszModule) override;
    void SaveKeyMaps(const WCHAR* pszModule) override;
    void RestoreFactorySettings(const WCHAR* pszModule) override;
    void EnableGlobalLayer(DWORD dwLayer, BOOL bEnable) override;
    int IsGlobalLayerEnabled(DWORD dwLayer) override;
    // WM_JOGKEY only: the focused module's own command for the key under the
    // combination that the key code carries; the keyboard is not read.
    int IsKeyHandled(UINT nMessage, UINT nKey, LONG lKeyData) override;

    // Deletes every jog key map, layers included; the next registration
    // creates the top layer again, and both layers are switched off.
    void UnregisterAll();

    // The title of the first jog key map of that name, valid while it stays
    // registered; null for a null or unknown name.
    const WCHAR* GetModuleTitle(const WCHAR* pszName);

    // Hands one record per jog key map, in list order (modules, then
    // "TopLayer", then "BottomLayer"), to the callback with dwUser.
    static void EnumMappingList(KeyMapEnumCallback pfnCallback, DWORD dwUser);

    // The modifier index that a jog key code carries: bit 28 is Shift, bit 29
    // Ctrl, so 0, 1, 2 or 4; there is no Alt. Each non-null flag receives 1 or
    // 0 (Alt always 0). Reads no keyboard state.
    static UINT GetAktModifier(UINT nKeyCode, int* pbShift, int* pbCtrl, int* pbAlt);

    // The modifier index of the keyboard's Shift, Ctrl and Alt keys held at
    // the moment of the call, exactly as CKeyMapManager::GetAktModifier
    // (keymap::HeldModifierIndex).
    static UINT GetAktKBModifier(int* pbShift, int* pbCtrl, int* pbAlt);

protected:
    // The layers, for a derived manager: create, load and link "TopLayer" at
    // the head or "BottomLayer" at the tail, and give the new position (null
    // on failure). A derived manager records the bottom layer's position in
    // m_posBottomLayer to make it take part in dispatch.
    manager::KeyMapPosition AddTopLayer();
    manager::KeyMapPosition AddBottomLayer();

    // 1 when a jog key map of that name is registered; 0 when not or for null.
    int IsModuleStillRegistered(const WCHAR* pszName);
};
