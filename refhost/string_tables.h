// String resources: the tables that modules register with the class library,
// by module, and those that the system itself keeps in a module's file.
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

// The terminated text of the system's string resource nID of the module, or
// null when the module has no such resource (or the handle is no module). The
// text stays valid for the life of the process. One implementation per
// system: refhost/posix/system_strings.cpp and refhost/windows/system_strings.cpp.
const WCHAR* LoadSystemString(HINSTANCE module, DWORD nID);

}  // namespace refhost
