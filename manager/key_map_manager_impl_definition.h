// The definitions of CKeyMapManagerImpl, for the library's own translation
// units that instantiate it for an input family (keyboard/key_map_manager.cpp,
// jog/jog_key_map_manager.cpp). Never included by a host.
#pragma once

#include <memory>
#include <new>

#include "host/class_library.h"
#include "host/command_service.h"
#include "host/utility_library.h"
#include "keymap/base_key_map.h"
#include "keymap/command_values.h"
#include "keymap/key_map_impl.h"
#include "manager/key_map_list.h"
#include "manager/key_map_manager_impl.h"
#include "resources/string_ids.h"
#include "stored_format/stored_names.h"

namespace manager::detail {

constexpr const WCHAR* kTopLayerName = stored_format::kTopLayerName.WideText();
constexpr const WCHAR* kBottomLayerName = stored_format::kBottomLayerName.WideText();

// The managers' trace lines, written through the host's wPrintf on channel 10, level 2:
// "Register Module <name>", "Unregister Module <name>", "Unregister All Modules!!".
void TraceRegisterModule(const WCHAR* pszName) noexcept;
void TraceUnregisterModule(const WCHAR* pszName) noexcept;
void TraceUnregisterAll() noexcept;

// The enumeration record of a key map: its flags, identifier, instance handle,
// title and name; texts of 100 characters or more are cut to 99 and
// terminated. Never allocates.
tagKBMapInfo DescribeKeyMap(const CBaseKeyMap& keyMap) noexcept;

// The record of one dispatch call: the message, the key and its key data, the rest zero.
inline keymap::KeyDispatchInfo KeyRecord(UINT nMessage, UINT nKey, LONG lKeyData) noexcept
{
    keymap::KeyDispatchInfo record{};
    record.message = nMessage;
    record.wParam = nKey;
    record.lParam = lKeyData;
    return record;
}

// A global layer titled by string stringId of the library's own string table;
// null when its memory cannot be had. The library is made current here, not by
// the caller: a derived manager may add a layer while the host's module is
// current, and the title must not come from whatever table that is. The
// title is fetched only once the memory is there, which is the order in which
// a new-expression runs.
template <class LayerKeyMap>
std::unique_ptr<CBaseKeyMap> NewLayer(const WCHAR* name, DWORD stringId, DWORD flags) noexcept
{
    try {
        CResourceScope resources(keymap::LibraryModuleHandle());
        return std::unique_ptr<CBaseKeyMap>(
            new LayerKeyMap(0, nullptr, name, XGetString(XGetResourceHandle(), stringId), flags));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Loads a new key map from the settings store, without the family's reserved keys.
template <class Family>
void Fill(CBaseKeyMap& keyMap)
{
    keyMap.LoadKeyMap();
    Family::ClearReservedKeys(keyMap);
}

// Fills a new layer and links it at the head or the tail of the family's
// list; null when there is no layer or no memory for the link.
template <class Family>
KeyMapPosition LinkLayer(CKeyMapList& list, std::unique_ptr<CBaseKeyMap> layer, bool atHead)
{
    if (!layer) {
        return nullptr;
    }
    Fill<Family>(*layer);
    try {
        return atHead ? list.AddHead(std::move(layer)) : list.AddTail(std::move(layer));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Applies action to the first key map of that name, or to every key map in
// list order when the name is null. Actions must not change the list.
template <class Action>
void ForNamedOrAll(CKeyMapList& list, const WCHAR* pszModule, Action action)
{
    if (pszModule != nullptr) {
        if (const KeyMapPosition position = list.Find(pszModule)) {
            action(CKeyMapList::KeyMapAt(position));
        }
        return;
    }
    for (KeyMapPosition position = list.Head(); position != nullptr; position = CKeyMapList::Next(position)) {
        action(CKeyMapList::KeyMapAt(position));
    }
}

}  // namespace manager::detail

namespace manager {

template <class Family>
constinit CKeyMapList CKeyMapManagerImpl<Family>::s_list;

template <class Family>
CKeyMapManagerImpl<Family>::CKeyMapManagerImpl(tagKQMain* pMain) noexcept
    : m_bLayersAdded(FALSE),
      m_posInsertAfter(nullptr),
      m_posBottomLayer(nullptr),
      m_posTopLayer(nullptr),
      m_bTopLayerEnabled(FALSE),
      m_bBottomLayerEnabled(FALSE),
      m_pMain(pMain)
{
}

template <class Family>
CKeyMapManagerImpl<Family>::CKeyMapManagerImpl(const CKeyMapManagerImpl&) noexcept = default;

template <class Family>
CKeyMapManagerImpl<Family>& CKeyMapManagerImpl<Family>::operator=(const CKeyMapManagerImpl&) noexcept = default;

template <class Family>
CKeyMapManagerImpl<Family>::~CKeyMapManagerImpl() = default;

template <class Family>
int CKeyMapManagerImpl<Family>::RegisterModule(UINT nID, HINSTANCE hInstance, const WCHAR* pszName,
                                               const WCHAR* pszTitle, DWORD dwFlags)
{
    CResourceScope resources(keymap::LibraryModuleHandle());
    // The top layer comes first, also for a registration that then fails.
    if (m_bLayersAdded == FALSE) {
        m_posTopLayer = AddTopLayer();
    }
    if (pszName == nullptr || IsModuleStillRegistered(pszName) != 0) {
        return 0;
    }
    detail::TraceRegisterModule(pszName);
    try {
        auto keyMap = std::make_unique<keymap::ModuleKeyMap<Family>>(nID, hInstance, pszName, pszTitle, dwFlags);
        detail::Fill<Family>(*keyMap);
        const bool afterLast = m_bLayersAdded != FALSE && m_posInsertAfter != nullptr;
        m_posInsertAfter = afterLast ? s_list.InsertAfter(m_posInsertAfter, std::move(keyMap))
                                     : s_list.AddHead(std::move(keyMap));
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

template <class Family>
int CKeyMapManagerImpl<Family>::UnregisterModule(const WCHAR* pszName)
{
    const KeyMapPosition position = s_list.Find(pszName);
    if (position == nullptr) {
        return 0;
    }
    detail::TraceUnregisterModule(pszName);
    ForgetLayerAt(position);
    m_posInsertAfter = s_list.Remove(position);
    return 1;
}

template <class Family>
void CKeyMapManagerImpl<Family>::UnregisterAll()
{
    s_list.RemoveAll();
    m_bLayersAdded = FALSE;
    m_posInsertAfter = nullptr;
    m_posBottomLayer = nullptr;
    m_posTopLayer = nullptr;
    m_bTopLayerEnabled = FALSE;
    m_bBottomLayerEnabled = FALSE;
    detail::TraceUnregisterAll();
}

template <class Family>
KeyMapPosition CKeyMapManagerImpl<Family>::AddTopLayer()
{
    std::unique_ptr<CBaseKeyMap> layer =
        detail::NewLayer<keymap::GlobalKeyMap<Family>>(detail::kTopLayerName, IDS_TOP_LAYER_TITLE, KMF_TOPLAYER);
    detail::TraceRegisterModule(detail::kTopLayerName);
    const KeyMapPosition position = detail::LinkLayer<Family>(s_list, std::move(layer), true);
    if (position != nullptr) {
        m_bLayersAdded = TRUE;
    }
    return position;
}

template <class Family>
KeyMapPosition CKeyMapManagerImpl<Family>::AddBottomLayer()
{
    const KeyMapPosition position = detail::LinkLayer<Family>(
        s_list,
        detail::NewLayer<keymap::GlobalKeyMap<Family>>(detail::kBottomLayerName, IDS_BOTTOM_LAYER_TITLE,
                                                       KMF_BOTTOMLAYER),
        false);
    if (position != nullptr) {
        m_bLayersAdded = TRUE;
    }
    return position;
}

template <class Family>
int CKeyMapManagerImpl<Family>::IsModuleStillRegistered(const WCHAR* pszName)
{
    return s_list.Find(pszName) != nullptr ? 1 : 0;
}

template <class Family>
const WCHAR* CKeyMapManagerImpl<Family>::GetModuleTitle(const WCHAR* pszName)
{
    const KeyMapPosition position = s_list.Find(pszName);
    return position != nullptr ? CKeyMapList::KeyMapAt(position).GetTitle() : nullptr;
}

template <class Family>
void CKeyMapManagerImpl<Family>::ForgetLayerAt(KeyMapPosition position) noexcept
{
    if (position == m_posTopLayer) {
        m_posTopLayer = nullptr;
        m_bTopLayerEnabled = FALSE;
    }
    if (position == m_posBottomLayer) {
        m_posBottomLayer = nullptr;
        m_bBottomLayerEnabled = FALSE;
    }
}

template <class Family>
void CKeyMapManagerImpl<Family>::EnableGlobalLayer(DWORD dwLayer, BOOL bEnable)
{
    if ((dwLayer & KMF_TOPLAYER) != 0) {
        m_bTopLayerEnabled = bEnable;
    }
    if ((dwLayer & KMF_BOTTOMLAYER) != 0) {
        m_bBottomLayerEnabled = bEnable;
    }
}

template <class Family>
int CKeyMapManagerImpl<Family>::IsGlobalLayerEnabled(DWORD dwLayer)
{
    if ((dwLayer & KMF_TOPLAYER) != 0) {
        return m_bTopLayerEnabled;
    }
    if ((dwLayer & KMF_BOTTOMLAYER) != 0) {
        return m_bBottomLayerEnabled;
    }
    return 0;
}

template <class Family>
UINT CKeyMapManagerImpl<Family>::DispatchVKey(const WCHAR* pszModule, UINT nMessage, UINT nKey, LONG lKeyData)
{
    if (!Family::AcceptsMessage(nMessage) || pszModule == nullptr) {
        return 0;
    }
    if constexpr (Family::kTopLayerFirst) {
        // A key that the top layer took is not the module's any more.
        if (DispatchTopLayerVKey(nMessage, nKey, lKeyData) != 0) {
            return 0;
        }
    }
    // One record for the whole call: the bottom layer sees what the module's
    // key map may have made of the key.
    keymap::KeyDispatchInfo record = detail::KeyRecord(nMessage, nKey, lKeyData);
    CBaseKeyMap* const keyMap = s_list.FindKeyMap(pszModule);
    if (keyMap == nullptr) {
        return 0;
    }
    UINT cmd = keyMap->DispatchKey(&record);
    if (cmd == 0 && m_posBottomLayer != nullptr && m_bBottomLayerEnabled != FALSE) {
        cmd = CKeyMapList::KeyMapAt(m_posBottomLayer).DispatchKey(&record);
    }
    return cmd;
}

template <class Family>
UINT CKeyMapManagerImpl<Family>::DispatchTopLayerVKey(UINT nMessage, UINT nKey, LONG lKeyData)
{
    if (!Family::AcceptsMessage(nMessage) || m_bTopLayerEnabled == FALSE || m_posTopLayer == nullptr) {
        return 0;
    }
    keymap::KeyDispatchInfo record = detail::KeyRecord(nMessage, nKey, lKeyData);
    return CKeyMapList::KeyMapAt(m_posTopLayer).DispatchKey(&record);
}

template <class Family>
int CKeyMapManagerImpl<Family>::IsKeyHandled(UINT nMessage, UINT nKey, LONG lKeyData)
{
    keymap::KeyDispatchInfo record = detail::KeyRecord(nMessage, nKey, lKeyData);
    const UINT modifier = Family::DispatchModifier(record);
    Family::PrepareRecord(record);
    if (m_pMain == nullptr || !Family::AcceptsMessage(nMessage)) {
        return 0;
    }
    WCHAR focus[KM_MODULE_NAME_CAPACITY] = {};
    if (PILOT_GetFocusModuleName(focus, KM_MODULE_NAME_CAPACITY) == 0) {
        return 0;
    }
    focus[KM_MODULE_NAME_CAPACITY - 1] = 0;  // a full buffer must not make the lookup read past it
    if (focus[0] == 0) {
        return 0;
    }
    // Through the virtual table, so that a derived manager's lookup applies.
    return static_cast<int>(GetCmdFromVKeyCode(focus, modifier, static_cast<UINT>(record.wParam), nullptr, 0));
}

template <class Family>
UINT CKeyMapManagerImpl<Family>::GetCmdFromVKeyCode(const WCHAR* pszModule, UINT nModifier, UINT nKey,
                                                   WCHAR* pszBuffer, UINT nLength)
{
    CBaseKeyMap* const keyMap = s_list.FindKeyMap(pszModule);
    return keyMap != nullptr ? keyMap->GetCmdFromVKeyCode(nModifier, nKey, pszBuffer, nLength) : 0;
}

template <class Family>
int CKeyMapManagerImpl<Family>::RemoveCmdAtVKey(const WCHAR* pszModule, UINT nModifier, UINT nKey)
{
    const KeyMapPosition position = s_list.Find(pszModule);
    if (position == nullptr) {
        return 0;
    }
    return CKeyMapList::KeyMapAt(position).RemoveCmdAtVKey(nModifier, nKey);
}

template <class Family>
int CKeyMapManagerImpl<Family>::SetKeyCode(const WCHAR* pszModule, UINT nModifier, const WCHAR* pszOwner,
                                           UINT nKey, UINT nCmd)
{
    const KeyMapPosition position = s_list.Find(pszModule);
    if (position == nullptr) {
        return 0;
    }
    return CKeyMapList::KeyMapAt(position).SetKeyCode(pszOwner, nModifier, nKey, nCmd);
}

template <class Family>
void CKeyMapManagerImpl<Family>::ReloadKeyMaps(const WCHAR* pszModule)
{
    // The family's step is not applied: what the store holds comes back.
    detail::ForNamedOrAll(s_list, pszModule, [](CBaseKeyMap& keyMap) {
        // Every key map of the list was made by this manager.
        static_cast<keymap::CStoredKeyMap&>(keyMap).ReloadKeyMap();
    });
}

template <class Family>
void CKeyMapManagerImpl<Family>::SaveKeyMaps(const WCHAR* pszModule)
{
    // A lock that another program keeps would cost each key map the store's
    // whole wait: after the first timeout the rest fail at once, unsaved.
    DWORD firstError = ERROR_SUCCESS;
    bool timedOut = false;
    detail::ForNamedOrAll(s_list, pszModule, [&](CBaseKeyMap& keyMap) {
        if (timedOut) {
            return;
        }
        keyMap.SaveKeyMap();
        const DWORD error = GetLastError();
        firstError = firstError != ERROR_SUCCESS ? firstError : error;
        timedOut = error == ERROR_TIMEOUT;
    });
    SetLastError(firstError);
}

template <class Family>
void CKeyMapManagerImpl<Family>::RestoreFactorySettings(const WCHAR* pszModule)
{
    detail::ForNamedOrAll(s_list, pszModule, [](CBaseKeyMap& keyMap) {
        keyMap.RestoreFactorySettings();
        Family::ClearReservedKeys(keyMap);
    });
}

template <class Family>
void CKeyMapManagerImpl<Family>::EnumMappingList(KeyMapEnumCallback pfnCallback, DWORD dwUser)
{
    if (pfnCallback == nullptr) {
        return;
    }
    CResourceScope resources(keymap::LibraryModuleHandle());
    // The callback may register and unregister key maps; the walk copes.
    CKeyMapList::Walk walk(s_list);
    while (const KeyMapPosition position = walk.Take()) {
        tagKBMapInfo info = detail::DescribeKeyMap(CKeyMapList::KeyMapAt(position));
        pfnCallback(&info, dwUser);
    }
}

}  // namespace manager
