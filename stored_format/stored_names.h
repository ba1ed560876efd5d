// The names that the settings files spell, each once, as wide text for the
// key mapper's lookups and as the files' own bytes for the tool:
//   [KEYBOARD_Editor]           a module's own key map (the user's file)
//   [KEYBOARD_FACTORY_Editor]   the factory's key map (the base file)
//   NONE_DW=2                   a modifier combination's count (a number value)
//   NONE_SZ=0000001B:00000005;  and its list of entries (a text value, entry_syntax.h)
// The jog key maps use "JOG_" and "JOG_FACTORY_" alike.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/win32.h"

namespace stored_format {

// An ASCII name of the format, spelt once and held in both encodings.
class StoredName {
public:
    static constexpr std::size_t kCapacity = 24;

    template <std::size_t N>
    consteval StoredName(const char (&text)[N]) : m_length(N - 1)
    {
        static_assert(N <= kCapacity, "a stored name fits its buffers");
        for (std::size_t i = 0; i < N; ++i) {
            m_narrow[i] = text[i];
            m_wide[i] = static_cast<WCHAR>(text[i]);
        }
    }

    constexpr std::string_view Narrow() const { return {m_narrow, m_length}; }
    constexpr std::basic_string_view<WCHAR> Wide() const { return {m_wide, m_length}; }
    // Terminated, for the interfaces that take a C string.
    constexpr const char* NarrowText() const { return m_narrow; }
    constexpr const WCHAR* WideText() const { return m_wide; }

private:
    char m_narrow[kCapacity] = {};
    WCHAR m_wide[kCapacity] = {};
    std::size_t m_length;
};

// The section prefixes: a module's own key map, and the factory's.
inline constexpr StoredName kKeyboardSectionPrefix("KEYBOARD_");
inline constexpr StoredName kKeyboardFactorySectionPrefix("KEYBOARD_FACTORY_");
inline constexpr StoredName kJogSectionPrefix("JOG_");
inline constexpr StoredName kJogFactorySectionPrefix("JOG_FACTORY_");
// What follows a family's prefix in a factory section's name.
inline constexpr StoredName kFactoryInfix("FACTORY_");

// The global layers' key map names, in place of a module's.
inline constexpr StoredName kTopLayerName("TopLayer");
inline constexpr StoredName kBottomLayerName("BottomLayer");

// The endings that the store puts after a value's name, by its kind: a
// number (a table's count) and a text (a table's list).
inline constexpr StoredName kNumberSuffix("_DW");
inline constexpr StoredName kTextSuffix("_SZ");

// Number of modifier combinations that name a table's values.
constexpr UINT kStoredModifierCount = 8;

// The stored name of a modifier index ("NONE", "SHIFT", "CTRL", "ALT",
// "SHIFTCTRL", "SHIFTALT", "CTRLALT", "SHIFTCTRLALT"), or an empty text for an
// index of kStoredModifierCount or more.
std::basic_string_view<WCHAR> ModifierName(UINT index);
std::string_view NarrowModifierName(UINT index);

// A table's value name in the file: the modifier's name and the suffix of
// the value's kind ("SHIFT_DW").
std::string NarrowValueName(UINT modifier, const StoredName& kindSuffix);

// A table's names, spelt out once for the readers that take every table of
// a key map: the modifier's name, and the names of its count and of its list
// in the file ("SHIFT", "SHIFT_DW", "SHIFT_SZ").
struct TableValueNames {
    StoredName modifier;
    StoredName count;
    StoredName list;
};

// The names of a modifier index's table, or null for an index of
// kStoredModifierCount or more.
const TableValueNames* TableValueNamesOf(UINT modifier) noexcept;

// Whether a section holds a global layer's key map: a family's prefix, its
// factory's or its own, and then "TopLayer" or "BottomLayer".
bool IsLayerSection(std::string_view section) noexcept;

}  // namespace stored_format
