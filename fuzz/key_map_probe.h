// Key maps of the library's own classes that also show what their tables hold,
// entry by entry in iteration order, so that a harness can compare two loads
// or a load with its model without going through lookups.
#pragma once

#include <algorithm>
#include <array>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/harness_failure.h"
#include "fuzz/memory_files.h"
#include "keymap/command_values.h"
#include "keymap/input_families.h"
#include "keymap/key_map_impl.h"
#include "keymap/modifier_combination.h"
#include "platform/win32.h"

namespace kmfuzz {

struct TableEntry {
    DWORD key = 0;
    DWORD cmd = 0;
    WidePath owner;  // empty for module key maps

    bool operator==(const TableEntry&) const = default;
};

using TableSnapshot = std::vector<TableEntry>;
using KeyMapSnapshot = std::array<TableSnapshot, keymap::kModifierCount>;

template <class Value>
class KeyMapProbe final : public keymap::CKeyMapImpl<Value, keymap::KeyboardFamily> {
public:
    using Base = keymap::CKeyMapImpl<Value, keymap::KeyboardFamily>;

    explicit KeyMapProbe(const WidePath& name) : Base(1, nullptr, name.c_str(), name.c_str(), 0) {}

    KeyMapSnapshot Snapshot()
    {
        KeyMapSnapshot snapshot;
        for (UINT modifier = 0; modifier < keymap::kModifierCount; ++modifier) {
            TableSnapshot& table = snapshot[modifier];
            this->TableAt(modifier).ForEach([&table](DWORD key, const typename Base::Stored& value) {
                table.push_back(EntryOf(key, value));
            });
        }
        return snapshot;
    }

private:
    static TableEntry EntryOf(DWORD key, DWORD cmd) { return {key, cmd, {}}; }
    // An entry's owner field is zero-terminated and zero-filled.
    static TableEntry EntryOf(DWORD key, const keymap::KeyCommandEntry& entry)
    {
        const WCHAR* const begin = std::begin(entry.szModule);
        const WCHAR* const end = std::end(entry.szModule);
        const WCHAR* const terminator = std::find(begin, end, WCHAR(0));
        Check(terminator != end && std::all_of(terminator, end, [](WCHAR ch) { return ch == 0; }),
              "a global entry's owner field is not terminated and zero-filled");
        return {key, entry.dwCmd, WidePath(begin, terminator)};
    }
};

using ModuleProbe = KeyMapProbe<keymap::ModuleCommandValue>;
using GlobalProbe = KeyMapProbe<keymap::GlobalCommandValue>;

}  // namespace kmfuzz
