#include "tools/keymap/key_names.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "keymap/input_families.h"
#include "keymap/modifier_combination.h"

namespace keymap_tool {

namespace {

struct NamedKey {
    std::string_view name;
    UINT key;
};

// Canonical names of the keys that have no one-letter label of their own.
constexpr std::array<NamedKey, 36> kNamedKeys{{
    {"Backspace", 0x08}, {"Tab", 0x09},     {"Enter", 0x0D},    {"Pause", 0x13},   {"CapsLock", 0x14},
    {"Esc", 0x1B},       {"Space", 0x20},   {"PageUp", 0x21},   {"PageDown", 0x22}, {"End", 0x23},
    {"Home", 0x24},      {"Left", 0x25},    {"Up", 0x26},       {"Right", 0x27},   {"Down", 0x28},
    {"PrintScreen", 0x2C}, {"Insert", 0x2D}, {"Delete", 0x2E},  {"Num0", 0x60},    {"Num1", 0x61},
    {"Num2", 0x62},      {"Num3", 0x63},    {"Num4", 0x64},     {"Num5", 0x65},    {"Num6", 0x66},
    {"Num7", 0x67},      {"Num8", 0x68},    {"Num9", 0x69},     {"Num*", 0x6A},    {"Num+", 0x6B},
    {"Num-", 0x6D},      {"Num.", 0x6E},    {"Num/", 0x6F},     {"NumLock", 0x90}, {"ScrollLock", 0x91},
    {"Apps", 0x5D},
}};

// Other names that people type for some of them.
constexpr std::array<NamedKey, 6> kAliases{{
    {"Return", 0x0D}, {"Escape", 0x1B}, {"PgUp", 0x21}, {"PgDn", 0x22}, {"Ins", 0x2D}, {"Del", 0x2E},
}};

// The US labels of the punctuation keys.
constexpr std::array<NamedKey, 11> kPunctuation{{
    {";", 0xBA}, {"=", 0xBB}, {",", 0xBC}, {"-", 0xBD}, {".", 0xBE}, {"/", 0xBF},
    {"`", 0xC0}, {"[", 0xDB}, {"\\", 0xDC}, {"]", 0xDD}, {"'", 0xDE},
}};

// Reads 0x and one to eight hex digits. The length test comes first, so substr(2) cannot start
// past the end and the value cannot overflow 64 bits. For 0x41 it goes 0, 4, 4 * 16 + 1 = 65. A
// value over the limit is refused, not cut.
std::optional<UINT> ParseHex(std::string_view text, UINT limit)
{
    if (text.size() < 3 || text.size() > 10 || LowerCase(text.substr(0, 2)) != "0x") {
        return std::nullopt;
    }
    unsigned long long value = 0;
    for (const char c : text.substr(2)) {
        if (std::isxdigit(static_cast<unsigned char>(c)) == 0) {
            return std::nullopt;
        }
        const std::string digit(1, c);
        value = value * 16 + std::stoull(digit, nullptr, 16);
    }
    if (value > limit) {
        return std::nullopt;
    }
    return static_cast<UINT>(value);
}

// Tries the tables first, then one letter or digit, then F and a number, and last a hex code. An
// empty part matches none of them and yields nothing.
std::optional<UINT> ParseKeyPart(std::string_view part)
{
    const std::string lower = LowerCase(part);
    for (const std::span<const NamedKey> table : {std::span<const NamedKey>(kNamedKeys),
                                                  std::span<const NamedKey>(kAliases),
                                                  std::span<const NamedKey>(kPunctuation)}) {
        for (const NamedKey& named : table) {
            if (LowerCase(named.name) == lower) {
                return named.key;
            }
        }
    }
    if (lower.size() == 1 && std::isalnum(static_cast<unsigned char>(lower[0])) != 0) {
        // The virtual key codes of letters and digits equal their upper-case ASCII codes, so a and
        // A both give 0x41. A lone f ends here too, as the letter key.
        return static_cast<UINT>(std::toupper(static_cast<unsigned char>(lower[0])));
    }
    if (lower.size() >= 2 && lower[0] == 'f' && std::all_of(lower.begin() + 1, lower.end(), ::isdigit)) {
        const int number = std::stoi(lower.substr(1));
        if (number >= 1 && number <= 24) {
            // The function keys are consecutive from 0x70: F5 gives 0x70 + 5 - 1 = 0x74.
            return static_cast<UINT>(0x70 + number - 1);
        }
        return std::nullopt;
    }
    return ParseHex(part, 0xFF);
}

// Takes the modifier prefixes ("Shift+", "Ctrl+", "Alt+" in any order and
// case) off the name; false when one is repeated.
bool TakeModifiers(std::string_view& rest, KeyChord& chord, bool allowAlt)
{
    for (;;) {
        const std::size_t plus = rest.find('+');
        // A plus sign at the very end belongs to the key's name and separates nothing: Ctrl+Num+
        // loses Ctrl+ and then stops at Num+.
        if (plus == std::string_view::npos || plus + 1 == rest.size()) {
            return true;
        }
        const std::string word = LowerCase(rest.substr(0, plus));
        bool* flag = word == "shift" ? &chord.shift
                     : word == "ctrl" || word == "control" ? &chord.ctrl
                     : word == "alt" && allowAlt ? &chord.alt
                                                 : nullptr;
        // An unknown word is no error here; it stays in rest for the caller to judge. With
        // allowAlt false, Alt+ stays in front of a jog name in the same way, and ParseJogKey then
        // misses its jog prefix.
        if (flag == nullptr) {
            return true;
        }
        if (*flag) {
            return false;
        }
        *flag = true;
        rest.remove_prefix(plus + 1);
    }
}

std::string ModifierPrefix(const KeyChord& chord)
{
    // The order is fixed whatever was typed: alt+ctrl+left comes back as Ctrl+Alt+Left.
    std::string prefix;
    prefix += chord.ctrl ? "Ctrl+" : "";
    prefix += chord.shift ? "Shift+" : "";
    prefix += chord.alt ? "Alt+" : "";
    return prefix;
}

std::string Hex(UINT value, int digits)
{
    char text[16];
    // The digits are a minimum width: with two of them 1 prints as 0x01, while a longer jog code
    // prints in full. The longest text, 0x with eight digits and the null, fits in the 16 bytes.
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// Letters to insert, drop or change, or neighbours to swap, from a to b.
std::size_t EditDistance(const std::string& a, const std::string& b)
{
    const std::size_t width = b.size() + 1;
    // One flat table: d[i * width + j] is the cost of turning the first i letters of a into the
    // first j of b. Row and column 0 cost i + j, since one side is empty there.
    std::vector<std::size_t> d((a.size() + 1) * width);
    for (std::size_t i = 0; i <= a.size(); ++i) {
        for (std::size_t j = 0; j <= b.size(); ++j) {
            if (i == 0 || j == 0) {
                d[i * width + j] = i + j;
                continue;
            }
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            std::size_t best = std::min({d[(i - 1) * width + j] + 1, d[i * width + j - 1] + 1,
                                         d[(i - 1) * width + j - 1] + change});
            // Swapped neighbours cost one step instead of two changes: for ecs and esc the last
            // cell takes the 0 at (1, 1) plus 1.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
                best = std::min(best, d[(i - 2) * width + j - 2] + 1);
            }
            d[i * width + j] = best;
        }
    }
    return d.back();
}

}  // namespace

std::string LowerCase(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return lower;
}

std::string CombinationName(UINT modifier)
{
    // An index that matches no combination gives a chord without modifiers, and so the name none.
    const KeyChord chord = ChordOfIndex(modifier, 0);
    std::string name;
    for (const auto& [held, word] : {std::pair{chord.ctrl, "Ctrl"}, std::pair{chord.shift, "Shift"},
                                     std::pair{chord.alt, "Alt"}}) {
        if (held) {
            name += (name.empty() ? "" : "+") + std::string(word);
        }
    }
    return name.empty() ? "none" : name;
}

std::vector<AcceptedKeyName> AcceptedKeyboardKeys()
{
    std::vector<AcceptedKeyName> accepted;
    for (const NamedKey& named : kNamedKeys) {
        AcceptedKeyName entry{std::string(named.name), {}};
        for (const NamedKey& alias : kAliases) {
            // Aliases are joined by key code: Enter picks up Return because both are 0x0D.
            if (alias.key == named.key) {
                entry.aliases.emplace_back(alias.name);
            }
        }
        accepted.push_back(std::move(entry));
    }
    for (const NamedKey& named : kPunctuation) {
        accepted.push_back({std::string(named.name), {}});
    }
    for (char c = 'A'; c <= 'Z'; ++c) {
        accepted.push_back({std::string(1, c), {}});
    }
    for (char c = '0'; c <= '9'; ++c) {
        accepted.push_back({std::string(1, c), {}});
    }
    for (int number = 1; number <= 24; ++number) {
        accepted.push_back({"F" + std::to_string(number), {}});
    }
    return accepted;
}

namespace {

// A slip is a letter or two; a short word would otherwise be near to all.
std::size_t SlipOf(const std::string& typed) { return std::min<std::size_t>(2, typed.size() / 3 + 1); }

// The nearest of the candidates offered, in the order offered.
class Nearest {
public:
    Nearest(const std::string& typed, std::size_t slip) : m_lower(LowerCase(typed)), m_best(slip + 1) {}

