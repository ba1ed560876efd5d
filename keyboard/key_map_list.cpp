/*
 * Keeps key maps in a doubly linked list that owns them and uses entry pointers as positions,
 * valid until their entry is removed. Insertions meet in Link and removals in Remove; both bind
 * references to the pointers that must change, so the list's ends need no branches of their own.
 * Walks register with the list, which lets a traversal survive removals made while it runs.
 */
#include "keyboard/key_map_list.h"

#include <string_view>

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
    return Link(m_tail, std::move(keyMap));
}

// A null position inserts at the head.
KeyMapPosition CKeyMapList::InsertAfter(KeyMapPosition position, std::unique_ptr<CBaseKeyMap> keyMap)
{
    return Link(position, std::move(keyMap));
}

KeyMapPosition CKeyMapList::Link(KeyMapListEntry* previous, std::unique_ptr<CBaseKeyMap> keyMap)
{
    // The entry is built before any link changes, so a failed allocation leaves the list intact.
    auto* const entry = new KeyMapListEntry{std::move(keyMap), previous, nullptr};
    KeyMapListEntry*& link = previous != nullptr ? previous->next : m_head;
    // Reads the old successor before the next line overwrites it. Putting B between A and C sets
    // B.next to C, A.next to B, then C.previous to B; in an empty list m_head and m_tail both
    // become B.
    entry->next = link;
    link = entry;
    KeyMapListEntry*& backLink = entry->next != nullptr ? entry->next->previous : m_tail;
    backLink = entry;
    return entry;
}

// Compares case-sensitively and returns the first match, so a later entry of the same name stays
// hidden.
KeyMapPosition CKeyMapList::Find(const WCHAR* name) const noexcept
{
    if (name == nullptr) {
        return nullptr;
    }
    const std::basic_string_view<WCHAR> wanted(name);
    for (KeyMapListEntry* entry = m_head; entry != nullptr; entry = entry->next) {
        if (wanted == entry->keyMap->GetName()) {
            return entry;
        }
    }
    return nullptr;
}

// The position must be a live entry of this list. The result is its predecessor, null when the
// head was removed.
KeyMapPosition CKeyMapList::Remove(KeyMapPosition position) noexcept
{
    // Must precede the delete, since it reads the entry's successor.
    StepWalksPast(position);
    KeyMapListEntry* const previous = position->previous;
    KeyMapListEntry*& link = previous != nullptr ? previous->next : m_head;
    link = position->next;
    KeyMapListEntry*& backLink = position->next != nullptr ? position->next->previous : m_tail;
    backLink = previous;
    delete position;
    return previous;
}

void CKeyMapList::RemoveAll() noexcept
{
    while (m_head != nullptr) {
        // Going through Remove also moves running walks on, until they end at null.
        Remove(m_head);
    }
}

// Covers nested walks too. If a walk over A, B, C has taken A and B is removed, it goes on with C.
void CKeyMapList::StepWalksPast(KeyMapPosition removed) noexcept
{
    for (Walk* walk = m_walks; walk != nullptr; walk = walk->m_outer) {
        if (walk->m_next == removed) {
            walk->m_next = removed->next;
        }
    }
}

CKeyMapList::Walk::Walk(CKeyMapList& list) noexcept : m_list(list), m_next(list.m_head), m_outer(list.m_walks)
{
    list.m_walks = this;
}

CKeyMapList::Walk::~Walk()
{
    // Walks live on the stack of nested calls, so the innermost ends first.
    m_list.m_walks = m_outer;
}

// Advances before the caller sees the entry, so the caller may remove it. An entry inserted
// directly behind it is not visited.
KeyMapPosition CKeyMapList::Walk::Take() noexcept
{
    const KeyMapPosition taken = m_next;
    if (taken != nullptr) {
        m_next = taken->next;
    }
    return taken;
}
