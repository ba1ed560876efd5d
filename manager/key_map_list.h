// A process-wide ordered list of key maps, one per input family. Each entry
// owns its key map; positions (KeyMapPosition) stay valid until their entry
// is removed. Lookups and walks never allocate.
//
// Finding a key map by name costs the same at every position and list
// length: an index from name to the first entry of that name is kept in step
// with every link and removal. A key map's name never changes while it is
// listed. The index is one flat block, probed linearly; a place holds the
// name's hash, the first entry and its key map, and a short name itself, so
// that a lookup of a module that just got the focus touches one place and
// then the key map.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "keymap/base_key_map.h"
#include "platform/win32.h"

namespace manager {

struct KeyMapListEntry;

// A position in a manager's list of key maps: a handle to one entry, valid
// until that entry is removed; null stands for no entry. Only the list knows
// what an entry holds.
using KeyMapPosition = KeyMapListEntry*;

struct KeyMapListEntry {
    std::unique_ptr<CBaseKeyMap> keyMap;
    KeyMapListEntry* previous = nullptr;
    KeyMapListEntry* next = nullptr;
};

class CKeyMapList {
public:
    class Walk;

    constexpr CKeyMapList() noexcept = default;
    // Releases the entries but not the key maps still in them: the owners
    // empty the list before the library goes away.
    ~CKeyMapList();
    CKeyMapList(const CKeyMapList&) = delete;
    CKeyMapList& operator=(const CKeyMapList&) = delete;

    // Each links a new entry owning keyMap and returns its position. Throws
    // std::bad_alloc when no entry can be had; keyMap is then deleted and the
    // list is as it was.
    KeyMapPosition AddHead(std::unique_ptr<CBaseKeyMap> keyMap);
    KeyMapPosition AddTail(std::unique_ptr<CBaseKeyMap> keyMap);
    KeyMapPosition InsertAfter(KeyMapPosition position, std::unique_ptr<CBaseKeyMap> keyMap);

    // The first entry, from the head, whose key map has exactly this name
    // (case-sensitive); null when there is none or the name is null.
    KeyMapPosition Find(const WCHAR* name) const noexcept;
    // The key map of Find's entry, null for none: a dispatch reaches it
    // without a stop at the entry.
    CBaseKeyMap* FindKeyMap(const WCHAR* name) const noexcept;

    KeyMapPosition Head() const noexcept { return m_head; }
    static KeyMapPosition Next(KeyMapPosition position) noexcept { return position->next; }
    static CBaseKeyMap& KeyMapAt(KeyMapPosition position) noexcept { return *position->keyMap; }

    // Deletes the entry's key map and the entry, and returns the position
    // that stood before it (null for the head). Walks in progress step past it.
    KeyMapPosition Remove(KeyMapPosition position) noexcept;

    // Deletes every key map and entry.
    void RemoveAll() noexcept;

    bool IsEmpty() const noexcept { return m_head == nullptr; }

private:
    using Name = std::basic_string_view<WCHAR>;
    struct NameKey {
        std::uint64_t hash;
        std::size_t length;
    };
    // Names up to this long are kept in their place of the index.
    static constexpr std::size_t kInlineName = 16;
    // One place of the index: empty while first is null. The first entry of
    // a name from the head, and how many entries bear it: several can (a
    // derived manager may add a layer twice).
    struct alignas(64) Place {
        std::uint64_t hash;
        KeyMapListEntry* first;
        CBaseKeyMap* firstKeyMap;
        std::uint32_t count;
        std::uint32_t length;
        WCHAR name[kInlineName];
    };

    static NameKey KeyOf(const WCHAR* name) noexcept;
    const Place* PlaceOf(const WCHAR* name) const noexcept;
    std::size_t PlaceIndexOf(Name name, std::uint64_t hash) const noexcept;
    static bool Holds(const Place& place, Name name, std::uint64_t hash) noexcept;
    void GrowIndexFor(std::size_t names);
    void SetFirst(Place& place, KeyMapListEntry* entry) noexcept;
    void ErasePlace(std::size_t hole) noexcept;

    KeyMapPosition Link(KeyMapListEntry* previous, std::unique_ptr<CBaseKeyMap> keyMap);
    void IndexLinked(KeyMapListEntry* entry);
    void UnindexRemoved(KeyMapListEntry* entry) noexcept;
    static bool Reaches(const KeyMapListEntry* from, const KeyMapListEntry* to) noexcept;
    KeyMapListEntry* FirstNamedAfter(const KeyMapListEntry* entry, Name name) const noexcept;
    void StepWalksPast(KeyMapPosition removed) noexcept;

    KeyMapListEntry* m_head = nullptr;
    KeyMapListEntry* m_tail = nullptr;
    Walk* m_walks = nullptr;  // the walks in progress, innermost first
    // Made with the first entry, so that the list itself is
    // constant-initialised and ready before any start-up code. A power of
    // two places, at most half of them used.
    std::unique_ptr<Place[]> m_places;
    std::size_t m_placeCount = 0;
    std::size_t m_namesUsed = 0;
};

// A walk from head to tail that survives any change made while it is under
// way: each entry's successor is taken before the entry is handed out, and
// a removal of that successor moves the walk on to the entry after it. So no
// removed entry is ever handed out, and none twice. Walks nest.
class CKeyMapList::Walk {
public:
    explicit Walk(CKeyMapList& list) noexcept;
    ~Walk();
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    // The next entry, null once the walk is through.
    KeyMapPosition Take() noexcept;

private:
    friend class CKeyMapList;

    CKeyMapList& m_list;
    KeyMapPosition m_next;
    Walk* m_outer;
};

}  // namespace manager
