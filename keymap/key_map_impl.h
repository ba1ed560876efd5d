// The one implementation of the key map operations and their storage, shared
// by every key map class. Two parameters make the classes differ:
//
// Value: what a table stores per key code and how it is stored
//   (keymap/command_values.h: ModuleCommandValue, a command of the key map's
//    own module; GlobalCommandValue, a KeyCommandEntry naming the command's
//    module).
// Family: the input family (keymap/input_families.h: KeyboardFamily or
//   JogFamily), which gives the section prefixes, the mask applied to
//   lookups, the step that prepares a dispatched record and the modifier
//   index that a dispatch looks up under.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <new>
#include <optional>

#include "host/class_library.h"
#include "host/settings_store.h"
#include "host/utility_library.h"
#include "keymap/base_key_map.h"
#include "keymap/command_values.h"
#include "keymap/modifier_combination.h"
#include "keymap/modifier_table.h"
#include "keymap/shared_name.h"
#include "keymap/wide_text.h"
#include "platform/win32.h"
#include "settings/section_reader.h"
#include "stored_format/stored_names.h"

namespace keymap {

// The module the library itself is linked into, made the class library's
// current module while key maps read or write their settings; defined with
// the library's start-up.
HINSTANCE LibraryModuleHandle() noexcept;

// The most entries a stored count stands for: a larger (damaged) count is
// read as this for sizing the list buffer and for the entries taken.
constexpr DWORD kMaxStoredCount = 65536;

// The section of a key map: prefix and name ("KEYBOARD_" and "Editor" give
// "KEYBOARD_Editor"). A null name counts as empty.
WideString SectionName(const WCHAR* prefix, const WCHAR* keyMapName);

// Clears the profile cache, then writes the count value and the list value
// (for a count of 0 the list value is deleted) in the order that keeps the
// table readable as the old one or the new one between the two writes: the
// loader takes at most count entries of the list, and a count of 0 reads the
// factory's list instead. So the count goes first for a table that grows from
// a stored count other than 0, or that becomes empty; the list goes first
// otherwise. A failed step reaches the host's trace and leaves the store's
// error as the last error; false when the table was not saved.
bool WriteStoredTable(const WideString& section, const WCHAR* valueName, DWORD count, const WideString& list);

// The last step of every key map's dispatch. For a command other than 0: asks
// whether it is checked, fires it in module with the toggle value 0 when
// checked and 1 when not, and the record. Returns cmd; 0 fires nothing.
// Never allocates.
UINT FireCommand(const WCHAR* module, UINT cmd, KeyDispatchInfo& info);

// Every key map the library makes. Its managers hold nothing else in their
// lists, so they may reach these operations from a CBaseKeyMap.
class CStoredKeyMap : public CBaseKeyMap {
public:
    // As RemoveAll followed by LoadKeyMap, except that a table whose stored
    // values cannot be read keeps what it holds (and is not saved until a
    // later load reads it).
    virtual void ReloadKeyMap() = 0;
};

template <class Value, class Family>
class CKeyMapImpl : public CStoredKeyMap {
public:
    using Stored = typename Value::Stored;
    using Table = CModifierTable<Stored>;
    static_assert(kMaxStoredCount == Table::kMaxAssignments, "a stored list fills at most one table");

    // The arguments of the manager's RegisterModule, in its order; null texts
    // count as empty. Throws std::bad_alloc when memory runs out.
    CKeyMapImpl(UINT nID, HINSTANCE hInstance, const WCHAR* pszName, const WCHAR* pszTitle, DWORD dwFlags)
        : m_firedName(pszName != nullptr ? WideView(pszName) : WideView())
    {
        m_nID = nID;
        m_hInstance = hInstance;
        m_dwFlags = dwFlags;
        m_strName = CopyText(pszName);
        m_strTitle = CopyText(pszTitle);
        CreateTables();
    }

    ~CKeyMapImpl() override = default;

    // The tables are members, empty from the start: nothing to allocate.
    void CreateTables() override {}

