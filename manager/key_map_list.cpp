/*
 * Keeps key maps in a doubly linked list beside a hash index that holds, for each name, its first
 * entry and the number of entries bearing it. Every insertion runs through Link, which indexes the
 * entry before hooking it in; every removal of a single entry runs through Remove, which first
 * moves walks on and updates the index while the entry's links are intact. Find answers from the
 * remembered entry or the index. Walks register themselves in a chain on the list so that Remove
 * can reach them.
 */
#include "manager/key_map_list.h"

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

std::size_t CKeyMapList::NameHash::operator()(Name name) const noexcept
{
    // FNV-1a over the 16-bit characters.
    std::size_t hash = 14695981039346656037ull;
    for (const WCHAR ch : name) {
        hash = (hash ^ static_cast<std::size_t>(ch)) * 1099511628211ull;
    }
    return hash;
}

bool CKeyMapList::SameName(const WCHAR* a, const WCHAR* b) noexcept
{
    // Stops at the first difference or at the end of a, so the final comparison holds only when
    // both texts stand at their terminators.
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Called before the entry is linked, with its neighbours already set.
void CKeyMapList::IndexLinked(KeyMapListEntry* entry)
{
    // A new entry ahead of the remembered one may bear the same name, and Find must then give the
    // new one.
    m_lastFound = nullptr;
    if (!m_byName) {
        m_byName = std::make_unique<NameIndex>();
    }
    const Name name(entry->keyMap->GetName());
    auto found = m_byName->find(name);
    if (found == m_byName->end()) {
        m_byName->emplace(keymap::WideString(name), Named{entry, 1});
        return;
    }
    // A second entry of a name is rare: the walk that places it is too.
    ++found->second.count;
    // Meeting the indexed entry on the way to the tail means that the new one stands before it.
    // With X, A listed, a new A at the head walks X, A and becomes the first; at the tail the walk
    // is empty and the index stays.
    if (Reaches(entry->next, found->second.first)) {
        found->second.first = entry;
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
    m_lastFound = nullptr;
    // Read from the key map itself, so this must run before Remove deletes the entry.
    const Name name(entry->keyMap->GetName());
    const auto found = m_byName->find(name);
    if (found == m_byName->end()) {
        return;
    }
    if (--found->second.count == 0) {
        m_byName->erase(found);
    } else if (found->second.first == entry) {
        // No entry before the first bears the name, so searching forward is enough, and the
        // remaining count means that one is found.
        found->second.first = FirstNamedAfter(entry, name);
    }
}

KeyMapPosition CKeyMapList::Find(const WCHAR* name) const noexcept
{
    if (name == nullptr || !m_byName) {
        return nullptr;
    }
    if (m_lastFound != nullptr && SameName(name, m_lastFound->keyMap->GetName())) {
        return m_lastFound;
    }
    const auto found = m_byName->find(Name(name));
    // A miss leaves m_lastFound alone; it still points to a listed entry, because every link and
    // removal clears it.
    if (found == m_byName->end()) {
        return nullptr;
    }
    m_lastFound = found->second.first;
    return m_lastFound;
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
