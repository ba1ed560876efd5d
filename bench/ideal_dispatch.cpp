#include "bench/ideal_dispatch.h"

#include <bit>

#include "host/command_service.h"

namespace kmbench {

namespace {

// One multiply per character and a final mix, so that names that differ in
// their last digits still spread over the slots' low bits.
std::uint64_t HashWide(const WCHAR* name, std::size_t& length) noexcept
{
    std::uint64_t hash = 0x9e3779b97f4a7c15ULL;
    const WCHAR* at = name;
    for (; *at; ++at) {
        hash = (hash ^ static_cast<std::uint16_t>(*at)) * 0xff51afd7ed558ccdULL;
    }
    length = static_cast<std::size_t>(at - name);
    return hash ^ (hash >> 29);
}

}  // namespace

DispatchTables::DispatchTables(const FlatLoad& load)
{
    commands.reserve(load.assignments);
    begins.reserve(load.keyMaps.size() * 9);
    for (const FlatKeyMap& map : load.keyMaps) {
        for (unsigned modifier = 0; modifier < 8; ++modifier) {
            begins.push_back(static_cast<std::uint32_t>(commands.size()));
            for (std::uint32_t i = 0; i < map.lengths[modifier]; ++i) {
                commands.push_back(KeyCommand{map.tables[modifier][i].key, map.tables[modifier][i].cmd});
            }
        }
        begins.push_back(static_cast<std::uint32_t>(commands.size()));
    }
}

IdealDispatcher::IdealDispatcher(const FlatLoad& load, const std::vector<std::basic_string<WCHAR>>& names)
    : m_tables(load)
{
    m_slots.resize(std::bit_ceil(names.size() * 2 + 2));
    m_mask = m_slots.size() - 1;
    for (std::size_t i = 0; i < names.size(); ++i) {
        std::size_t length = 0;
        const std::uint64_t hash = HashWide(names[i].c_str(), length);
        std::size_t slot = hash & m_mask;
        while (m_slots[slot].keyMap != kFree) slot = (slot + 1) & m_mask;
        m_slots[slot] = Slot{hash, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(m_names.size())};
        m_names.insert(m_names.end(), names[i].begin(), names[i].end());
        m_names.push_back(0);
    }
}

inline const IdealDispatcher::Slot* IdealDispatcher::SlotOf(const WCHAR* module) const noexcept
{
    std::size_t length = 0;
    const std::uint64_t hash = HashWide(module, length);
    for (std::size_t slot = hash & m_mask; m_slots[slot].keyMap != kFree; slot = (slot + 1) & m_mask) {
        const Slot& found = m_slots[slot];
        if (found.hash == hash && std::basic_string_view<WCHAR>(m_names.data() + found.nameOffset) ==
                                      std::basic_string_view<WCHAR>(module, length)) {
            return &found;
        }
    }
    return nullptr;
}

std::uint32_t IdealDispatcher::Dispatch(const WCHAR* module, unsigned modifier, std::uint32_t key) const noexcept
{
    const Slot* const found = SlotOf(module);
    return found != nullptr ? m_tables.Find(found->keyMap, modifier, key) : 0;
}

std::uint32_t IdealDispatcher::DispatchWithHost(const WCHAR* module, UINT message, std::uint32_t key,
                                                LONG keyData) const noexcept
{
    // The reads the key mapper makes for a key-down record, in its order.
    const auto down = [](SHORT state) { return state < 0; };
    const bool keyDown = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    unsigned modifier = 0;
    if (keyDown && key != 0 && key < 256 && down(GetKeyState(static_cast<int>(key)))) {
        modifier = (down(GetKeyState(VK_SHIFT)) ? 1u : 0u) | (down(GetKeyState(VK_CONTROL)) ? 2u : 0u) |
                   (down(GetKeyState(VK_MENU)) ? 4u : 0u);
    } else {
        modifier = (down(GetAsyncKeyState(VK_SHIFT)) ? 1u : 0u) | (down(GetAsyncKeyState(VK_MENU)) ? 4u : 0u) |
                   (down(GetAsyncKeyState(VK_CONTROL)) ? 2u : 0u);
    }
    // Shift, Ctrl, Alt as bits 0, 1, 2, to the key maps' modifier index.
    static constexpr unsigned kIndexOfBits[8] = {0, 1, 2, 4, 3, 5, 6, 7};
    const Slot* const found = SlotOf(module);
    if (found == nullptr) return 0;
    const std::uint32_t cmd = m_tables.Find(found->keyMap, kIndexOfBits[modifier], key);
    if (cmd == 0) return 0;
    const WCHAR* const name = m_names.data() + found->nameOffset;
    MSG record{};
    record.message = message;
    record.wParam = key;
    record.lParam = keyData;
    const LONG toggle = PILOT_IsCommandChecked(name, cmd) != 0 ? 0 : 1;
    PILOT_FireCommand(name, cmd, toggle, 0, &record);
    return cmd;
}

UnorderedDispatcher::UnorderedDispatcher(const FlatLoad& load, const std::vector<std::basic_string<WCHAR>>& names)
    : m_tables(load)
{
    m_modules.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) m_modules.emplace(names[i], i);
}

std::uint32_t UnorderedDispatcher::Dispatch(const WCHAR* module, unsigned modifier, std::uint32_t key) const noexcept
{
    const auto found = m_modules.find(View(module));
    return found == m_modules.end() ? 0 : m_tables.Find(found->second, modifier, key);
}

}  // namespace kmbench
