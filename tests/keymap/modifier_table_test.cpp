// The table's iteration order is the order of saved lists, so it is checked
// exactly; replacement must keep an assignment's place.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <list>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "keymap/modifier_table.h"

namespace {

using Table = keymap::CModifierTable<DWORD>;
struct Assignment {
    DWORD key;
    DWORD value;
};

// "key=value" in hex for each assignment, in iteration order: "1B=3 41=1".
std::string InIterationOrder(const Table& table)
{
    std::string seen;
    table.ForEach([&seen](DWORD key, DWORD value) {
        // The longest item is a blank, eight digits, '=', eight digits and the zero, 19 characters
        // in all.
        char item[32];
        std::snprintf(item, sizeof(item), "%s%X=%X", seen.empty() ? "" : " ", static_cast<unsigned>(key),
                      static_cast<unsigned>(value));
        seen += item;
    });
    return seen;
}

struct OrderCase {
    const char* what;
    // A key may occur twice, in which case the later value replaces the earlier one.
    std::vector<Assignment> stored;  // in the order of storing
    const char* iterated;
    std::size_t count;
};

TEST(ModifierTableTest, IteratesBucketByBucketWithNewKeysInFront)
{
    // The bucket is (key >> 4) % 17. 0x110 gives 17 and wraps to bucket 0; 0x120 gives 18 and
    // lands in bucket 1, ahead of 0x100 in bucket 16. 0xFFFFFFFF must be shifted as unsigned to
    // reach bucket 15; as a signed -1 it would give a negative remainder.
    const OrderCase cases[] = {
        {"three buckets", {{0x41, 1}, {0x25, 2}, {0x1B, 3}}, "1B=3 25=2 41=1", 3},
        {"one bucket, newest first", {{0x41, 1}, {0x4A, 2}}, "4A=2 41=1", 2},
        {"0x110 lies in bucket 0", {{0x41, 1}, {0x1B, 2}, {0x110, 3}}, "110=3 1B=2 41=1", 3},
        {"buckets wrap at 17", {{0x00, 1}, {0x100, 2}, {0x120, 3}}, "0=1 120=3 100=2", 3},
        {"replacement keeps the place", {{0x41, 1}, {0x4A, 2}, {0x41, 9}}, "4A=2 41=9", 2},
        {"high key bits are hashed unsigned", {{0xFFFFFFFF, 1}, {0x41, 2}}, "41=2 FFFFFFFF=1", 2},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.what);
        Table table;
        for (const Assignment& assignment : c.stored) {
            ASSERT_TRUE(table.Set(assignment.key, assignment.value));
        }
        EXPECT_EQ(InIterationOrder(table), c.iterated);
        EXPECT_EQ(table.Count(), c.count);
    }
}

TEST(ModifierTableTest, RemovingAndEmptyingLeaveAUsableTable)
{
    Table table;
    ASSERT_TRUE(table.Set(0x41, 7));
    EXPECT_FALSE(table.Remove(0x42));
    EXPECT_TRUE(table.Remove(0x41));
    // A second removal of the same key must report false and leave the count at 0 instead of
    // lowering it again.
    EXPECT_FALSE(table.Remove(0x41));
    EXPECT_EQ(table.Count(), 0u);
    EXPECT_EQ(table.Find(0x41), nullptr);

    ASSERT_TRUE(table.Set(0x41, 8));
    ASSERT_TRUE(table.Set(0x1B, 9));
    // Afterwards the table must take new keys without any trace of the two old ones.
    table.RemoveAll();
    EXPECT_EQ(InIterationOrder(table), "");
    ASSERT_TRUE(table.Set(0x25, 1));
    EXPECT_EQ(InIterationOrder(table), "25=1");
}

TEST(ModifierTableTest, FullTableRefusesNewKeysButStillReplaces)
{
    Table table;
    // Fills the table with the keys from 0 up to the limit, so 0x7FFFFFFF below is a new key and
    // 0x41 an existing one.
    for (DWORD key = 0; key < Table::kMaxAssignments; ++key) {
        ASSERT_TRUE(table.Set(key, key + 1)) << key;
    }
    // A refused key must leave nothing behind: it is not found and the count stays at the limit.
    EXPECT_FALSE(table.Set(0x7FFFFFFF, 1));
    EXPECT_EQ(table.Find(0x7FFFFFFF), nullptr);
    EXPECT_EQ(table.Count(), Table::kMaxAssignments);

    EXPECT_TRUE(table.Set(0x41, 0xABC));
    const DWORD* replaced = table.Find(0x41);
    EXPECT_EQ(replaced ? *replaced : 0u, 0xABCu);

    // One removal frees one place, and the key refused before now fits.
    ASSERT_TRUE(table.Remove(0x41));
    EXPECT_TRUE(table.Set(0x7FFFFFFF, 1));
}