    void Offer(const std::string& candidate)
    {
        const std::size_t distance = EditDistance(m_lower, LowerCase(candidate));
        if (distance < m_best) {
            m_best = distance;
            m_closest.clear();
        }
        if (distance == m_best) {
            m_closest.push_back(candidate);
        }
    }

    std::vector<std::string> Take() { return std::move(m_closest); }

private:
    std::string m_lower;
    std::size_t m_best;
    std::vector<std::string> m_closest;
};

// Calls each with every text that dropping up to most bytes of text leaves
// (a text more than once where two drops leave the same).
template <class Each>
void ForEachDeletion(const std::string& text, std::size_t most, std::size_t from, const Each& each)
{
    each(std::string_view(text));
    if (most == 0) {
        return;
    }
    for (std::size_t at = from; at < text.size(); ++at) {
        ForEachDeletion(std::string(text).erase(at, 1), most - 1, at, each);
    }
}

constexpr std::size_t kMostSlip = 2;
// Longer names would give too many deletions; they are rare and compared one by one.
constexpr std::size_t kMostIndexedLength = 48;

}  // namespace

std::vector<std::string> ClosestNames(const std::string& typed, const std::vector<std::string>& candidates)
{
    Nearest nearest(typed, SlipOf(typed));
    for (const std::string& candidate : candidates) {
        nearest.Offer(candidate);
    }
    return nearest.Take();
}

// Two texts within k slips of each other (a letter inserted, dropped,
// changed or two swapped) leave a common text when up to k bytes are dropped
// from each: the index keeps every such text of every name, by its hash.
NearNames::NearNames(std::vector<std::string> candidates) : m_names(std::move(candidates))
{
    for (std::uint32_t index = 0; index < m_names.size(); ++index) {
        const std::string lower = LowerCase(m_names[index]);
        if (lower.size() > kMostIndexedLength) {
            m_unindexed.push_back(index);
            continue;
        }
        ForEachDeletion(lower, kMostSlip, 0, [&](std::string_view left) {
            m_deletions.emplace_back(std::hash<std::string_view>{}(left), index);
        });
    }
    std::sort(m_deletions.begin(), m_deletions.end());
    m_deletions.erase(std::unique(m_deletions.begin(), m_deletions.end()), m_deletions.end());
}

std::vector<std::string> NearNames::Closest(const std::string& typed) const
{
    const std::size_t slip = SlipOf(typed);
    std::vector<std::uint32_t> offered = m_unindexed;
    ForEachDeletion(LowerCase(typed), slip, 0, [&](std::string_view left) {
        const std::size_t hash = std::hash<std::string_view>{}(left);
        const auto first = std::lower_bound(m_deletions.begin(), m_deletions.end(), std::pair{hash, std::uint32_t{0}});
        for (auto at = first; at != m_deletions.end() && at->first == hash; ++at) {
            offered.push_back(at->second);
        }
    });
    std::sort(offered.begin(), offered.end());
    offered.erase(std::unique(offered.begin(), offered.end()), offered.end());
    Nearest nearest(typed, slip);
    for (const std::uint32_t index : offered) {
        nearest.Offer(m_names[index]);
    }
    return nearest.Take();
}

std::vector<std::string> ClosestKeyboardKeys(const std::string& name)
{
    KeyChord chord;
    std::string_view rest(name);
    if (!TakeModifiers(rest, chord, true)) {
        return {};
    }
    // Punctuation, letters and digits are no candidates: one-character names are at most one
    // change apart, so they would all be equally near to a mistyped character.
    std::vector<std::string> candidates;
    for (const NamedKey& named : kNamedKeys) {
        candidates.emplace_back(named.name);
    }
    for (const NamedKey& alias : kAliases) {
        candidates.emplace_back(alias.name);
    }
    for (int number = 1; number <= 24; ++number) {
        candidates.push_back("F" + std::to_string(number));
    }
    std::vector<std::string> closest = ClosestNames(std::string(rest), candidates);
    for (std::string& each : closest) {
        each = ModifierPrefix(chord) + each;
    }
    return closest;
}

std::optional<KeyChord> ParseKeyboardKey(const std::string& name)
{
    KeyChord chord;
    std::string_view rest(name);
    if (!TakeModifiers(rest, chord, true)) {
        return std::nullopt;
    }
    const std::optional<UINT> key = ParseKeyPart(rest);
    // 0x0 reads as a hex number but is no virtual key, so it counts as no name.
    if (!key || *key == 0) {
        return std::nullopt;
    }
    chord.key = *key;
    return chord;
}

std::optional<KeyChord> ParseJogKey(const std::string& name)
{
    KeyChord chord;
    std::string_view rest(name);
    // The prefix test also guarantees the four characters that substr(4) needs below; a shorter
    // rest compares unequal.
    if (!TakeModifiers(rest, chord, false) || LowerCase(rest.substr(0, 4)) != "jog ") {
        return std::nullopt;
    }
    const std::optional<UINT> code = ParseHex(rest.substr(4), 0x3FFFFFFF);
    if (!code) {
        return std::nullopt;
    }
    // Shift and Ctrl may be typed as prefixes or come as bits of the code; either way sets the
    // flag. The mask below then takes the bits off, leaving the plain code that JogCode expects.
    chord.shift = chord.shift || keymap::JogCodeHasShift(*code);
    chord.ctrl = chord.ctrl || keymap::JogCodeHasCtrl(*code);
    chord.key = *code & JOGKEY_CODEMASK;
    return chord;
}

std::string KeyboardKeyName(const KeyChord& chord)
{
    const std::string prefix = ModifierPrefix(chord);
    for (const NamedKey& named : kNamedKeys) {
        if (named.key == chord.key) {
            return prefix + std::string(named.name);
        }
    }
    for (const NamedKey& named : kPunctuation) {
        if (named.key == chord.key) {
            return prefix + std::string(named.name);
        }
    }
    const bool letterOrDigit = (chord.key >= '0' && chord.key <= '9') || (chord.key >= 'A' && chord.key <= 'Z');
    if (letterOrDigit) {
        return prefix + std::string(1, static_cast<char>(chord.key));
    }
    if (chord.key >= 0x70 && chord.key <= 0x87) {
        return prefix + "F" + std::to_string(chord.key - 0x70 + 1);
    }
    // Hex is the last resort, in a form that ParseKeyPart reads back: 0xA0 returns as the same
    // key.
    return prefix + Hex(chord.key, 2);
}

std::string JogKeyName(const KeyChord& chord)
{
    return ModifierPrefix(KeyChord{0, chord.shift, chord.ctrl, false}) + "Jog " + Hex(chord.key, 2);
}

UINT ModifierIndex(const KeyChord& chord)
{
    return keymap::ModifierIndexOf(chord.shift, chord.ctrl, chord.alt);
}

KeyChord ChordOfIndex(UINT index, UINT key)
{
    // Inverts ModifierIndex by trying the eight combinations, so the numbering is defined in
    // keymap::ModifierIndexOf alone. Mask 3, for instance, is Shift and Ctrl together. An index
    // that none of them yields returns the key without modifiers.
    for (UINT mask = 0; mask < 8; ++mask) {
        const KeyChord chord{key, (mask & 1u) != 0, (mask & 2u) != 0, (mask & 4u) != 0};
        if (ModifierIndex(chord) == index) {
            return chord;
        }
    }
    return KeyChord{key};
}

UINT JogCode(const KeyChord& chord)
{
    // Expects a plain code in chord.key. Alt has no bit here and is ignored.
    return chord.key | (chord.shift ? JOGKEY_SHIFT : 0u) | (chord.ctrl ? JOGKEY_CTRL : 0u);
}

}  // namespace keymap_tool
