// The abstract base of every key map: its identity as given at registration
// and the operations through which the managers use any key map without
// knowing its class.
//
// The virtual slots lie in this order: destructor, CreateTables,
// RestoreFactorySettings, LoadKeyMap, SaveKeyMap, DispatchKey, RemoveAll,
// SetKeyCode, GetCmdFromVKeyCode, RemoveCmdAtVKey. Key maps are created with
// new by their manager and deleted through this class.
#pragma once

#include <cstddef>

#include "keymap/wide_text.h"
#include "platform/win32.h"

namespace keymap {

// The record a manager hands to a key map's DispatchKey: the key message as
// the host's command service receives it, so it is the system's message
// record itself. The manager fills message, wParam (the key code) and lParam
// (the key data, scan code in bits 16 to 23) and zeroes the rest; a keyboard
// key map may rewrite wParam.
using KeyDispatchInfo = MSG;

// The command service reads the record as the host's message record: these
// are the field widths both sides rely on.
static_assert(sizeof(KeyDispatchInfo::message) == 4, "message is a 32-bit number");
static_assert(sizeof(KeyDispatchInfo::wParam) == sizeof(void*), "wParam is pointer-sized");
static_assert(sizeof(KeyDispatchInfo::lParam) == sizeof(void*), "lParam is pointer-sized");
static_assert(static_cast<LPARAM>(-1) < 0, "lParam is signed");
static_assert(sizeof(KeyDispatchInfo::time) == 4, "time is a 32-bit number");
static_assert(sizeof(KeyDispatchInfo::pt) == 8, "pt holds two 32-bit coordinates");
static_assert(offsetof(KeyDispatchInfo, hwnd) == 0 && offsetof(KeyDispatchInfo, message) == sizeof(void*) &&
                  offsetof(KeyDispatchInfo, wParam) == 2 * sizeof(void*) &&
                  offsetof(KeyDispatchInfo, lParam) == 3 * sizeof(void*) &&
                  offsetof(KeyDispatchInfo, time) == 4 * sizeof(void*),
              "fields in the order of the host's message record");

}  // namespace keymap

// In the global namespace because the exported keyboard manager's
// RemoveSpecialKey names it in its symbol.
class CBaseKeyMap {
public:
    virtual ~CBaseKeyMap();

    CBaseKeyMap(const CBaseKeyMap&) = delete;
    CBaseKeyMap& operator=(const CBaseKeyMap&) = delete;

    // Readies the eight empty tables, in modifier index order; the concrete
    // class holds them. Called once, by the constructor of the concrete class.
    virtual void CreateTables() = 0;

    // Empties every table and fills it from the factory section.
    virtual void RestoreFactorySettings() = 0;

    // Fills every table from the user's section, table by table falling back
    // to the factory section. Does not empty the tables first.
    virtual void LoadKeyMap() = 0;

    // Writes every table to the user's section.
    virtual void SaveKeyMap() = 0;

    // Looks the record's key up under the current modifier combination and
    // fires its command through the host's command service. The command
    // number fired, 0 when nothing was fired. Never allocates.
    virtual UINT DispatchKey(keymap::KeyDispatchInfo* pInfo) = 0;

    // Empties all eight tables; the tables themselves remain.
    virtual void RemoveAll() = 0;

    // Assigns nCmd to nKeyCode in the table of nModifier, replacing an earlier
    // assignment of that key there. 1 when stored; 0, changing nothing, for a
    // modifier index of 8 or more or when the assignment cannot be stored.
    virtual int SetKeyCode(const WCHAR* pszModule, UINT nModifier, UINT nKeyCode, UINT nCmd) = 0;

    // The command assigned to nKeyCode in the table of nModifier, 0 when none.
    // What goes into the name buffer (nLength characters, may be null) is the
    // class's; it is never touched for a modifier index of 8 or more. Never allocates.
    virtual UINT GetCmdFromVKeyCode(UINT nModifier, UINT nKeyCode, WCHAR* pszModule, UINT nLength) = 0;

    // Removes the assignment of nKeyCode from the table of nModifier: 1 when
    // one was removed, 0 otherwise.
    virtual int RemoveCmdAtVKey(UINT nModifier, UINT nKeyCode) = 0;

    // Writes the terminated name of a modifier index (at most 12 characters and
    // the terminator) into pszBuffer; nothing for an index of 8 or more.
    void GetModifierName(UINT nModifier, WCHAR* pszBuffer) const;

    // The identity given at registration, for the managers.
    const WCHAR* GetName() const { return m_strName.c_str(); }
    const WCHAR* GetTitle() const { return m_strTitle.c_str(); }
    DWORD GetFlags() const { return m_dwFlags; }
    UINT GetID() const { return m_nID; }
    HINSTANCE GetInstance() const { return m_hInstance; }

protected:
    CBaseKeyMap() = default;

    keymap::WideString m_strName;   // module name, or "TopLayer" / "BottomLayer"
    keymap::WideString m_strTitle;  // display title; never read by the key map
    DWORD m_dwFlags = 0;            // registration flags; never read by the key map
    UINT m_nID = 0;                 // registration identifier; never read by the key map
    HINSTANCE m_hInstance = nullptr;
};
