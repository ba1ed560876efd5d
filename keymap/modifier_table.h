// The table of one modifier combination: key code to value, at most one value
// per key code.
//
// The iteration order is part of the stored format, since saved lists are
// written in it: 17 buckets, key code k in bucket (k >> 4) % 17, visited from
// bucket 0 to 16, each chain from front to back. A new key code goes to the
// front of its chain; storing under a present key code replaces the value in
// place and keeps its position.
//
// The assignments live side by side in one block, chained by index, so that
// an assignment costs no allocation of its own and a table loaded from a
// stored list costs one (Reserve). A removed assignment's slot is reused by
// the next one. Tables larger than a few chains' worth also keep an index
// from key code to slot, so that filling a full table stays linear.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win32.h"

namespace keymap {

// The part of a table that does not depend on its value type, so that a key
// map's base can own its tables.
class CModifierTableBase {
public:
    virtual ~CModifierTableBase() = default;

    virtual std::size_t Count() const noexcept = 0;
    virtual void RemoveAll() noexcept = 0;
};

template <class Value>
class CModifierTable final : public CModifierTableBase {
public:
    static constexpr std::size_t kBucketCount = 17;
    // Most assignments one table holds; a saved list of them still fits the store.
    static constexpr std::size_t kMaxAssignments = 65536;

    CModifierTable() noexcept { m_heads.fill(kNone); }

    std::size_t Count() const noexcept override { return m_count; }

    void RemoveAll() noexcept override
    {
        m_slots.clear();
        m_heads.fill(kNone);
        m_free = kNone;
        m_count = 0;
        m_index.clear();
    }

    // Makes room for count more assignments at once (at most up to the
    // table's limit). Throws std::bad_alloc when memory runs out, leaving the
    // table as it was.
    void Reserve(std::size_t count)
    {
        m_slots.reserve(std::min(m_slots.size() + count, kMaxAssignments));
    }

    // The value of key, or null. Never allocates.
    const Value* Find(DWORD key) const noexcept
    {
        const std::uint32_t slot = SlotOf(key);
        return slot == kNone ? nullptr : &m_slots[slot].value;
    }

    // Stores value under key. False, leaving the table as it was, when key is
    // new and the table is full. Throws std::bad_alloc when memory runs out,
    // leaving the table as it was.
    bool Set(DWORD key, const Value& value)
    {
        if (const std::uint32_t slot = SlotOf(key); slot != kNone) {
            m_slots[slot].value = value;
            return true;
        }
        if (m_count >= kMaxAssignments) {
            return false;
        }
        GrowIndexFor(m_count + 1);  // may throw: nothing changed yet
        std::uint32_t slot = m_free;
        if (slot != kNone) {
            m_free = m_slots[slot].next;
            m_slots[slot] = Slot{key, kNone, value};
        } else {
            slot = static_cast<std::uint32_t>(m_slots.size());
            m_slots.push_back(Slot{key, kNone, value});  // may throw: nothing changed yet
        }
        std::uint32_t& head = m_heads[BucketOf(key)];
        m_slots[slot].next = head;
        head = slot;
        ++m_count;
        IndexInsert(key, slot);
        return true;
    }

    // Removes the value of key; false when there was none.
    bool Remove(DWORD key) noexcept
    {
        std::uint32_t* link = &m_heads[BucketOf(key)];
        while (*link != kNone && m_slots[*link].key != key) {
            link = &m_slots[*link].next;
        }
        if (*link == kNone) {
            return false;
        }
        const std::uint32_t slot = *link;
        *link = m_slots[slot].next;
        m_slots[slot].next = m_free;
        m_free = slot;
        --m_count;
        IndexErase(key);
        return true;
    }

