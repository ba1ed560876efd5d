/*
 * Gives the jog manager its linkable members, which pass their arguments unchanged to the shared
 * manager template, instantiated here for the jog family. Two static queries stand apart: one
 * decodes the modifiers from a key code, the other samples the keyboard. Registry, dispatch and
 * persistence run in the template, so a change there reaches the keyboard manager as well.
 */
#include "jog/jog_key_map_manager.h"

#include "jog/jog_key_maps.h"
#include "keymap/modifier_combination.h"
#include "manager/key_map_manager_impl_definition.h"

// The member bodies come from the definition header included above; without this instantiation the
// forwarding calls below would have nothing to link to.
template class manager::CKeyMapManagerImpl<keymap::JogFamily>;

// Works on the number alone: 0x30000025 has bits 28 and 29 set, so Shift and Ctrl receive 1 and
// Alt 0. The index is computed from the code again, so null flags do not change the result.
UINT CJogKeyMapManager::GetAktModifier(UINT nKeyCode, int* pbShift, int* pbCtrl, int* pbAlt)
{
    keymap::StoreModifierFlag(pbShift, keymap::JogCodeHasShift(nKeyCode));
    keymap::StoreModifierFlag(pbCtrl, keymap::JogCodeHasCtrl(nKeyCode));
    // Written although the code has no Alt bit, so that the caller's variable does not keep an old
    // value.
    keymap::StoreModifierFlag(pbAlt, false);
    return keymap::JogModifierIndex(nKeyCode);
}

// Samples the keys at the time of the call, so the answer can differ from the combination in the
// jog key code being handled.
UINT CJogKeyMapManager::GetAktKBModifier(int* pbShift, int* pbCtrl, int* pbAlt)
{
    return keymap::HeldModifierIndex(pbShift, pbCtrl, pbAlt);
}

// ---- The exported operations, each handing over to the shared manager code.

using JogManagerImpl = manager::CKeyMapManagerImpl<keymap::JogFamily>;

CJogKeyMapManager::CJogKeyMapManager(tagKQMain* pMain) : JogManagerImpl(pMain) {}

// Defaulted here and not in the class, which keeps the definition inside the library.
CJogKeyMapManager::CJogKeyMapManager(const CJogKeyMapManager& other) = default;

CJogKeyMapManager& CJogKeyMapManager::operator=(const CJogKeyMapManager& other) = default;

CJogKeyMapManager::~CJogKeyMapManager() = default;

int CJogKeyMapManager::RegisterModule(UINT nID, HINSTANCE hInstance, const WCHAR* pszName,
                                      const WCHAR* pszTitle, DWORD dwFlags)
{
    // The qualifier switches virtual lookup off. A plain RegisterModule call would enter this
    // override again without end; the same holds for the other forwarding members.
    return JogManagerImpl::RegisterModule(nID, hInstance, pszName, pszTitle, dwFlags);
}

int CJogKeyMapManager::UnregisterModule(const WCHAR* pszName)
{
    return JogManagerImpl::UnregisterModule(pszName);
}

UINT CJogKeyMapManager::DispatchVKey(const WCHAR* pszModule, UINT nMessage, UINT nKey, LONG lKeyData)
{
    return JogManagerImpl::DispatchVKey(pszModule, nMessage, nKey, lKeyData);
}

UINT CJogKeyMapManager::DispatchTopLayerVKey(UINT nMessage, UINT nKey, LONG lKeyData)
{
    return JogManagerImpl::DispatchTopLayerVKey(nMessage, nKey, lKeyData);
}

// The lookup ignores the flag bits, so 0x10000025 is sought as 0x25 and Shift has to be stated in
// nModifier.
UINT CJogKeyMapManager::GetCmdFromVKeyCode(const WCHAR* pszModule, UINT nModifier, UINT nKey,
                                           WCHAR* pszBuffer, UINT nLength)
{
    return JogManagerImpl::GetCmdFromVKeyCode(pszModule, nModifier, nKey, pszBuffer, nLength);
}

// Compares unmasked codes: an assignment stored as 0x10000025 is not matched by 0x25, so pass the
// value that SetKeyCode received.
int CJogKeyMapManager::RemoveCmdAtVKey(const WCHAR* pszModule, UINT nModifier, UINT nKey)
{
    return JogManagerImpl::RemoveCmdAtVKey(pszModule, nModifier, nKey);
}

int CJogKeyMapManager::SetKeyCode(const WCHAR* pszModule, UINT nModifier, const WCHAR* pszOwner, UINT nKey,
                                  UINT nCmd)
{
    return JogManagerImpl::SetKeyCode(pszModule, nModifier, pszOwner, nKey, nCmd);
}

void CJogKeyMapManager::ReloadKeyMaps(const WCHAR* pszModule)
{
    JogManagerImpl::ReloadKeyMaps(pszModule);
}

void CJogKeyMapManager::SaveKeyMaps(const WCHAR* pszModule)
{
    JogManagerImpl::SaveKeyMaps(pszModule);
}

void CJogKeyMapManager::RestoreFactorySettings(const WCHAR* pszModule)
{
    JogManagerImpl::RestoreFactorySettings(pszModule);
}

void CJogKeyMapManager::EnableGlobalLayer(DWORD dwLayer, BOOL bEnable)
{
    JogManagerImpl::EnableGlobalLayer(dwLayer, bEnable);
}

int CJogKeyMapManager::IsGlobalLayerEnabled(DWORD dwLayer)
{
    return JogManagerImpl::IsGlobalLayerEnabled(dwLayer);
}

int CJogKeyMapManager::IsKeyHandled(UINT nMessage, UINT nKey, LONG lKeyData)
{
    return JogManagerImpl::IsKeyHandled(nMessage, nKey, lKeyData);
}

void CJogKeyMapManager::UnregisterAll()
{
    JogManagerImpl::UnregisterAll();
}

const WCHAR* CJogKeyMapManager::GetModuleTitle(const WCHAR* pszName)
{
    return JogManagerImpl::GetModuleTitle(pszName);
}

// Needs no manager object, because the key maps are in the jog's shared list and not in a manager.
void CJogKeyMapManager::EnumMappingList(KeyMapEnumCallback pfnCallback, DWORD dwUser)
{
    JogManagerImpl::EnumMappingList(pfnCallback, dwUser);
}

manager::KeyMapPosition CJogKeyMapManager::AddTopLayer()
{
    return JogManagerImpl::AddTopLayer();
}

manager::KeyMapPosition CJogKeyMapManager::AddBottomLayer()
{
    return JogManagerImpl::AddBottomLayer();
}

int CJogKeyMapManager::IsModuleStillRegistered(const WCHAR* pszName)
{
    return JogManagerImpl::IsModuleStillRegistered(pszName);
}
