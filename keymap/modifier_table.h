// The table of one modifier combination: key code to value, at most one value
// per key code.
//
// The iteration order is part of the stored format, since saved lists are
// written in it: 17 buckets, key code k in bucket (k >> 4) % 17, visited from
// bucket 0 to 16, each chain from front to back. A new key code goes to the
// front of its chain; storing under a present key code replaces the value in
// place and keeps its position.
//
// A table of up to 64 assignments keeps them in one block in iteration
// order, key code and value only, found by a scan of the block: no chain
// links, no heads, and a table loaded
// from a stored list costs one allocation (Reserve). A larger table turns into
// chains by index in one block with an index from key code to slot, so that
// filling a full table stays linear; it keeps that form until RemoveAll.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/win32.h"

namespace keymap {

template <class Value>
class CModifierTable {
public:
    static constexpr std::size_t kBucketCount = 17;
    // Most assignments one table holds; a saved list of them still fits the store.
    static constexpr std::size_t kMaxAssignments = 65536;

    CModifierTable() noexcept = default;

    std::size_t Count() const noexcept { return m_chains ? m_chains->Count() : m_flat.size(); }

    void RemoveAll() noexcept
    {
        std::vector<FlatSlot>().swap(m_flat);
        m_chains.reset();
    }

    // Makes room for count more assignments at once (at most up to the
    // table's limit). Throws std::bad_alloc when memory runs out, leaving the
    // table as it was.
    void Reserve(std::size_t count)
    {
        const std::size_t wanted = std::min(Count() + count, kMaxAssignments);
        if (!m_chains && wanted <= kFlatMost) {
            m_flat.reserve(wanted);
            return;
        }
        MakeChains(wanted);
    }

    // The value of key, or null. Never allocates.
    const Value* Find(DWORD key) const noexcept
    {
        if (m_chains) {
            return m_chains->Find(key);
        }
        const std::size_t at = FlatPlaceOf(key);
        return at == kNowhere ? nullptr : &m_flat[at].value;
    }

    // Stores value under key. False, leaving the table as it was, when key is
    // new and the table is full. Throws std::bad_alloc when memory runs out,
    // leaving the table as it was.
    bool Set(DWORD key, const Value& value)
    {
        if (m_chains) {
            return m_chains->Set(key, value);
        }
        if (const std::size_t at = FlatPlaceOf(key); at != kNowhere) {
            m_flat[at].value = value;
            return true;
        }
        if (m_flat.size() >= kFlatMost) {
            MakeChains(m_flat.size() + 1);  // may throw: nothing changed yet
            return m_chains->Set(key, value);
        }
        if (m_flat.size() == m_flat.capacity()) {
            m_flat.reserve(std::min(std::max<std::size_t>(4, m_flat.size() * 2), kFlatMost));  // may throw
        }
        // A new key goes to the front of its bucket's run.
        m_flat.insert(m_flat.begin() + static_cast<std::ptrdiff_t>(BucketStart(BucketOf(key))),
                      FlatSlot{key, value});
        return true;
    }

    // Removes the value of key; false when there was none.
    bool Remove(DWORD key) noexcept
    {
        if (m_chains) {
            return m_chains->Remove(key);
        }
        const std::size_t at = FlatPlaceOf(key);
        if (at == kNowhere) {
            return false;
        }
        m_flat.erase(m_flat.begin() + static_cast<std::ptrdiff_t>(at));
        return true;
    }

    // Calls visit(key, value) for every assignment in iteration order.
    template <class Visit>
    void ForEach(Visit&& visit) const
    {
        if (m_chains) {
            m_chains->ForEach(visit);
            return;
        }
        for (const FlatSlot& slot : m_flat) {
            visit(slot.key, slot.value);
        }
    }

private:
    static constexpr std::size_t kNowhere = static_cast<std::size_t>(-1);
    // Up to this many assignments the table stays flat: an insertion moves
    // at most this many, a lookup scans a bucket of a few.
    static constexpr std::size_t kFlatMost = 64;

    struct FlatSlot {
        DWORD key;
        Value value;
    };

    static std::size_t BucketOf(DWORD key) noexcept { return (key >> 4) % kBucketCount; }

