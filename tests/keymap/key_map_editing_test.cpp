// Assigning, looking up and removing, through the base interface the managers
// use, for both keyboard key map classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <string>

#include "keyboard/keyboard_key_maps.h"
#include "tests/keymap/key_map_fixture.h"

namespace {

using keymap::WideString;
using kmtest::W;

// Assigns, looks up and removes commands through CBaseKeyMap, running shared rules on a module key
// map and a global one and testing their differences apart. A key map holds eight tables, selected
// by modifier index, and a key has at most one command in a table. Lookups return the command and
// can also write a module name into the caller's buffer: the key map's own name, or the owner
// stored with a global entry. Buffers are filled with a guard character first, so that untouched
// and overwritten cells can be told apart.
struct KeyMapKind {
    const char* what;
    std::function<std::unique_ptr<CBaseKeyMap>()> make;
};

// Both entries build a new key map on each call, so a table filled by one test does not reach
// another.
const KeyMapKind kKinds[] = {
    {"module key map",
     [] { return std::make_unique<keyboard::CModuleKeyMap>(7, nullptr, TEXT("Editor"), TEXT("Ed"), 3); }},
    {"global key map",
     [] { return std::make_unique<keyboard::CGlobalKeyMap>(0, nullptr, TEXT("TopLayer"), TEXT("Global"), 0x10000); }},
};

constexpr WCHAR kGuard = WCHAR('#');

TEST(KeyMapEditingTest, ModifierIndexOf8OrMoreSelectsNothing)
{
    for (const KeyMapKind& kind : kKinds) {
        SCOPED_TRACE(kind.what);
        const auto keyMap = kind.make();
        // The global layer needs an owner, so the shared tests pass the same one to both kinds.
        ASSERT_EQ(keyMap->SetKeyCode(TEXT("Editor"), 0, 0x41, 0x12C), 1);
        // 8 is the first index past the tables, and 0xFFFFFFFF would slip through a signed
        // comparison as -1.
        for (const UINT modifier : {8u, 0xFFFFFFFFu}) {
            SCOPED_TRACE(modifier);
            EXPECT_EQ(keyMap->SetKeyCode(TEXT("Editor"), modifier, 0x42, 1), 0);
            std::array<WCHAR, 8> buffer;
            buffer.fill(kGuard);
            EXPECT_EQ(keyMap->GetCmdFromVKeyCode(modifier, 0x41, buffer.data(), 8), 0u);
            // A refused index leaves the buffer alone, unlike a valid lookup in a module key map,
            // which writes the name even when the key has no command.
            EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](WCHAR ch) { return ch == kGuard; }));
            EXPECT_EQ(keyMap->RemoveCmdAtVKey(modifier, 0x41), 0);
        }
        // The refused 0x42 must not have landed in another table, as it would if index 8 wrapped
        // round to 0.
        for (UINT modifier = 0; modifier < 8; ++modifier) {
            EXPECT_EQ(keyMap->GetCmdFromVKeyCode(modifier, 0x42, nullptr, 0), 0u) << modifier;
        }
        EXPECT_EQ(keyMap->GetCmdFromVKeyCode(0, 0x41, nullptr, 0), 0x12Cu);
    }
}