// The order written out naively: 17 chains, a new key at the front of its
// chain, a replaced value in its place. The table must iterate, find and count
// exactly like it through any run of stores and removals, small or past the
// size at which it starts to index its keys.
class ChainModel {
public:
    void Set(DWORD key, DWORD value)
    {
        if (auto* found = Lookup(key)) {
            // The value changes inside its node, so the key keeps its place; removing and storing
            // it again would move it to the front.
            found->second = value;
            return;
        }
        ChainOf(key).emplace_front(key, value);
        ++m_count;
    }
    bool Remove(DWORD key)
    {
        auto& chain = ChainOf(key);
        const auto before = chain.size();
        chain.remove_if([key](const auto& entry) { return entry.first == key; });
        // The difference is 1 or 0, because Set never lets a key into its chain twice.
        m_count -= before - chain.size();
        return chain.size() != before;
    }
    const DWORD* Find(DWORD key)
    {
        const auto* found = Lookup(key);
        // Points into a list node. It stays valid while other keys come and go, until this key
        // itself is removed.
        return found ? &found->second : nullptr;
    }
    std::size_t Count() const { return m_count; }
    std::string InIterationOrder() const
    {
        std::string seen;
        for (const auto& chain : m_chains) {
            for (const auto& [key, value] : chain) {
                char item[32];
                std::snprintf(item, sizeof(item), "%s%X=%X", seen.empty() ? "" : " ", static_cast<unsigned>(key),
                              static_cast<unsigned>(value));
                seen += item;
            }
        }
        return seen;
    }

private:
    using Chain = std::list<std::pair<DWORD, DWORD>>;
    // The low four bits do not count, so 0x40 to 0x4F share chain 4. DWORD is unsigned, which
    // keeps the index within 0 to 16 for every key.
    Chain& ChainOf(DWORD key) { return m_chains[(key >> 4) % 17]; }
    std::pair<DWORD, DWORD>* Lookup(DWORD key)
    {
        for (auto& entry : ChainOf(key)) {
            if (entry.first == key) {
                return &entry;
            }
        }
        return nullptr;
    }

    std::array<Chain, 17> m_chains;
    std::size_t m_count = 0;
};

TEST(ModifierTableTest, StoresAndRemovalsKeepTheOrderOfTheNaiveChains)
{
    struct Run {
        const char* what;
        DWORD keySpace;  // 0: codes that differ in their upper bits only
        int steps;
    };
    const Run runs[] = {{"few keys, many replacements", 40, 2000},
                        {"about the size at which it turns into chains", 90, 4000},
                        {"past the indexed size", 600, 6000},
                        {"codes that differ in their upper bits", 0, 3000}};
    std::mt19937 random(7u);
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        auto draw = [&] {
            const auto value = static_cast<DWORD>(random());
            return run.keySpace != 0 ? value % run.keySpace : (value % 300) << 20;
        };
        Table table;
        ChainModel model;
        for (int step = 0; step < run.steps; ++step) {
            const DWORD key = draw();
            if (random() % 3 == 0) {
                ASSERT_EQ(table.Remove(key), model.Remove(key)) << "step " << step;
            } else {
                ASSERT_TRUE(table.Set(key, static_cast<DWORD>(step)));
                model.Set(key, static_cast<DWORD>(step));
            }
            const DWORD probe = draw();
            const DWORD* found = table.Find(probe);
            const DWORD* expected = model.Find(probe);
            ASSERT_EQ(found != nullptr, expected != nullptr) << "step " << step;
            if (found != nullptr) {
                ASSERT_EQ(*found, *expected) << "step " << step;
            }
            ASSERT_EQ(table.Count(), model.Count()) << "step " << step;
            if (step % 97 == 0) {
                ASSERT_EQ(InIterationOrder(table), model.InIterationOrder()) << "step " << step;
            }
        }
        EXPECT_EQ(InIterationOrder(table), model.InIterationOrder());
    }
}

}  // namespace
