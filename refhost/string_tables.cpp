/*
 * Keeps a copied entry table per module under one mutex; Find hands out the module's own text
 * pointer, which is used after the lock ends.
 */
#include "refhost/string_tables.h"

#include <algorithm>

namespace refhost {

StringTables& StringTables::Instance()
{
    static StringTables tables;
    return tables;
}

void StringTables::Register(HINSTANCE module, const XStringTableEntry* entries, UINT count)
{
    // Copied before locking, so a failed allocation here leaves the old table registered.
    std::vector<XStringTableEntry> table(entries, entries + count);
    const std::lock_guard lock(m_mutex);
    m_tables[module] = std::move(table);
}

void StringTables::Unregister(HINSTANCE module)
{
    const std::lock_guard lock(m_mutex);
    m_tables.erase(module);
}

const WCHAR* StringTables::Find(HINSTANCE module, DWORD nID) const
{
    const std::lock_guard lock(m_mutex);
    const auto table = m_tables.find(module);
    if (table == m_tables.end()) {
        return nullptr;
    }
    // The first match wins when an nID occurs twice.
    const auto entry = std::find_if(table->second.begin(), table->second.end(),
                                    [nID](const XStringTableEntry& e) { return e.nID == nID; });
    return entry != table->second.end() ? entry->pszText : nullptr;
}

}  // namespace refhost
