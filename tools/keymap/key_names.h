// Human names of keys, both ways: "Ctrl+Shift+F5", "Alt+Left", "Shift+/"
// (US labels of the punctuation keys), "0x41" for any virtual key, and
// "Shift+Jog 0x01" for jog keys, whose Shift and Ctrl ride in the code's bits.
// Input is case-insensitive; output is one canonical spelling.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/win32.h"

namespace keymap_tool {

struct KeyChord {
    UINT key = 0;        // virtual key, or the plain jog key code
    bool shift = false;
    bool ctrl = false;
    bool alt = false;    // keyboard only
};

// The chord that a name spells, or nothing when it spells none.
std::optional<KeyChord> ParseKeyboardKey(const std::string& name);
std::optional<KeyChord> ParseJogKey(const std::string& name);

std::string KeyboardKeyName(const KeyChord& chord);
std::string JogKeyName(const KeyChord& chord);

// The key mapper's modifier index of a chord (0 to 7), and back.
UINT ModifierIndex(const KeyChord& chord);
KeyChord ChordOfIndex(UINT index, UINT key);

// The jog key code with the chord's modifier bits.
UINT JogCode(const KeyChord& chord);

// A modifier index's combination as the tool names it: "none", "Shift",
// "Ctrl", "Alt", "Ctrl+Shift", "Shift+Alt", "Ctrl+Alt", "Ctrl+Shift+Alt".
std::string CombinationName(UINT modifier);

// The text with its ASCII letters in lower case, for names that compare
// case-insensitively.
std::string LowerCase(std::string_view text);

// A keyboard key's canonical name and the other names it is accepted by.
struct AcceptedKeyName {
    std::string name;
    std::vector<std::string> aliases;
};

// Every keyboard key that has a name, with its aliases: the named keys, the
// punctuation, letters, digits and F1 to F24 (any other as 0x41).
std::vector<AcceptedKeyName> AcceptedKeyboardKeys();

// The candidates closest to the typed word, case-insensitively, that are
// near enough to be a slip of typing; empty when none is.
std::vector<std::string> ClosestNames(const std::string& typed, const std::vector<std::string>& candidates);

// ClosestNames over one list of candidates for many typed words: each word
// costs about as much however long the list is.
class NearNames {
public:
    explicit NearNames(std::vector<std::string> candidates);

    std::vector<std::string> Closest(const std::string& typed) const;

    const std::vector<std::string>& Names() const { return m_names; }

private:
    std::vector<std::string> m_names;
    std::vector<std::pair<std::size_t, std::uint32_t>> m_deletions;  // hash of a text left, name; sorted
    std::vector<std::uint32_t> m_unindexed;                          // names compared one by one
};

// The keyboard key names closest to the key of a name that no key spells,
// each with the typed modifiers ("Ctrl+Esc" for "Ctrl+Ecs").
std::vector<std::string> ClosestKeyboardKeys(const std::string& name);

}  // namespace keymap_tool