TEST(KeyMapEditingTest, AssignmentsLiveInTheTableOfTheirModifierIndex)
{
    for (const KeyMapKind& kind : kKinds) {
        SCOPED_TRACE(kind.what);
        const auto keyMap = kind.make();
        ASSERT_EQ(keyMap->SetKeyCode(TEXT("Editor"), 1, 0x41, 10), 1);
        ASSERT_EQ(keyMap->SetKeyCode(TEXT("Editor"), 4, 0x41, 40), 1);
        // Assigning the same key again replaces its command, so the lookup gives 41 and a later
        // removal has one entry to take out.
        ASSERT_EQ(keyMap->SetKeyCode(TEXT("Editor"), 4, 0x41, 41), 1);
        EXPECT_EQ(keyMap->GetCmdFromVKeyCode(0, 0x41, nullptr, 0), 0u);
        EXPECT_EQ(keyMap->GetCmdFromVKeyCode(1, 0x41, nullptr, 0), 10u);
        EXPECT_EQ(keyMap->GetCmdFromVKeyCode(4, 0x41, nullptr, 0), 41u);

        EXPECT_EQ(keyMap->RemoveCmdAtVKey(1, 0x41), 1);
        EXPECT_EQ(keyMap->RemoveCmdAtVKey(1, 0x41), 0);
        EXPECT_EQ(keyMap->GetCmdFromVKeyCode(1, 0x41, nullptr, 0), 0u);
        // Removing 0x41 from table 1 leaves the same key in table 4 untouched.
        EXPECT_EQ(keyMap->GetCmdFromVKeyCode(4, 0x41, nullptr, 0), 41u);

        keyMap->RemoveAll();
        EXPECT_EQ(keyMap->GetCmdFromVKeyCode(4, 0x41, nullptr, 0), 0u);
        EXPECT_EQ(keyMap->SetKeyCode(TEXT("Editor"), 7, 0x41, 70), 1) << "the tables remain after RemoveAll";
        EXPECT_EQ(keyMap->GetCmdFromVKeyCode(7, 0x41, nullptr, 0), 70u);
    }
}

TEST(KeyMapEditingTest, KeepsTheIdentityGivenAtConstruction)
{
    const keyboard::CModuleKeyMap module(7, nullptr, TEXT("Editor"), nullptr, 3);
    EXPECT_EQ(WideString(module.GetName()), W("Editor"));
    // A null title reads back as an empty string, not as a null pointer.
    EXPECT_EQ(WideString(module.GetTitle()), W(""));
    EXPECT_EQ(module.GetID(), 7u);
    EXPECT_EQ(module.GetFlags(), 3u);
    EXPECT_EQ(module.GetInstance(), nullptr);
}

TEST(KeyMapEditingTest, FullTableRefusesNewKeysButStillReplaces)
{
    for (const KeyMapKind& kind : kKinds) {
        SCOPED_TRACE(kind.what);
        const auto keyMap = kind.make();
        // Keys 0 to 65535 fill the table to its limit of 65536 entries. The assertion stops at the
        // first refusal instead of reporting thousands.
        for (UINT key = 0; key < 65536; ++key) {
            ASSERT_EQ(keyMap->SetKeyCode(TEXT("Editor"), 2, key, 1), 1) << key;
        }
        // 0x10000 is the first key not yet present and would need a new entry; 0x41 already has
        // one, so changing its command to 99 still works.
        EXPECT_EQ(keyMap->SetKeyCode(TEXT("Editor"), 2, 0x10000, 1), 0);
        EXPECT_EQ(keyMap->GetCmdFromVKeyCode(2, 0x10000, nullptr, 0), 0u);
        EXPECT_EQ(keyMap->SetKeyCode(TEXT("Editor"), 2, 0x41, 99), 1);
        EXPECT_EQ(keyMap->GetCmdFromVKeyCode(2, 0x41, nullptr, 0), 99u);
        EXPECT_EQ(keyMap->SetKeyCode(TEXT("Editor"), 3, 0x10000, 1), 1) << "other tables have room";
    }
}

// What a name buffer of some capacity holds after a lookup, guard characters
// standing behind it.
struct BufferCase {
    // Counted in characters and including the terminating zero, so capacity 3 leaves room for
    // "Ed".
    UINT capacity;
    std::string expected;  // the buffer's characters, '0' for a zero character
};

// Shows the cells behind the first zero too, which is how zero padding and guard characters become
// visible. The narrowing cast suits the ASCII names used here.
std::string ShownBuffer(const WCHAR* buffer, std::size_t size)
{
    std::string shown;
    for (std::size_t i = 0; i < size; ++i) {
        shown.push_back(buffer[i] == 0 ? '0' : static_cast<char>(buffer[i]));
    }
    return shown;
}