    // Calls visit(key, value) for every assignment in iteration order.
    template <class Visit>
    void ForEach(Visit&& visit) const
    {
        for (const std::uint32_t head : m_heads) {
            for (std::uint32_t slot = head; slot != kNone; slot = m_slots[slot].next) {
                visit(m_slots[slot].key, m_slots[slot].value);
            }
        }
    }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    // Up to this many assignments a lookup walks one chain, which is short.
    static constexpr std::size_t kIndexFrom = 64;

    struct Slot {
        DWORD key;
        std::uint32_t next;  // the next slot of the chain, or of the free list
        Value value;
    };

    static std::size_t BucketOf(DWORD key) noexcept { return (key >> 4) % kBucketCount; }

    std::uint32_t SlotOf(DWORD key) const noexcept
    {
        if (!m_index.empty()) {
            for (std::size_t at = IndexHome(key);; at = (at + 1) & (m_index.size() - 1)) {
                const std::uint32_t slot = m_index[at];
                if (slot == kNone || m_slots[slot].key == key) {
                    return slot;
                }
            }
        }
        std::uint32_t slot = m_heads[BucketOf(key)];
        while (slot != kNone && m_slots[slot].key != key) {
            slot = m_slots[slot].next;
        }
        return slot;
    }

    // The index: open addressing with linear probing over slot numbers, at
    // most half full, so that a probe always ends at an empty place.
    std::size_t IndexHome(DWORD key) const noexcept
    {
        // Mixes every bit of the code into the low ones: stored codes often
        // differ only in their upper bits (jog codes, damaged lists).
        std::uint32_t hash = static_cast<std::uint32_t>(key);
        hash = (hash ^ (hash >> 16)) * 0x7FEB352Du;
        hash = (hash ^ (hash >> 15)) * 0x846CA68Bu;
        hash ^= hash >> 16;
        return static_cast<std::size_t>(hash) & (m_index.size() - 1);
    }

    void GrowIndexFor(std::size_t count)
    {
        if (count <= kIndexFrom || count * 2 <= m_index.size()) {
            return;
        }
        std::size_t size = 256;
        while (size < count * 2) {
            size *= 2;
        }
        std::vector<std::uint32_t> grown(size, kNone);  // may throw: the old index stays
        m_index.swap(grown);
        for (const std::uint32_t head : m_heads) {
            for (std::uint32_t slot = head; slot != kNone; slot = m_slots[slot].next) {
                IndexInsert(m_slots[slot].key, slot);
            }
        }
    }

    void IndexInsert(DWORD key, std::uint32_t slot) noexcept
    {
        if (m_index.empty()) {
            return;
        }
        std::size_t at = IndexHome(key);
        while (m_index[at] != kNone) {
            at = (at + 1) & (m_index.size() - 1);
        }
        m_index[at] = slot;
    }

    // Removes key's place and moves later members of its probe run back, so
    // that no probe ends early at the hole.
    void IndexErase(DWORD key) noexcept
    {
        if (m_index.empty()) {
            return;
        }
        const std::size_t mask = m_index.size() - 1;
        std::size_t hole = IndexHome(key);
        while (m_slots[m_index[hole]].key != key) {
            hole = (hole + 1) & mask;
        }
        for (std::size_t at = (hole + 1) & mask; m_index[at] != kNone; at = (at + 1) & mask) {
            const std::size_t home = IndexHome(m_slots[m_index[at]].key);
            // The member at "at" may fill the hole unless its home lies after
            // the hole, up to "at", in the run's circular order.
            const bool homeBetween = hole <= at ? (hole < home && home <= at) : (hole < home || home <= at);
            if (!homeBetween) {
                m_index[hole] = m_index[at];
                hole = at;
            }
        }
        m_index[hole] = kNone;
    }

    std::vector<Slot> m_slots;
    std::array<std::uint32_t, kBucketCount> m_heads;
    std::uint32_t m_free = kNone;  // the first reusable slot
    std::size_t m_count = 0;
    std::vector<std::uint32_t> m_index;  // empty while the table is small
};

}  // namespace keymap