    // The first flat slot whose bucket is bucket or later.
    std::size_t BucketStart(std::size_t bucket) const noexcept
    {
        std::size_t low = 0;
        std::size_t high = m_flat.size();
        while (low < high) {
            const std::size_t middle = low + (high - low) / 2;
            if (BucketOf(m_flat[middle].key) < bucket) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return low;
    }

    // A straight scan: a key code stands at most once, and a few dozen
    // compares in one or two cache lines beat a search whose every step is
    // a guess.
    std::size_t FlatPlaceOf(DWORD key) const noexcept
    {
        for (std::size_t at = 0; at < m_flat.size(); ++at) {
            if (m_flat[at].key == key) {
                return at;
            }
        }
        return kNowhere;
    }

    // The chained form of a large table: slots chained by index per bucket,
    // a removed slot reused by the next assignment, and an index from key
    // code to slot, at most half full.
    class Chains {
    public:
        Chains() noexcept { m_heads.fill(kNone); }

        std::size_t Count() const noexcept { return m_count; }

        // Throws std::bad_alloc, leaving the chains as they were.
        void Reserve(std::size_t count)
        {
            GrowIndexFor(count);
            m_slots.reserve(count);
        }

        const Value* Find(DWORD key) const noexcept
        {
            const std::uint32_t slot = SlotOf(key);
            return slot == kNone ? nullptr : &m_slots[slot].value;
        }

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

        template <class Visit>
        void ForEach(Visit& visit) const
        {
            for (const std::uint32_t head : m_heads) {
                for (std::uint32_t slot = head; slot != kNone; slot = m_slots[slot].next) {
                    visit(m_slots[slot].key, m_slots[slot].value);
                }
            }
        }

        // Takes the flat table's assignments in its order, so that every
        // chain keeps it. Only on empty chains with room reserved.
        void TakeInOrder(const std::vector<FlatSlot>& flat) noexcept
        {
            std::array<std::uint32_t, kBucketCount> tails;
            tails.fill(kNone);
            for (const FlatSlot& item : flat) {
                const auto slot = static_cast<std::uint32_t>(m_slots.size());
                m_slots.push_back(Slot{item.key, kNone, item.value});  // reserved: cannot throw
                std::uint32_t& tail = tails[BucketOf(item.key)];
                (tail == kNone ? m_heads[BucketOf(item.key)] : m_slots[tail].next) = slot;
                tail = slot;
                ++m_count;
                IndexInsert(item.key, slot);
            }
        }

    private:
        static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

        struct Slot {
            DWORD key;
            std::uint32_t next;  // the next slot of the chain, or of the free list
            Value value;
        };

        std::uint32_t SlotOf(DWORD key) const noexcept
        {
            for (std::size_t at = IndexHome(key);; at = (at + 1) & (m_index.size() - 1)) {
                const std::uint32_t slot = m_index[at];
                if (slot == kNone || m_slots[slot].key == key) {
                    return slot;
                }
            }
        }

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
            if (count * 2 <= m_index.size()) {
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
            std::size_t at = IndexHome(key);
            while (m_index[at] != kNone) {
                at = (at + 1) & (m_index.size() - 1);
            }
            m_index[at] = slot;
        }

        // Removes key's place and moves later members of its probe run back,
        // so that no probe ends early at the hole.
        void IndexErase(DWORD key) noexcept
        {
            const std::size_t mask = m_index.size() - 1;
            std::size_t hole = IndexHome(key);
            while (m_slots[m_index[hole]].key != key) {
                hole = (hole + 1) & mask;
            }
            for (std::size_t at = (hole + 1) & mask; m_index[at] != kNone; at = (at + 1) & mask) {
                const std::size_t home = IndexHome(m_slots[m_index[at]].key);
                // The member at "at" may fill the hole unless its home lies
                // after the hole, up to "at", in the run's circular order.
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
        std::vector<std::uint32_t> m_index;
    };

    // Turns the table into chains with room for count assignments (or makes
    // more room in them). Throws std::bad_alloc, leaving the table as it was.
    void MakeChains(std::size_t count)
    {
        if (m_chains) {
            m_chains->Reserve(count);
            return;
        }
        auto chains = std::make_unique<Chains>();
        chains->Reserve(std::max(count, m_flat.size()));  // may throw: the flat table stays
        chains->TakeInOrder(m_flat);
        std::vector<FlatSlot>().swap(m_flat);
        m_chains = std::move(chains);
    }

    std::vector<FlatSlot> m_flat;       // in iteration order, while the table is small
    std::unique_ptr<Chains> m_chains;   // the table once it grew large; m_flat is then empty
};

}  // namespace keymap
