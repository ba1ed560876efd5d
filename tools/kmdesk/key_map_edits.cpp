#include "tools/kmdesk/key_map_edits.h"

#include "keymap/input_families.h"

namespace kmdesk {

namespace {

std::string Stored(const kmtools::WideString& map) { return keymap_tool::StoredSpelling(kmtools::ToUtf8(map)); }

// A jog key map's lookups ignore the modifier bits of the code.
UINT PlainKey(keymap_tool::Family family, UINT key)
{
    return family == keymap_tool::Family::Jog ? (key & JOGKEY_CODEMASK) : key;
}

}  // namespace

void KeyMapEdits::AdoptLoaded(const keymap_tool::StoredFiles& files, Family family, const kmtools::WideString& map)
{
    Adopt(family, map, keymap_tool::LoadedEntries(files, family, Stored(map)));
}

void KeyMapEdits::AdoptFactory(const keymap_tool::StoredFiles& files, Family family, const kmtools::WideString& map)
{
    Adopt(family, map, keymap_tool::FactoryEntries(files, family, Stored(map)));
}

void KeyMapEdits::Adopt(Family family, const kmtools::WideString& map,
                        const std::vector<keymap_tool::StoredEntry>& entries)
{
    std::erase_if(m_removed, [&](const Entry& entry) {
        return std::get<0>(entry) == family && std::get<1>(entry) == map;
    });
    for (const keymap_tool::StoredEntry& entry : entries) {
        if (entry.cmd == 0) {
            m_removed.emplace(family, map, entry.modifier, PlainKey(family, entry.key));
        }
    }
}

bool KeyMapEdits::IsRemoved(Family family, const kmtools::WideString& map, UINT modifier, UINT key) const
{
    return m_removed.contains(Entry{family, map, modifier, PlainKey(family, key)});
}

std::vector<UINT> KeyMapEdits::Removed(Family family, const kmtools::WideString& map, UINT modifier) const
{
    std::vector<UINT> keys;
    for (auto at = m_removed.lower_bound(Entry{family, map, modifier, 0});
         at != m_removed.end() && std::get<0>(*at) == family && std::get<1>(*at) == map && std::get<2>(*at) == modifier;
         ++at) {
        keys.push_back(std::get<3>(*at));
    }
    return keys;
}

std::vector<std::pair<UINT, UINT>> KeyMapEdits::RemovedOf(Family family, const kmtools::WideString& map) const
{
    std::vector<std::pair<UINT, UINT>> found;
    for (auto at = m_removed.lower_bound(Entry{family, map, 0, 0});
         at != m_removed.end() && std::get<0>(*at) == family && std::get<1>(*at) == map; ++at) {
        found.emplace_back(std::get<2>(*at), std::get<3>(*at));
    }
    return found;
}

void KeyMapEdits::MarkRemoved(Family family, const kmtools::WideString& map, UINT modifier, UINT key)
{
    m_removed.emplace(family, map, modifier, PlainKey(family, key));
}

void KeyMapEdits::Unmark(Family family, const kmtools::WideString& map, UINT modifier, UINT key)
{
    m_removed.erase(Entry{family, map, modifier, PlainKey(family, key)});
}

}  // namespace kmdesk
