// The abstract interface through which the host uses both managers, the
// keyboard's and the jog controller's, without knowing either class, and the
// record in which a manager's enumeration describes a key map.
//
// Its thirteen operations occupy the virtual slots in the order declared
// here; a manager adds its virtual destructor after them. The interface holds
// no data and is never deleted through: the host destroys a manager through
// the manager's own class.
#pragma once

#include "keymap/command_values.h"
#include "platform/win32.h"

// Flags of the two global-layer key maps, and the selectors of their switches.
constexpr DWORD KMF_TOPLAYER = 0x10000;
constexpr DWORD KMF_BOTTOMLAYER = 0x20000;

// What EnumMappingList tells the host about each key map, one record per callback.
struct tagKBMapInfo {
    DWORD dwFlags;       // the registration flags; KMF_TOPLAYER or KMF_BOTTOMLAYER for a layer
    UINT nID;            // the registration identifier; 0 for a layer
    HINSTANCE hInstance; // the registration instance handle; null for a layer
    // Both texts are always terminated and zero-filled: a longer one is cut to 99 characters.
    WCHAR szTitle[KM_MODULE_NAME_CAPACITY];
    WCHAR szName[KM_MODULE_NAME_CAPACITY];
};

// Called once per key map with the record (valid during the call only) and
// the host's user value; the result is ignored.
typedef int (*KeyMapEnumCallback)(tagKBMapInfo* pInfo, DWORD dwUser);

class CBaseKeyMapManager {
public:
    // Creates, loads and links the key map of a module. 1 when registered; 0
    // when the name is null or taken, or the key map cannot be created.
    virtual int RegisterModule(UINT nID, HINSTANCE hInstance, const WCHAR* pszName, const WCHAR* pszTitle,
                               DWORD dwFlags) = 0;

    // Deletes the first key map of that name. 1 when removed; 0 for a null or unknown name.
    virtual int UnregisterModule(const WCHAR* pszName) = 0;

    // Fires the named module's command for the key, else the bottom layer's.
    // The command number fired, 0 when none was.
    virtual UINT DispatchVKey(const WCHAR* pszModule, UINT nMessage, UINT nKey, LONG lKeyData) = 0;

    // Fires the top layer's command for the key while that layer is switched
    // on. The command number fired, 0 when none was.
    virtual UINT DispatchTopLayerVKey(UINT nMessage, UINT nKey, LONG lKeyData) = 0;

    // The command that the named key map assigns to the key under a modifier
    // index; the owner's name goes into the buffer as the key map's class says.
    virtual UINT GetCmdFromVKeyCode(const WCHAR* pszModule, UINT nModifier, UINT nKey, WCHAR* pszBuffer,
                                    UINT nLength) = 0;

    // 1 when the named key map held an assignment of the key and lost it.
    virtual int RemoveCmdAtVKey(const WCHAR* pszModule, UINT nModifier, UINT nKey) = 0;

    // Assigns command nCmd of module pszOwner to the key in the named key map. 1 when stored.
    virtual int SetKeyCode(const WCHAR* pszModule, UINT nModifier, const WCHAR* pszOwner, UINT nKey,
                           UINT nCmd) = 0;

    // Empties and reloads the named key map from the settings store; null:
    // every key map. A table whose stored values cannot be read keeps what
    // it held, and a save leaves its stored values as they are until a later
    // reload reads them.
    virtual void ReloadKeyMaps(const WCHAR* pszModule) = 0;

    // Writes the named key map to the user's settings; null: every key map.
    // Afterwards GetLastError() is ERROR_SUCCESS when every table was
    // written, else the error of the first that was not (the store's, e.g.
    // ERROR_TIMEOUT for a lock another program kept; ERROR_READ_FAULT for a
    // table left as stored because its load could not read it). After a
    // timeout the remaining key maps are not saved, without waiting again.
    // Each table's stored values read as the old or the new table at every
    // moment of the save, also for readers that take no lock.
    virtual void SaveKeyMaps(const WCHAR* pszModule) = 0;

    // Replaces the named key map's assignments by the factory ones, in memory
    // only; null: every key map.
    virtual void RestoreFactorySettings(const WCHAR* pszModule) = 0;

    // Sets the switch of each layer whose flag the selector holds to bEnable, as given.
    virtual void EnableGlobalLayer(DWORD dwLayer, BOOL bEnable) = 0;

    // The top layer's switch when the selector holds KMF_TOPLAYER, else the
    // bottom layer's when it holds KMF_BOTTOMLAYER, else 0.
    virtual int IsGlobalLayerEnabled(DWORD dwLayer) = 0;

    // The command that the focused module's own key map assigns to the key
    // under the held modifiers; fires nothing.
    virtual int IsKeyHandled(UINT nMessage, UINT nKey, LONG lKeyData) = 0;

protected:
    CBaseKeyMapManager() = default;
    CBaseKeyMapManager(const CBaseKeyMapManager&) = default;
    CBaseKeyMapManager& operator=(const CBaseKeyMapManager&) = default;
    ~CBaseKeyMapManager() = default;
};