    void RestoreFactorySettings() override
    {
        CResourceScope resources(LibraryModuleHandle());
        m_unread.fill(false);  // the factory's tables are what a save is now to write
        for (UINT modifier = 0; modifier < kModifierCount; ++modifier) {
            TableAt(modifier).RemoveAll();
        }
        try {
            const WideString section = SectionName(Family::kFactorySectionPrefix, m_strName.c_str());
            settings::SectionReader factory(SETTINGS_SCOPE_ALL_USERS, section.c_str());
            for (UINT modifier = 0; modifier < kModifierCount; ++modifier) {
                LoadFrom(factory, modifier, TableAt(modifier));
            }
        } catch (const std::bad_alloc&) {
            // No section name: the tables stay empty, as for a factory section that holds nothing.
        }
    }

    // The user's section and the factory's are each found once for all
    // eight tables; the factory's only when a table falls back to it.
    void LoadKeyMap() override
    {
        LoadTables([this](UINT modifier, const auto& load) { load(TableAt(modifier)); });
    }

    // Each table is read into a table of its own and takes its place only
    // when its stored values could be read.
    void ReloadKeyMap() override
    {
        LoadTables([this](UINT modifier, const auto& load) {
            Table fresh;
            if (load(fresh)) {
                TableAt(modifier) = std::move(fresh);
            }
        });
    }

    // Leaves GetLastError() ERROR_SUCCESS when every table was written, else
    // the error of the first that was not: the store's, or ERROR_READ_FAULT
    // for a table left as stored because its load could not read it. Stops
    // at the first table the store failed.
    void SaveKeyMap() override
    {
        const DWORD error = SaveTables();
        SetLastError(error);
    }

    UINT DispatchKey(KeyDispatchInfo* pInfo) override
    {
        if (pInfo == nullptr) {
            return 0;
        }
        Family::PrepareRecord(*pInfo);
        const UINT modifier = Family::DispatchModifier(*pInfo);
        const auto key = static_cast<UINT>(pInfo->wParam);
        if constexpr (Value::kNamesOwner) {
            WCHAR owner[KM_MODULE_NAME_CAPACITY] = {};
            const UINT cmd = LookUp(modifier, key, owner, KM_MODULE_NAME_CAPACITY);
            return FireCommand(owner, cmd, *pInfo);
        } else {
            const UINT cmd = LookUp(modifier, key, nullptr, 0);
            if (cmd == 0) {
                return 0;  // nothing to fire: the name is not needed
            }
            // The host's command may unregister this module, which deletes this
            // key map: the name handed to it must outlive the call, and a
            // copy shared since registration does without allocating here.
            const SharedName name = m_firedName;
            return FireCommand(name.c_str(), cmd, *pInfo);
        }
    }

    void RemoveAll() override
    {
        for (Table& table : m_tables) {
            table.RemoveAll();
        }
    }

