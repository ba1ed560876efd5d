// What the host knows of its key maps beyond what a manager's lookup tells,
// kept for the host's whole run so that closing and opening the shortcuts
// dialog loses none of it:
// - the removal entries that the key maps hold in memory: an assignment of
//   command 0, which a lookup reports as no command, exactly as a key without
//   entry, yet which is saved and keeps the factory's key from coming back;
// - the key maps changed since the last save, which the next save writes;
// - the jog codes given a command in this run: a jog key map answers for any
//   code, so these are asked for besides the codes its stored lists name.
#pragma once

#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/win32.h"
#include "tools/common/utf8_text.h"
#include "tools/keymap/mapper_host.h"
#include "tools/keymap/settings_folder.h"
#include "tools/keymap/stored_lists.h"

namespace kmdesk {

class KeyMapEdits {
public:
    using Family = keymap_tool::Family;

    // The key map's removal entries become those of the lists that the key
    // mapper loads from these files (after a load or a reload), or those of
    // the factory's lists (after a restore of the factory's assignments).
    void AdoptLoaded(const keymap_tool::StoredFiles& files, Family family, const kmtools::WideString& map);
    void AdoptFactory(const keymap_tool::StoredFiles& files, Family family, const kmtools::WideString& map);

    bool IsRemoved(Family family, const kmtools::WideString& map, UINT modifier, UINT key) const;
    // The keys of the combination that hold a removal entry, ascending.
    std::vector<UINT> Removed(Family family, const kmtools::WideString& map, UINT modifier) const;
    // The key map's removal entries, to tell whether a save and reload kept them.
    std::vector<std::pair<UINT, UINT>> RemovedOf(Family family, const kmtools::WideString& map) const;
    void MarkRemoved(Family family, const kmtools::WideString& map, UINT modifier, UINT key);
    // A key set over its removal entry: the assignment replaced the entry.
    void Unmark(Family family, const kmtools::WideString& map, UINT modifier, UINT key);

    void Touch(Family family, const kmtools::WideString& map) { m_touched.emplace(family, map); }
    void Saved(Family family, const kmtools::WideString& map) { m_touched.erase({family, map}); }
    const std::set<std::pair<Family, kmtools::WideString>>& Touched() const { return m_touched; }

    void NoteJogKey(UINT code) { m_sessionJogKeys.insert(code); }
    const std::set<UINT>& SessionJogKeys() const { return m_sessionJogKeys; }

private:
    using Entry = std::tuple<Family, kmtools::WideString, UINT, UINT>;  // key map, modifier, key

    void Adopt(Family family, const kmtools::WideString& map, const std::vector<keymap_tool::StoredEntry>& entries);

    std::set<Entry> m_removed;
    std::set<std::pair<Family, kmtools::WideString>> m_touched;
    std::set<UINT> m_sessionJogKeys;
};

}  // namespace kmdesk
