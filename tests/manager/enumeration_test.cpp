// Enumeration of either manager's key maps: the records' text fields, and walks
// whose callback registers and unregisters key maps on the way.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/manager/manager_fixture.h"

namespace {

using kmtest::W;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs walks with EnumMappingList and compares the names reported on the way with the list that is
// left afterwards. EnumMappingList takes a plain function and a DWORD, so WalkWith hands its
// action to Report through static members, and Report notes each name before it runs the action.
// Those statics serve one WalkWith at a time; a walk inside an action has to use Enumerate or
// ListedNames, which keep their state elsewhere. The expected lists end with the top layer, which
// comes with the first module.
template <class UnderTest>
class EnumerationTest : public kmtest::ManagerFixtureOf<UnderTest> {
protected:
    // Walks the list, calling action with each reported name; returns the names in report order.
    std::vector<std::string> WalkWith(std::function<void(const std::string&)> action)
    {
        // Points at the parameter, so it is valid only until this call returns and is set back to
        // null after the walk.
        s_action = &action;
        s_reported.clear();
        kmtest::ManagerFixtureOf<UnderTest>::TestedManager::EnumMappingList(&Report, 0);
        s_action = nullptr;
        return s_reported;
    }

    // ASSERT_EQ needs a function that returns void, and a failure leaves only this helper, not the
    // calling test.
    void RegisterNames(std::initializer_list<const char*> names)
    {
        for (const char* name : names) {
            ASSERT_EQ(1, this->Register(name)) << name;
        }
    }

private:
    static int Report(tagKBMapInfo* info, DWORD)
    {
        const std::string name = kmtest::Narrow(info->szName);
        // A copy, so the name stays usable after the action has unregistered the key map.
        s_reported.push_back(name);
        (*s_action)(name);
        // The walk goes on after 1 just as it does after the 0 that the fixture's own callback
        // returns.
        return 1;
    }

    inline static std::function<void(const std::string&)>* s_action = nullptr;
    inline static std::vector<std::string> s_reported;
};
TYPED_TEST_SUITE(EnumerationTest, kmtest::BothManagers, kmtest::ManagerName);

TYPED_TEST(EnumerationTest, LongTextsArriveCutTo99CharactersAndTerminated)
{
    struct Case {
        std::size_t length;
        std::size_t expected;
    };
    // The lengths lie on both sides of the limit: 99 characters and a terminator fill the field's
    // 100 places, so 99 arrives whole and 100 loses one character.
    for (const Case& c : {Case{98, 98}, Case{99, 99}, Case{100, 99}, Case{150, 99}}) {
        SCOPED_TRACE(c.length);
        this->Manager().UnregisterAll();
        const keymap::WideString name(c.length, WCHAR('n'));
        const keymap::WideString title(c.length, WCHAR('t'));
        // Called directly because Register uses one text for both name and title; different
        // letters would show the two fields swapped.
        ASSERT_EQ(1, this->Host().RegisterModule(1, nullptr, name.c_str(), title.c_str(), 0));
        const std::vector<kmtest::MapRecord> records = this->Enumerate();  // checks the terminators
        ASSERT_EQ(2u, records.size());
        EXPECT_EQ(name.substr(0, c.expected), records[0].name);
        EXPECT_EQ(title.substr(0, c.expected), records[0].title);
    }
}

TYPED_TEST(EnumerationTest, ANullCallbackIsNeverCalled)
{
    // Gives the walk something to report; the test passes if the call returns.
    this->RegisterNames({"A"});
    TestFixture::TestedManager::EnumMappingList(nullptr, 0);
}

TYPED_TEST(EnumerationTest, ACallbackThatChangesTheListNeverMeetsARemovedKeyMap)
{
    struct Case {
        const char* what;
        const char* at;                   // the callback acts when this key map is reported
        std::vector<const char*> remove;  // then unregisters these
        std::vector<const char*> add;     // and registers these
        std::vector<std::string> reported;
        std::vector<std::string> listAfter;
    };
    // The lists follow from the walk having its next key map settled before the callback runs.
    // When C is removed at B, the next one becomes D; C registered again takes its old place
    // between B and D, which the walk has passed, so it is in listAfter but not in reported. E
    // takes the place of D in the same way.
    const Case cases[] = {
        {"removing the reported key map", "B", {"B"}, {}, {"A", "B", "C", "D", "TopLayer"},
         {"A", "C", "D", "TopLayer"}},
        {"removing the next one", "B", {"C"}, {}, {"A", "B", "D", "TopLayer"}, {"A", "B", "D", "TopLayer"}},
        {"removing the next two", "B", {"C", "D"}, {}, {"A", "B", "TopLayer"}, {"A", "B", "TopLayer"}},
        {"removing the reported and the next", "B", {"B", "C"}, {}, {"A", "B", "D", "TopLayer"},
         {"A", "D", "TopLayer"}},
        {"removing the one before", "B", {"A"}, {}, {"A", "B", "C", "D", "TopLayer"}, {"B", "C", "D", "TopLayer"}},
        {"removing the next and adding after the last module", "C", {"D"}, {"E"},
         {"A", "B", "C", "TopLayer"}, {"A", "B", "C", "E", "TopLayer"}},
        {"removing the last layer", "D", {"TopLayer"}, {}, {"A", "B", "C", "D"}, {"A", "B", "C", "D"}},
        {"re-registering the next one puts it behind the walk", "B", {"C"}, {"C"}, {"A", "B", "D", "TopLayer"},
         {"A", "B", "C", "D", "TopLayer"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        this->Manager().UnregisterAll();
        this->RegisterNames({"A", "B", "C", "D"});
        const std::vector<std::string> reported = this->WalkWith([&](const std::string& name) {
            if (name != c.at) {
                return;
            }
            // Removals come before additions, since the last case takes C out and puts it back
            // under the same name.
            for (const char* removed : c.remove) {
                EXPECT_EQ(1, this->Host().UnregisterModule(W(removed).c_str())) << removed;
            }
            for (const char* added : c.add) {
                EXPECT_EQ(1, this->Register(added)) << added;
            }
        });
        EXPECT_EQ(c.reported, reported);
        EXPECT_EQ(c.listAfter, this->ListedNames());
    }
}

TYPED_TEST(EnumerationTest, ACallbackMayEmptyTheListOrEnumerateAgain)
{
    this->RegisterNames({"A", "B"});
    std::vector<std::string> inner;
    const std::vector<std::string> reported = this->WalkWith([&](const std::string& name) {
        if (name == "A") {
            // Must come before UnregisterAll, which also removes the top layer and would leave
            // nothing to list. The inner walk starts at the head and sees all three names, while
            // the outer one ends after "A" because nothing is left ahead of it.
            inner = this->ListedNames();  // a nested walk over the same list
            this->Manager().UnregisterAll();
        }
    });
    EXPECT_THAT(reported, ElementsAre("A"));
    EXPECT_THAT(inner, ElementsAre("A", "B", "TopLayer"));
    EXPECT_THAT(this->ListedNames(), IsEmpty());
}

}  // namespace
