#include "manager/key_map_list.h"

#include <algorithm>
#include <cstring>

namespace manager {

CKeyMapList::~CKeyMapList()
{
    while (m_head != nullptr) {
        KeyMapListEntry* const entry = m_head;
        m_head = entry->next;
        // Deliberately not destroyed: a key map still registered at unload
        // outlives the list, as the owners' contract says.
        static_cast<void>(entry->keyMap.release());
        delete entry;
    }
}

KeyMapPosition CKeyMapList::AddHead(std::unique_ptr<CBaseKeyMap> keyMap)
{
    return Link(nullptr, std::move(keyMap));
}

KeyMapPosition CKeyMapList::AddTail(std::unique_ptr<CBaseKeyMap> keyMap)
{
    // In an empty list m_tail is null, which Link takes as the head.
    return Link(m_tail, std::move(keyMap));
}

KeyMapPosition CKeyMapList::InsertAfter(KeyMapPosition position, std::unique_ptr<CBaseKeyMap> keyMap)
{
    // A null position links at the head, just as AddHead does.
    return Link(position, std::move(keyMap));
}

KeyMapPosition CKeyMapList::Link(KeyMapListEntry* previous, std::unique_ptr<CBaseKeyMap> keyMap)
{
    auto entry = std::make_unique<KeyMapListEntry>(KeyMapListEntry{std::move(keyMap), previous, nullptr});
    // The one pointer that must lead to the new entry: the predecessor's next, or m_head without a
    // predecessor. Its old value becomes the entry's successor.
    KeyMapListEntry*& link = previous != nullptr ? previous->next : m_head;
    entry->next = link;
    KeyMapListEntry* const linked = entry.get();
    IndexLinked(linked);  // may throw: nothing is linked yet
    link = entry.release();
    KeyMapListEntry*& backLink = linked->next != nullptr ? linked->next->previous : m_tail;
    backLink = linked;
    return linked;
}

namespace {

// The last step of the name's hash: every bit of it reaches the low bits,
// which pick the place.
constexpr std::uint64_t Finish(std::uint64_t hash) noexcept
{
    hash ^= hash >> 32;
    hash *= 0xFF51AFD7ED558CCDull;
    hash ^= hash >> 32;
    return hash;
}

}  // namespace

// The length first, then the hash four 16-bit characters to a
// multiplication; nothing past the terminator is read.
inline CKeyMapList::NameKey CKeyMapList::KeyOf(const WCHAR* name) noexcept
{
    std::size_t length = 0;
    while (name[length] != 0) {
        ++length;
    }
    std::uint64_t hash = 0x9E3779B97F4A7C15ull ^ length;
    std::size_t at = 0;
    for (; at + 4 <= length; at += 4) {
        std::uint64_t word;
        std::memcpy(&word, name + at, sizeof word);
        hash = (hash ^ word) * 0x9FB21C651E98DF25ull;
        hash ^= hash >> 29;
    }
    if (at < length) {
        std::uint64_t word = 0;
        for (unsigned shift = 0; at < length; ++at, shift += 16) {
            word |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(name[at])) << shift;
        }
        hash = (hash ^ word) * 0x9FB21C651E98DF25ull;
    }
    return {Finish(hash), length};
}

inline bool CKeyMapList::Holds(const Place& place, Name name, std::uint64_t hash) noexcept
{
    if (place.first == nullptr || place.hash != hash || place.length != name.size()) {
        return false;
    }
    return name.size() <= kInlineName ? Name(place.name, name.size()) == name
                                      : Name(place.firstKeyMap->GetName()) == name;
}

// The place that holds name, or the empty place where it would go.
inline std::size_t CKeyMapList::PlaceIndexOf(Name name, std::uint64_t hash) const noexcept
{
    const std::size_t mask = m_placeCount - 1;
    std::size_t at = static_cast<std::size_t>(hash) & mask;
    while (m_places[at].first != nullptr && !Holds(m_places[at], name, hash)) {
        at = (at + 1) & mask;
    }
    return at;
}

inline const CKeyMapList::Place* CKeyMapList::PlaceOf(const WCHAR* name) const noexcept
{
    if (name == nullptr || m_placeCount == 0) {
        return nullptr;
    }
    const NameKey key = KeyOf(name);
    const Place& place = m_places[PlaceIndexOf(Name(name, key.length), key.hash)];
    return place.first != nullptr ? &place : nullptr;
}

KeyMapPosition CKeyMapList::Find(const WCHAR* name) const noexcept
{
    const Place* const place = PlaceOf(name);
    return place != nullptr ? place->first : nullptr;
}

CBaseKeyMap* CKeyMapList::FindKeyMap(const WCHAR* name) const noexcept
{
    const Place* const place = PlaceOf(name);
    return place != nullptr ? place->firstKeyMap : nullptr;
}

// Throws std::bad_alloc, leaving the index as it was.
void CKeyMapList::GrowIndexFor(std::size_t names)
{
    if (names * 2 <= m_placeCount) {
        return;
    }
    std::size_t size = 64;
    while (size < names * 2) {
        size *= 2;
    }
    auto grown = std::make_unique<Place[]>(size);  // may throw: the old index stays
    const std::size_t mask = size - 1;
    for (std::size_t old = 0; old < m_placeCount; ++old) {
        if (m_places[old].first == nullptr) {
            continue;
        }
        std::size_t at = static_cast<std::size_t>(m_places[old].hash) & mask;
        while (grown[at].first != nullptr) {
            at = (at + 1) & mask;
        }
        grown[at] = m_places[old];
    }
    m_places = std::move(grown);
    m_placeCount = size;
}