    int SetKeyCode(const WCHAR* pszModule, UINT nModifier, UINT nKeyCode, UINT nCmd) override
    {
        if (nModifier >= kModifierCount) {
            return 0;
        }
        const std::optional<Stored> value = Value::FromAssignment(pszModule, nCmd);
        if (!value) {
            return 0;
        }
        try {
            return TableAt(nModifier).Set(nKeyCode, *value) ? 1 : 0;
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }

    UINT GetCmdFromVKeyCode(UINT nModifier, UINT nKeyCode, WCHAR* pszModule, UINT nLength) override
    {
        return LookUp(nModifier, nKeyCode, pszModule, nLength);
    }

    int RemoveCmdAtVKey(UINT nModifier, UINT nKeyCode) override
    {
        if (nModifier >= kModifierCount) {
            return 0;
        }
        return TableAt(nModifier).Remove(nKeyCode) ? 1 : 0;
    }

    // Fills table from the user's section: 0 when the section holds no count,
    // or a count of 0, for the modifier index (the caller then falls back to
    // the factory section); else 1, also when the list cannot be read.
    int LoadTable(const WCHAR* pszName, UINT nModifier, Table& table)
    {
        return LoadSingle(SETTINGS_SCOPE_CURRENT_USER, Family::kUserSectionPrefix, pszName, nModifier, table);
    }

    // As LoadTable, from the factory section of all users.
    int LoadFactoryTable(const WCHAR* pszName, UINT nModifier, Table& table)
    {
        return LoadSingle(SETTINGS_SCOPE_ALL_USERS, Family::kFactorySectionPrefix, pszName, nModifier, table);
    }

    // Writes table to the user's section: its list (deleted when the table
    // is empty), then its count. 1 when both were written (or there is no
    // such modifier index); 0 when the store refused or failed a write, which
    // the trace tells, or memory ran out before anything was written.
    int SaveTable(const WCHAR* pszName, UINT nModifier, const Table& table)
    {
        WCHAR valueName[KM_MODULE_NAME_CAPACITY] = {};
        GetModifierName(nModifier, valueName);
        if (valueName[0] == WCHAR(0)) {
            return 1;
        }
        try {
            const WideString list = ListText(table);
            return WriteStoredTable(SectionName(Family::kUserSectionPrefix, pszName), valueName,
                                            static_cast<DWORD>(table.Count()), list)
                       ? 1
                       : 0;
        } catch (const std::bad_alloc&) {
            return 0;  // nothing was written: the stored count and list still match each other
        }
    }

protected:
    Table& TableAt(UINT modifier) { return m_tables[modifier]; }

private:
    // GetCmdFromVKeyCode without the virtual call, for the dispatch.
    UINT LookUp(UINT nModifier, UINT nKeyCode, WCHAR* pszModule, UINT nLength) const noexcept
    {
        if (nModifier >= kModifierCount) {
            return 0;
        }
        const Stored* found = m_tables[nModifier].Find(nKeyCode & Family::kLookupMask);
        return Value::Lookup(found, m_strName, pszModule, nLength);
    }

    // Hands each modifier index, with a function that loads that table into
    // a given table and tells whether its stored values could be read, to
    // place. Records and traces the tables that could not be read.
    template <class Place>
    void LoadTables(Place&& place)
    {
        CResourceScope resources(LibraryModuleHandle());
        try {
            const WideString userSection = SectionName(Family::kUserSectionPrefix, m_strName.c_str());
            const WideString factorySection = SectionName(Family::kFactorySectionPrefix, m_strName.c_str());
            settings::SectionReader user(SETTINGS_SCOPE_CURRENT_USER, userSection.c_str());
            std::optional<settings::SectionReader> factory;
            for (UINT modifier = 0; modifier < kModifierCount; ++modifier) {
                const WCHAR* failure = nullptr;
                place(modifier, [&](Table& table) {
                    failure = LoadWithFallback(user, factory, factorySection, modifier, table);
                    return failure == nullptr;
                });
                // A table whose stored values could not be read is the user's
                // all the same: neither an empty table nor the factory's list
                // may stand in for it, nor may a save write over what the load
                // never saw.
                m_unread[modifier] = failure != nullptr;
                if (failure != nullptr) {
                    TraceTable(failure, userSection, modifier);
                }
            }
        } catch (const std::bad_alloc&) {
            // No section names or no table: what was not loaded is not saved over.
            m_unread.fill(true);
        }
    }

    // Loads one table from the user's section, or from the factory's when
    // the user's holds no count for it. Null when the values could be read,
    // else the trace line's format.
    const WCHAR* LoadWithFallback(settings::SectionReader& user, std::optional<settings::SectionReader>& factory,
                                  const WideString& factorySection, UINT modifier, Table& table)
    {
        const unsigned userFailures = user.Failures();
        const int loaded = LoadFrom(user, modifier, table);
        if (user.Failures() != userFailures) {
            return TEXT("Load Key Map [%s] %s: the user's table could not be read; it keeps what it held and is not ")
                TEXT("saved until it loads\r\n");
        }
        if (loaded != 0) {
            return nullptr;
        }
        if (!factory) {
            factory.emplace(SETTINGS_SCOPE_ALL_USERS, factorySection.c_str());
        }
        const unsigned factoryFailures = factory->Failures();
        LoadFrom(*factory, modifier, table);
        return factory->Failures() == factoryFailures
                   ? nullptr
                   : TEXT("Load Key Map [%s] %s: the factory's table could not be read; it keeps what it held and ")
                         TEXT("is not saved until it loads\r\n");
    }

    DWORD SaveTables()
    {
        CResourceScope resources(LibraryModuleHandle());
        DWORD firstError = ERROR_SUCCESS;
        for (UINT modifier = 0; modifier < kModifierCount; ++modifier) {
            if (m_unread[modifier]) {
                try {
                    TraceTable(TEXT("Save Key Map [%s] %s: not written, the table could not be read when it ")
                                   TEXT("loaded; its stored values stay as they are\r\n"),
                               SectionName(Family::kUserSectionPrefix, m_strName.c_str()), modifier);
                } catch (const std::bad_alloc&) {
                    // The trace goes without its line; the table is still left as stored.
                }
                firstError = firstError != ERROR_SUCCESS ? firstError : ERROR_READ_FAULT;
                continue;
            }
            SetLastError(ERROR_SUCCESS);
            if (SaveTable(m_strName.c_str(), modifier, TableAt(modifier)) == 0) {
                const DWORD error = GetLastError();
                return firstError != ERROR_SUCCESS ? firstError
                                                   : (error != ERROR_SUCCESS ? error : ERROR_NOT_ENOUGH_MEMORY);
            }
        }
        return firstError;
    }

    void TraceTable(const WCHAR* format, const WideString& section, UINT modifier) const
    {
        WCHAR valueName[KM_MODULE_NAME_CAPACITY] = {};
        GetModifierName(modifier, valueName);
        const DWORD error = GetLastError();
        wPrintf(10, 2, format, section.c_str(), valueName);
        SetLastError(error);
    }

    int LoadSingle(DWORD scope, const WCHAR* prefix, const WCHAR* pszName, UINT nModifier, Table& table)
    {
        try {
            const WideString section = SectionName(prefix, pszName);
            settings::SectionReader reader(scope, section.c_str());
            return LoadFrom(reader, nModifier, table);
        } catch (const std::bad_alloc&) {
            return 1;  // as a list that cannot be read: the table keeps what it holds
        }
    }

    // Reads the count and the list of one modifier index from the reader's
    // section into table; the result of LoadTable.
    int LoadFrom(settings::SectionReader& reader, UINT nModifier, Table& table)
    {
        const stored_format::TableValueNames* const names = stored_format::TableValueNamesOf(nModifier);
        if (names == nullptr) {
            return 0;
        }
        const settings::ValueName valueName{names->modifier.WideText(), names->count.Narrow(), names->list.Narrow()};
        const std::optional<DWORD> count = reader.Number(valueName);
        if (!count || *count == 0) {
            return 0;
        }
        const DWORD taken = std::min(*count, kMaxStoredCount);
        try {
            reader.Text(valueName, taken * Value::kListCharsPerEntry + Value::kListExtraChars, [&](auto list) {
                // One allocation for the table, sized by what the list can hold
                // rather than by a count that may be damaged.
                table.Reserve(std::min<std::size_t>(taken, list.size() / Value::kMinEntryLength + 1));
                StoreEntries(list, taken, table);
            });
        } catch (const std::bad_alloc&) {
            // Counts as a list that cannot be read: the table keeps what it holds.
        }
        return 1;
    }

    // Takes up to count entries from the start of list (wide text, or the
    // settings file's bytes); the first entry that does not follow the syntax
    // ends the list.
    template <class View>
    static void StoreEntries(View list, DWORD count, Table& table)
    {
        for (DWORD taken = 0; taken < count; ++taken) {
            const auto entry = Value::ParseEntry(list);
            if (!entry) {
                return;
            }
            table.Set(entry->key, entry->value);
            list.remove_prefix(entry->length);
        }
    }

    // The name a module key map fires its commands in, kept alive by each
    // dispatch for as long as the host's command runs.
    SharedName m_firedName;

    // Element i is the table of modifier index i, held here so that a
    // dispatch reaches it from the key map without another pointer.
    std::array<Table, kModifierCount> m_tables;

    // Tables whose load failed to read the user's stored values; set and
    // cleared by each LoadKeyMap, cleared by RestoreFactorySettings.
    std::array<bool, kModifierCount> m_unread{};

    static WideString ListText(const Table& table)
    {
        WideString list;
        list.reserve(table.Count() * Value::kMaxEntryLength);
        table.ForEach([&list](DWORD key, const Stored& value) { Value::AppendEntry(list, key, value); });
        return list;
    }
};

// The key map of one registered module: a command number per key code and
// modifier combination, fired in the module of the key map's own name; stored
// as "%08X:%08X;" entries in "<prefix><name>", with the factory assignments
// in "<factory prefix><name>".
template <class Family>
using ModuleKeyMap = CKeyMapImpl<ModuleCommandValue, Family>;

// The key map of a global layer ("TopLayer", "BottomLayer"): each assignment
// names the module that owns its command, so a layer can fire any module's
// command; stored as "%s %08X:%08X;" entries. SetKeyCode refuses an owner
// name that could not be saved in a form that reads back.
template <class Family>
using GlobalKeyMap = CKeyMapImpl<GlobalCommandValue, Family>;

}  // namespace keymap
