#include "bench/ideal_dispatch.h"

#include <bit>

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

std::uint32_t IdealDispatcher::Dispatch(const WCHAR* module, unsigned modifier, std::uint32_t key) const noexcept
{
    std::size_t length = 0;
    const std::uint64_t hash = HashWide(module, length);
    for (std::size_t slot = hash & m_mask; m_slots[slot].keyMap != kFree; slot = (slot + 1) & m_mask) {
        const Slot& found = m_slots[slot];
        if (found.hash == hash && std::basic_string_view<WCHAR>(m_names.data() + found.nameOffset) ==
                                      std::basic_string_view<WCHAR>(module, length)) {
            return m_tables.Find(found.keyMap, modifier, key);
        }
    }
    return 0;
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
