// The string tables that modules register with the class library, by module.
#pragma once

#include <map>
#include <mutex>
#include <vector>

#include "host/class_library.h"

namespace refhost {

class StringTables {
public:
    // The one set of tables of the process.
    static StringTables& Instance();

    // Keeps the entries (their texts stay the module's) in place of any
    // table registered before for the module.
    void Register(HINSTANCE module, const XStringTableEntry* entries, UINT count);
    void Unregister(HINSTANCE module);

    // The module's own text of string nID, or null when it has none.
    const WCHAR* Find(HINSTANCE module, DWORD nID) const;

private:
    mutable std::mutex m_mutex;
    std::map<HINSTANCE, std::vector<XStringTableEntry>> m_tables;
};

}  // namespace refhost
