// The table of one modifier combination: key code to value, at most one value
// per key code.
//
// The iteration order is part of the stored format, since saved lists are
// written in it: 17 buckets, key code k in bucket (k >> 4) % 17, visited from
// bucket 0 to 16, each chain from front to back. A new key code goes to the
// front of its chain; storing under a present key code replaces the value in
// place and keeps its position.
#pragma once

#include <array>
#include <cstddef>
#include <list>
#include <unordered_map>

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

    std::size_t Count() const noexcept override { return m_index.size(); }

    void RemoveAll() noexcept override
    {
        m_index.clear();
        for (auto& chain : m_buckets) {
            chain.clear();
        }
    }

    // The value of key, or null. Never allocates.
    const Value* Find(DWORD key) const noexcept
    {
        const auto found = m_index.find(key);
        return found == m_index.end() ? nullptr : &found->second->value;
    }

    // Stores value under key. False, leaving the table as it was, when key is
    // new and the table is full. Throws std::bad_alloc when memory runs out,
    // leaving the table as it was.
    bool Set(DWORD key, const Value& value)
    {
        if (const auto found = m_index.find(key); found != m_index.end()) {
            found->second->value = value;
            return true;
        }
        if (m_index.size() >= kMaxAssignments) {
            return false;
        }
        Chain& chain = m_buckets[BucketOf(key)];
        chain.push_front(Assignment{key, value});
        try {
            m_index.emplace(key, chain.begin());
        } catch (...) {
            chain.pop_front();
            throw;
        }
        return true;
    }

    // Removes the value of key; false when there was none.
    bool Remove(DWORD key) noexcept
    {
        const auto found = m_index.find(key);
        if (found == m_index.end()) {
            return false;
        }
        m_buckets[BucketOf(key)].erase(found->second);
        m_index.erase(found);
        return true;
    }

    // Calls visit(key, value) for every assignment in iteration order.
    template <class Visit>
    void ForEach(Visit&& visit) const
    {
        for (const Chain& chain : m_buckets) {
            for (const Assignment& assignment : chain) {
                visit(assignment.key, assignment.value);
            }
        }
    }

private:
    struct Assignment {
        DWORD key;
        Value value;
    };
    using Chain = std::list<Assignment>;

    static std::size_t BucketOf(DWORD key) noexcept { return (key >> 4) % kBucketCount; }

    // The chains keep the order; the index finds a key without walking them,
    // so that loading or filling a large table does not take quadratic time.
    std::array<Chain, kBucketCount> m_buckets;
    std::unordered_map<DWORD, typename Chain::iterator> m_index;
};

}  // namespace keymap