// Capacity 6 cuts the name to "Edito" to keep room for the zero, 7 fits it exactly, and at 10 the
// rest is filled with zeros.
const BufferCase kBufferCases[] = {
    {1, "0"},
    {3, "Ed0"},
    {6, "Edito0"},
    {7, "Editor0"},
    {10, "Editor0000"},
};

TEST(KeyMapEditingTest, NameBufferIsAlwaysTerminatedAndNeverOverrun)
{
    keyboard::CModuleKeyMap module(0, nullptr, TEXT("Editor"), nullptr, 0);
    keyboard::CGlobalKeyMap global(0, nullptr, TEXT("TopLayer"), nullptr, 0);
    ASSERT_EQ(module.SetKeyCode(nullptr, 0, 0x41, 5), 1);
    ASSERT_EQ(global.SetKeyCode(TEXT("Editor"), 0, 0x41, 5), 1);
    for (CBaseKeyMap* keyMap : {static_cast<CBaseKeyMap*>(&module), static_cast<CBaseKeyMap*>(&global)}) {
        for (const BufferCase& c : kBufferCases) {
            SCOPED_TRACE(std::string(keyMap == &module ? "module" : "global") + ", capacity " +
                         std::to_string(c.capacity));
            // Larger than the greatest capacity tested, so guard characters remain behind the part
            // the lookup may write.
            std::array<WCHAR, 16> buffer;
            buffer.fill(kGuard);
            EXPECT_EQ(keyMap->GetCmdFromVKeyCode(0, 0x41, buffer.data(), c.capacity), 5u);
            // For capacity 3 this expects "Ed0" followed by 13 guard characters.
            EXPECT_EQ(ShownBuffer(buffer.data(), buffer.size()),
                      c.expected + std::string(buffer.size() - c.capacity, '#'));
        }
        std::array<WCHAR, 4> untouched;
        untouched.fill(kGuard);
        EXPECT_EQ(keyMap->GetCmdFromVKeyCode(0, 0x41, untouched.data(), 0), 5u);
        EXPECT_EQ(ShownBuffer(untouched.data(), untouched.size()), "####") << "capacity 0";
        // A null buffer is accepted whatever the capacity says, and the command is still returned.
        EXPECT_EQ(keyMap->GetCmdFromVKeyCode(0, 0x41, nullptr, 10), 5u);
    }
}

TEST(KeyMapEditingTest, KeyWithoutAssignmentNamesTheModuleOnlyForAModuleKeyMap)
{
    keyboard::CModuleKeyMap module(0, nullptr, TEXT("Editor"), nullptr, 0);
    keyboard::CGlobalKeyMap global(0, nullptr, TEXT("TopLayer"), nullptr, 0);
    std::array<WCHAR, 8> buffer;
    buffer.fill(kGuard);
    EXPECT_EQ(module.GetCmdFromVKeyCode(0, 0x41, buffer.data(), 8), 0u);
    // The module's name is known without an entry, so it is written although the key has no
    // command; the global layer has no owner to report and leaves the buffer as it was.
    EXPECT_EQ(ShownBuffer(buffer.data(), 8), "Editor00");
    buffer.fill(kGuard);
    EXPECT_EQ(global.GetCmdFromVKeyCode(0, 0x41, buffer.data(), 8), 0u);
    EXPECT_EQ(ShownBuffer(buffer.data(), 8), "########");

    // Command 0 is an assignment like any other, reported as 0 but naming its owner.
    ASSERT_EQ(global.SetKeyCode(TEXT("Mixer"), 0, 0x41, 0), 1);
    EXPECT_EQ(global.GetCmdFromVKeyCode(0, 0x41, buffer.data(), 8), 0u);
    // The result is 0 as before, but the buffer now holds the owner; a caller who filled it
    // beforehand can tell command 0 from no assignment.
    EXPECT_EQ(ShownBuffer(buffer.data(), 8), "Mixer000");
}

struct OwnerCase {
    std::string what;
    WideString owner;
    bool stored;
};

