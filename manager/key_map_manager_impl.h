// The manager code shared by both input families: the registry of key maps
// with its global layers, dispatch, queries, editing, persistence and
// enumeration, over a list of key maps of its own for each family. Family is
// one of the traits structs of keymap/input_families.h; it says which
// messages the manager acts on, where IsKeyHandled takes its modifier index
// from, whether the top layer is asked first, and what is done to a freshly
// filled key map.
//
// Only the declarations are seen by the host; the definitions stay inside the
// library (key_map_manager_impl_definition.h), which instantiates the template
// once per family. The exported managers derive from an instantiation and
// override every operation with their own exported member.
//
// The lookup order of a key: DispatchVKey asks the named module's key map
// (after the top layer when the family says so) and, when that assigns no
// command, the recorded bottom layer while it is switched on;
// DispatchTopLayerVKey asks only the top layer while it is switched on;
// IsKeyHandled asks only the focused module's own key map.
#pragma once

#include "host/host_record.h"
#include "manager/base_key_map_manager.h"
#include "manager/key_map_list.h"
#include "platform/win32.h"

namespace manager {

template <class Family>
class CKeyMapManagerImpl : public CBaseKeyMapManager {
public:
    // A manager without layers and with both switches off, for the host record pMain.
    explicit CKeyMapManagerImpl(tagKQMain* pMain) noexcept;
    // Copies share the list's entries with their source.
    CKeyMapManagerImpl(const CKeyMapManagerImpl& other) noexcept;
    CKeyMapManagerImpl& operator=(const CKeyMapManagerImpl& other) noexcept;
    // Releases nothing: owners call UnregisterAll first.
    virtual ~CKeyMapManagerImpl();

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

    // Deletes every key map of the family, layers included, and returns the
    // manager to the state of a new one (the host record stays).
    void UnregisterAll();

    // The title of the first key map of that name, valid while it stays
    // registered; null for a null or unknown name.
    const WCHAR* GetModuleTitle(const WCHAR* pszName);

    // Hands one record per key map, in list order, to the callback.
    static void EnumMappingList(KeyMapEnumCallback pfnCallback, DWORD dwUser);

protected:
    // Create, load and link the global layer "TopLayer" at the head, or
    // "BottomLayer" at the tail; the new entry's position, null when the
    // layer cannot be created. The caller records the position.
    KeyMapPosition AddTopLayer();
    KeyMapPosition AddBottomLayer();

    // 1 when a key map of that name is in the list; 0 when not or for null.
    int IsModuleStillRegistered(const WCHAR* pszName);

    // The host sees these members in this order. All are protected so that a
    // derived manager can record its bottom layer in m_posBottomLayer.
    BOOL m_bLayersAdded;              // a layer was put into the list
    KeyMapPosition m_posInsertAfter;  // the next module goes after this entry; null: at the head
    KeyMapPosition m_posBottomLayer;  // null: no bottom layer recorded
    KeyMapPosition m_posTopLayer;     // null: no top layer
    BOOL m_bTopLayerEnabled;
    BOOL m_bBottomLayerEnabled;
    tagKQMain* m_pMain;               // read by IsKeyHandled only

private:
    // A layer's entry about to be removed: the manager forgets its position
    // and switches it off, so that the removed entry is never used.
    void ForgetLayerAt(KeyMapPosition position) noexcept;

    // Every key map of the family, modules and layers, shared by all managers
    // of the family and by nobody else; empty when the library is loaded.
    static CKeyMapList s_list;
};

}  // namespace manager