void CKeyMapList::SetFirst(Place& place, KeyMapListEntry* entry) noexcept
{
    place.first = entry;
    place.firstKeyMap = entry != nullptr ? entry->keyMap.get() : nullptr;
}

// Empties the place at hole and moves later members of its probe run back,
// so that no probe ends early at the hole.
void CKeyMapList::ErasePlace(std::size_t hole) noexcept
{
    const std::size_t mask = m_placeCount - 1;
    for (std::size_t at = (hole + 1) & mask; m_places[at].first != nullptr; at = (at + 1) & mask) {
        const std::size_t home = static_cast<std::size_t>(m_places[at].hash) & mask;
        // The member at "at" may fill the hole unless its home lies after the
        // hole, up to "at", in the run's circular order.
        const bool homeBetween = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
        if (!homeBetween) {
            m_places[hole] = m_places[at];
            hole = at;
        }
    }
    m_places[hole] = Place{};
}

// Called before the entry is linked, with its neighbours already set.
void CKeyMapList::IndexLinked(KeyMapListEntry* entry)
{
    GrowIndexFor(m_namesUsed + 1);  // may throw: nothing is linked yet
    const WCHAR* const text = entry->keyMap->GetName();
    const NameKey key = KeyOf(text);
    const Name name(text, key.length);
    Place& place = m_places[PlaceIndexOf(name, key.hash)];
    if (place.first == nullptr) {
        place.hash = key.hash;
        SetFirst(place, entry);
        place.count = 1;
        place.length = static_cast<std::uint32_t>(key.length);
        if (key.length <= kInlineName) {
            std::copy(name.begin(), name.end(), place.name);
        }
        ++m_namesUsed;
        return;
    }
    // A second entry of a name is rare: the walk that places it is too.
    ++place.count;
    if (Reaches(entry->next, place.first)) {
        SetFirst(place, entry);
    }
}

// Whether the walk from "from" to the tail meets "to".
bool CKeyMapList::Reaches(const KeyMapListEntry* from, const KeyMapListEntry* to) noexcept
{
    for (const KeyMapListEntry* entry = from; entry != nullptr; entry = entry->next) {
        if (entry == to) {
            return true;
        }
    }
    return false;
}

KeyMapListEntry* CKeyMapList::FirstNamedAfter(const KeyMapListEntry* entry, Name name) const noexcept
{
    for (KeyMapListEntry* later = entry->next; later != nullptr; later = later->next) {
        if (name == later->keyMap->GetName()) {
            return later;
        }
    }
    return nullptr;
}

void CKeyMapList::UnindexRemoved(KeyMapListEntry* entry) noexcept
{
    if (m_placeCount == 0) {
        return;
    }
    const WCHAR* const text = entry->keyMap->GetName();
    const NameKey key = KeyOf(text);
    const Name name(text, key.length);
    const std::size_t at = PlaceIndexOf(name, key.hash);
    Place& place = m_places[at];
    if (place.first == nullptr) {
        return;
    }
    if (--place.count == 0) {
        ErasePlace(at);
        --m_namesUsed;
    } else if (place.first == entry) {
        SetFirst(place, FirstNamedAfter(entry, name));
    }
}

KeyMapPosition CKeyMapList::Remove(KeyMapPosition position) noexcept
{
    StepWalksPast(position);
    UnindexRemoved(position);
    KeyMapListEntry* const previous = position->previous;
    KeyMapListEntry*& link = previous != nullptr ? previous->next : m_head;
    link = position->next;
    KeyMapListEntry*& backLink = position->next != nullptr ? position->next->previous : m_tail;
    backLink = previous;
    // The entry is fully unlinked by now, so whatever the key map's destructor runs sees a list
    // without it.
    delete position;
    return previous;
}

void CKeyMapList::RemoveAll() noexcept
{
    while (m_head != nullptr) {
        // Going through Remove carries each walk in progress along to null instead of leaving it
        // at a deleted entry.
        Remove(m_head);
    }
}

void CKeyMapList::StepWalksPast(KeyMapPosition removed) noexcept
{
    // Several nested walks can wait at the same entry, so the whole chain is checked. In A, B, C,
    // a walk that has handed out A waits at B; removing B moves it to C.
    for (Walk* walk = m_walks; walk != nullptr; walk = walk->m_outer) {
        if (walk->m_next == removed) {
            walk->m_next = removed->next;
        }
    }
}

// m_outer takes the previous innermost walk before the body replaces it in the list.
CKeyMapList::Walk::Walk(CKeyMapList& list) noexcept : m_list(list), m_next(list.m_head), m_outer(list.m_walks)
{
    list.m_walks = this;
}

CKeyMapList::Walk::~Walk()
{
    // Walks live on the stack of nested calls, so the innermost ends first.
    m_list.m_walks = m_outer;
}

KeyMapPosition CKeyMapList::Walk::Take() noexcept
{
    const KeyMapPosition taken = m_next;
    // Once m_next is null the walk stays finished, even if an entry is added at the tail
    // afterwards.
    if (taken != nullptr) {
        m_next = taken->next;
    }
    return taken;
}

}  // namespace manager