TEST(KeyMapEditingTest, GlobalLayerStoresOnlyOwnersThatReadBackFromTheSettingsFile)
{
    const WideString name99(99, WCHAR('n'));
    // In the file a blank separates the owner from its codes and line ends close the entry, so
    // owners containing them are refused, as are characters that code page 1252 cannot hold. The
    // euro sign has a place there, at 0x80; the Greek letter has none.
    const OwnerCase cases[] = {
        {"plain", W("Mixer"), true},
        {"99 characters", name99, true},
        {"100 characters", name99 + WCHAR('n'), false},
        {"empty", W(""), false},
        {"blank", W("Mix er"), false},
        {"tab", W("Mix\ter"), false},
        {"CR", W("Mix\rer"), false},
        {"LF", W("Mix\ner"), false},
        {"brackets and signs", W("Mix[2];:="), true},
        {"Latin-1 letter", WideString{WCHAR(0xE9)}, true},
        {"euro sign, in code page 1252", WideString{WCHAR(0x20AC)}, true},
        {"Greek letter, not in code page 1252", WideString{WCHAR(0x3A9)}, false},
        {"lone surrogate", WideString{WCHAR('M'), WCHAR(0xD800)}, false},
    };
    for (const OwnerCase& c : cases) {
        SCOPED_TRACE(c.what);
        keyboard::CGlobalKeyMap global(0, nullptr, TEXT("TopLayer"), nullptr, 0);
        // Gives the key an earlier assignment, so that a refusal can be seen to keep command 1 and
        // the owner "Before".
        ASSERT_EQ(global.SetKeyCode(TEXT("Before"), 0, 0x41, 1), 1);
        EXPECT_EQ(global.SetKeyCode(c.owner.c_str(), 0, 0x41, 2), c.stored ? 1 : 0);
        // Room for the longest accepted owner, 99 characters, and its zero.
        std::array<WCHAR, 100> buffer{};
        EXPECT_EQ(global.GetCmdFromVKeyCode(0, 0x41, buffer.data(), 100), c.stored ? 2u : 1u);
        EXPECT_EQ(WideString(buffer.data()), c.stored ? c.owner : W("Before")) << "a refusal keeps the assignment";
    }
    // Null stands outside the table because its cases hold string objects, which cannot express
    // it. This key map is new, so the lookup must find nothing.
    keyboard::CGlobalKeyMap global(0, nullptr, TEXT("TopLayer"), nullptr, 0);
    EXPECT_EQ(global.SetKeyCode(nullptr, 0, 0x41, 2), 0) << "null owner";
    EXPECT_EQ(global.GetCmdFromVKeyCode(0, 0x41, nullptr, 0), 0u);
}

TEST(KeyMapEditingTest, GlobalEntryIsReplacedWhole)
{
    keyboard::CGlobalKeyMap global(0, nullptr, TEXT("TopLayer"), nullptr, 0);
    ASSERT_EQ(global.SetKeyCode(TEXT("LongModuleName"), 0, 0x41, 1), 1);
    ASSERT_EQ(global.SetKeyCode(TEXT("M"), 0, 0x41, 2), 1);
    // The same key in another table, to show below that the replacement stayed within table 0.
    ASSERT_EQ(global.SetKeyCode(TEXT("Other"), 1, 0x41, 3), 1);
    std::array<WCHAR, 100> buffer;
    buffer.fill(kGuard);
    EXPECT_EQ(global.GetCmdFromVKeyCode(0, 0x41, buffer.data(), 100), 2u);
    EXPECT_EQ(WideString(buffer.data()), W("M"));
    // From index 1 on the buffer must be zero: leftovers of "LongModuleName" behind the shorter
    // "M" would show here.
    EXPECT_TRUE(std::all_of(buffer.begin() + 1, buffer.end(), [](WCHAR ch) { return ch == 0; }));
    EXPECT_EQ(global.GetCmdFromVKeyCode(1, 0x41, buffer.data(), 100), 3u);
    EXPECT_EQ(WideString(buffer.data()), W("Other"));
}

}  // namespace
