// The list's name index must answer exactly as a walk from the head would,
// whatever links, removals and walks came before.
#include "manager/key_map_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "keyboard/keyboard_key_maps.h"
#include "tests/keymap/key_map_fixture.h"

namespace {

using keymap::WideString;

std::unique_ptr<CBaseKeyMap> KeyMapNamed(const WideString& name)
{
    return std::make_unique<keyboard::CModuleKeyMap>(0, nullptr, name.c_str(), nullptr, 0);
}

// The first entry of the name from the head, found the slow way.
manager::KeyMapPosition WalkFind(const manager::CKeyMapList& list, const WideString& name)
{
    for (manager::KeyMapPosition at = list.Head(); at != nullptr; at = manager::CKeyMapList::Next(at)) {
        if (name == manager::CKeyMapList::KeyMapAt(at).GetName()) {
            return at;
        }
    }
    return nullptr;
}

std::vector<manager::KeyMapPosition> Positions(const manager::CKeyMapList& list)
{
    std::vector<manager::KeyMapPosition> positions;
    for (manager::KeyMapPosition at = list.Head(); at != nullptr; at = manager::CKeyMapList::Next(at)) {
        positions.push_back(at);
    }
    return positions;
}

TEST(KeyMapListTest, FindAnswersLikeAWalkFromTheHeadThroughEveryChange)
{
    // Few names, so that most of them stand in the list more than once.
    const std::vector<WideString> names = {kmtest::W("A"), kmtest::W("B"), kmtest::W("TopLayer"), kmtest::W("AB"),
                                           kmtest::W("")};
    std::mt19937 random(20261218u);
    manager::CKeyMapList list;
    for (int step = 0; step < 4000; ++step) {
        const std::vector<manager::KeyMapPosition> positions = Positions(list);
        const WideString& name = names[random() % names.size()];
        const auto what = static_cast<unsigned>(random() % 10);
        if (what < 2) {
            list.AddHead(KeyMapNamed(name));
        } else if (what < 4) {
            list.AddTail(KeyMapNamed(name));
        } else if (what < 7 && !positions.empty()) {
            list.InsertAfter(positions[random() % positions.size()], KeyMapNamed(name));
        } else if (what < 9 && !positions.empty()) {
            list.Remove(positions[random() % positions.size()]);
        } else if (positions.size() > 40) {
            list.RemoveAll();
        }
        for (const WideString& wanted : names) {
            ASSERT_EQ(list.Find(wanted.c_str()), WalkFind(list, wanted))
                << "step " << step << ", name '" << kmtest::Narrow(wanted) << "'";
        }
    }
    EXPECT_EQ(list.Find(nullptr), nullptr);
    list.RemoveAll();
    EXPECT_EQ(list.Find(TEXT("A")), nullptr);
}

// The index is flat and probed: names crowd each other's places, the index
// grows, removals move later places back, and names too long for a place are
// compared through their key map. Find and FindKeyMap must still answer as
// the walk does, also for names that differ only in their last character or
// their length.
TEST(KeyMapListTest, FindAnswersLikeAWalkWithManyAndLongNames)
{
    struct Run {
        const char* what;
        std::vector<WideString> names;
    };
    auto numbered = [](const std::string& stem, int count) {
        std::vector<WideString> names;
        for (int i = 0; i < count; ++i) {
            names.push_back(kmtest::W(stem + std::to_string(i)));
        }
        return names;
    };
    std::vector<WideString> lengths;
    for (std::size_t length = 1; length <= 40; ++length) {
        lengths.push_back(WideString(length, WCHAR('m')));
    }
    const Run runs[] = {
        {"many short names", numbered("Module", 300)},
        {"names past the length kept in a place", numbered("AVeryLongModuleNameOf", 120)},
        {"names that differ only in length", lengths},
    };
    std::mt19937 random(20270103u);
    for (const Run& run : runs) {
        SCOPED_TRACE(run.what);
        manager::CKeyMapList list;
        for (int step = 0; step < 3000; ++step) {
            const std::vector<manager::KeyMapPosition> positions = Positions(list);
            const WideString& name = run.names[random() % run.names.size()];
            const auto what = static_cast<unsigned>(random() % 10);
            if (what < 3) {
                list.AddTail(KeyMapNamed(name));
            } else if (what < 6 && !positions.empty()) {
                list.InsertAfter(positions[random() % positions.size()], KeyMapNamed(name));
            } else if (!positions.empty()) {
                list.Remove(positions[random() % positions.size()]);
            }
            const WideString& probe = run.names[random() % run.names.size()];
            const manager::KeyMapPosition expected = WalkFind(list, probe);
            ASSERT_EQ(list.Find(probe.c_str()), expected) << "step " << step << ", " << kmtest::Narrow(probe);
            ASSERT_EQ(list.FindKeyMap(probe.c_str()),
                      expected != nullptr ? &manager::CKeyMapList::KeyMapAt(expected) : nullptr)
                << "step " << step << ", " << kmtest::Narrow(probe);
        }
        for (const WideString& name : run.names) {
            ASSERT_EQ(list.Find(name.c_str()), WalkFind(list, name)) << kmtest::Narrow(name);
        }
        list.RemoveAll();
        EXPECT_EQ(list.Find(run.names.front().c_str()), nullptr);
        EXPECT_EQ(list.FindKeyMap(run.names.front().c_str()), nullptr);
    }
}

// Removing entries while a walk is under way keeps the index in step too,
// as a command that unregisters modules during a dispatch or an enumeration does.
TEST(KeyMapListTest, RemovalsDuringAWalkKeepTheIndexInStep)
{
    manager::CKeyMapList list;
    for (const char* name : {"A", "B", "A", "C", "B"}) {
        list.AddTail(KeyMapNamed(kmtest::W(name)));
    }
    manager::CKeyMapList::Walk walk(list);
    std::vector<std::string> seen;
    for (manager::KeyMapPosition at = walk.Take(); at != nullptr; at = walk.Take()) {
        seen.push_back(kmtest::Narrow(manager::CKeyMapList::KeyMapAt(at).GetName()));
        if (seen.size() == 1) {
            list.Remove(manager::CKeyMapList::Next(at));  // the first B
            list.Remove(at);                     // the first A
        }
        for (const char* name : {"A", "B", "C"}) {
            ASSERT_EQ(list.Find(kmtest::W(name).c_str()), WalkFind(list, kmtest::W(name))) << name;
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"A", "A", "C", "B"}));
    list.RemoveAll();
}

}  // namespace
