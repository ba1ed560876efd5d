/*
 * Turns the manager template shared with the jog controller into the keyboard manager and defines
 * the members that a host links to. Calls pass unchanged to the base, which does the registering,
 * dispatching, editing and saving. Two members go elsewhere: the modifier query reads the live
 * keyboard, and RemoveSpecialKey hands a key map to the layout code. The key maps are in a list
 * outside the manager objects, so their lifetime is not tied to a manager's.
 */
#include "keyboard/key_map_manager.h"

#include "keyboard/keyboard_key_maps.h"
#include "keyboard/layout_key.h"
#include "keymap/modifier_combination.h"
#include "manager/key_map_manager_impl_definition.h"

// Needs KeyboardFamily as a complete type, which the includes above supply; the class header only
// declares it.
template class manager::CKeyMapManagerImpl<keymap::KeyboardFamily>;

// Take the index and the flags from one call: a key pressed or released between two calls makes
// their answers disagree.
UINT CKeyMapManager::GetAktModifier(int* pbShift, int* pbCtrl, int* pbAlt)
{
    return keymap::HeldModifierIndex(pbShift, pbCtrl, pbAlt);
}

// ---- The exported operations, each handing over to the shared manager code.

using KeyboardManagerImpl = manager::CKeyMapManagerImpl<keymap::KeyboardFamily>;

CKeyMapManager::CKeyMapManager(tagKQMain* pMain) : KeyboardManagerImpl(pMain) {}

// Copies positions, not key maps. Once either manager has run UnregisterAll, the positions held by
// the other refer to deleted entries.
CKeyMapManager::CKeyMapManager(const CKeyMapManager& other) = default;

CKeyMapManager& CKeyMapManager::operator=(const CKeyMapManager& other) = default;

// Key maps still registered outlive the manager.
CKeyMapManager::~CKeyMapManager() = default;

int CKeyMapManager::RegisterModule(UINT nID, HINSTANCE hInstance, const WCHAR* pszName, const WCHAR* pszTitle,
                                   DWORD dwFlags)
{
    // The explicit base name is required here and in the forwarding members below: an unqualified
    // call is virtual and would come back to this override, or to that of a derived manager,
    // without end.
    return KeyboardManagerImpl::RegisterModule(nID, hInstance, pszName, pszTitle, dwFlags);
}

int CKeyMapManager::UnregisterModule(const WCHAR* pszName)
{
    return KeyboardManagerImpl::UnregisterModule(pszName);
}

// The order in which the layers and the module are asked is set by the family, not by this class.
UINT CKeyMapManager::DispatchVKey(const WCHAR* pszModule, UINT nMessage, UINT nKey, LONG lKeyData)
{
    return KeyboardManagerImpl::DispatchVKey(pszModule, nMessage, nKey, lKeyData);
}

UINT CKeyMapManager::DispatchTopLayerVKey(UINT nMessage, UINT nKey, LONG lKeyData)
{
    return KeyboardManagerImpl::DispatchTopLayerVKey(nMessage, nKey, lKeyData);
}

UINT CKeyMapManager::GetCmdFromVKeyCode(const WCHAR* pszModule, UINT nModifier, UINT nKey, WCHAR* pszBuffer,
                                        UINT nLength)
{
    return KeyboardManagerImpl::GetCmdFromVKeyCode(pszModule, nModifier, nKey, pszBuffer, nLength);
}

int CKeyMapManager::RemoveCmdAtVKey(const WCHAR* pszModule, UINT nModifier, UINT nKey)
{
    return KeyboardManagerImpl::RemoveCmdAtVKey(pszModule, nModifier, nKey);
}

int CKeyMapManager::SetKeyCode(const WCHAR* pszModule, UINT nModifier, const WCHAR* pszOwner, UINT nKey, UINT nCmd)
{
    return KeyboardManagerImpl::SetKeyCode(pszModule, nModifier, pszOwner, nKey, nCmd);
}

void CKeyMapManager::ReloadKeyMaps(const WCHAR* pszModule)
{
    KeyboardManagerImpl::ReloadKeyMaps(pszModule);
}

void CKeyMapManager::SaveKeyMaps(const WCHAR* pszModule)
{
    KeyboardManagerImpl::SaveKeyMaps(pszModule);
}

void CKeyMapManager::RestoreFactorySettings(const WCHAR* pszModule)
{
    KeyboardManagerImpl::RestoreFactorySettings(pszModule);
}

void CKeyMapManager::EnableGlobalLayer(DWORD dwLayer, BOOL bEnable)
{
    KeyboardManagerImpl::EnableGlobalLayer(dwLayer, bEnable);
}

int CKeyMapManager::IsGlobalLayerEnabled(DWORD dwLayer)
{
    return KeyboardManagerImpl::IsGlobalLayerEnabled(dwLayer);
}

int CKeyMapManager::IsKeyHandled(UINT nMessage, UINT nKey, LONG lKeyData)
{
    return KeyboardManagerImpl::IsKeyHandled(nMessage, nKey, lKeyData);
}

// Ends the validity of positions and of titles obtained earlier, so drop them before calling.
void CKeyMapManager::UnregisterAll()
{
    KeyboardManagerImpl::UnregisterAll();
}

// Hands out the key map's own text; copy it if it is needed after the module is unregistered.
const WCHAR* CKeyMapManager::GetModuleTitle(const WCHAR* pszName)
{
    return KeyboardManagerImpl::GetModuleTitle(pszName);
}

// Static, so it can be called before a manager exists or after the last one is gone.
void CKeyMapManager::EnumMappingList(KeyMapEnumCallback pfnCallback, DWORD dwUser)
{
    KeyboardManagerImpl::EnumMappingList(pfnCallback, dwUser);
}

// Check the position for null before use, and forget it when UnregisterAll deletes the layer.
manager::KeyMapPosition CKeyMapManager::AddTopLayer()
{
    return KeyboardManagerImpl::AddTopLayer();
}

manager::KeyMapPosition CKeyMapManager::AddBottomLayer()
{
    return KeyboardManagerImpl::AddBottomLayer();
}

int CKeyMapManager::IsModuleStillRegistered(const WCHAR* pszName)
{
    return KeyboardManagerImpl::IsModuleStillRegistered(pszName);
}

void CKeyMapManager::RemoveSpecialKey(CBaseKeyMap* pKeyMap)
{
    // The namespace is essential, as the bare name would find this member and recurse. No state of
    // the manager is used; only the given key map is passed on.
    keyboard::RemoveSpecialKey(pKeyMap);
}
