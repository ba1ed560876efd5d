// The dispatchers that the key mapper's DispatchVKey is compared with, both
// built from the single-pass floor's key maps (flat_settings.h):
//   IdealDispatcher    hashes the module's 16-bit name once, finds its slot
//                      in one flat array (hash and table offset inline) and
//                      looks the key up in the module's flat table of the
//                      modifier index;
//                      Its DispatchWithHost does besides the least of the
//                      key mapper's own work: reads Shift, Ctrl and Alt
//                      through the platform calls the library makes and
//                      fires the command through the host's command
//                      service as the library does;
//   UnorderedDispatcher  what a host would pick: std::unordered_map from the
//                      module's name to its tables, found without a copy of
//                      the name.
// Both give the command of the key, 0 when the module or the key has none,
// and allocate nothing per call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "bench/flat_settings.h"
#include "platform/win32.h"

namespace kmbench {

// One key's assignment in the dispatchers' own tables.
struct KeyCommand {
    std::uint32_t key;
    std::uint32_t cmd;
};

// Every key map's eight tables in one block: table m of a key map is
// [begin[m], begin[m + 1]) of the commands.
struct DispatchTables {
    std::vector<KeyCommand> commands;
    std::vector<std::uint32_t> begins;  // 9 per key map

    explicit DispatchTables(const FlatLoad& load);
    std::uint32_t Find(std::size_t keyMap, unsigned modifier, std::uint32_t key) const noexcept
    {
        const std::uint32_t* range = begins.data() + keyMap * 9 + modifier;
        for (std::uint32_t i = range[0]; i < range[1]; ++i) {
            if (commands[i].key == key) return commands[i].cmd;
        }
        return 0;
    }
};

class IdealDispatcher {
public:
    // The key maps of the load, in order, under the names given (as many).
    IdealDispatcher(const FlatLoad& load, const std::vector<std::basic_string<WCHAR>>& names);

    std::uint32_t Dispatch(const WCHAR* module, unsigned modifier, std::uint32_t key) const noexcept;

    // As the keyboard manager's DispatchVKey for a key-down message of key:
    // the modifier index from the thread's key state when it shows the key
    // down, else from the held keys; the module's table under it; on a hit
    // the command's checked state asked and the command fired with its
    // toggle and the message. The command fired, 0 when none.
    std::uint32_t DispatchWithHost(const WCHAR* module, UINT message, std::uint32_t key, LONG keyData) const noexcept;

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::uint32_t keyMap = kFree;
        std::uint32_t nameOffset = 0;  // into m_names, the name and its terminating 0
    };
    static constexpr std::uint32_t kFree = 0xFFFFFFFFu;

    // The slot of module, null when none.
    const Slot* SlotOf(const WCHAR* module) const noexcept;

    DispatchTables m_tables;
    std::vector<Slot> m_slots;
    std::vector<WCHAR> m_names;
    std::size_t m_mask = 0;
};

class UnorderedDispatcher {
public:
    UnorderedDispatcher(const FlatLoad& load, const std::vector<std::basic_string<WCHAR>>& names);

    std::uint32_t Dispatch(const WCHAR* module, unsigned modifier, std::uint32_t key) const noexcept;

private:
    using View = std::basic_string_view<WCHAR>;
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(View name) const noexcept { return std::hash<View>{}(name); }
    };

    DispatchTables m_tables;
    std::unordered_map<std::basic_string<WCHAR>, std::size_t, Hash, std::equal_to<>> m_modules;
};

}  // namespace kmbench
