/*
 * Holds the US layout as constant rows that tie a scan code to a virtual key and a character, and
 * hands them out as two read-only spans. The main table serves lookups in both directions, while
 * the Num Lock table adds virtual keys that share scan codes with rows of the main one. A search
 * that stops at the first match depends on the row order, so the order is part of the data.
 */
#include "platform/posix/scan_code_table.h"

#include <array>

namespace kmplatform {
namespace {

// Counts from 1, as the key caps do: FunctionKey(1) is 0x70 and FunctionKey(12) is 0x7B. It relies
// on the function keys having consecutive codes.
constexpr UINT FunctionKey(UINT number)
{
    return VK_F1 + number - 1;
}

// Scan codes are unique here, but virtual keys are not: VK_RETURN is at 0x1C and 0xE01C, and
// VK_HOME at 0x47 and 0xE047, so a first-match search by virtual key gives 0x1C and 0x47. Moving
// an extended row ahead of its plain twin would change that answer. Modifier rows carry the left
// or right code, so a generic code such as VK_SHIFT must be turned into a sided one before the
// search. Letters have upper-case characters because the character is returned as it stands. The
// array takes its size from the rows.
constexpr std::array kUsLayoutKeys{
    KeyDefinition{0x01, VK_ESCAPE, 0x1B},
    KeyDefinition{0x02, '1', u'1'},
    KeyDefinition{0x03, '2', u'2'},
    KeyDefinition{0x04, '3', u'3'},
    KeyDefinition{0x05, '4', u'4'},
    KeyDefinition{0x06, '5', u'5'},
    KeyDefinition{0x07, '6', u'6'},
    KeyDefinition{0x08, '7', u'7'},
    KeyDefinition{0x09, '8', u'8'},
    KeyDefinition{0x0A, '9', u'9'},
    KeyDefinition{0x0B, '0', u'0'},
    KeyDefinition{0x0C, VK_OEM_MINUS, u'-'},
    KeyDefinition{0x0D, VK_OEM_PLUS, u'='},
    KeyDefinition{0x0E, VK_BACK, 0x08},
    KeyDefinition{0x0F, VK_TAB, 0x09},
    KeyDefinition{0x10, 'Q', u'Q'},
    KeyDefinition{0x11, 'W', u'W'},
    KeyDefinition{0x12, 'E', u'E'},
    KeyDefinition{0x13, 'R', u'R'},
    KeyDefinition{0x14, 'T', u'T'},
    KeyDefinition{0x15, 'Y', u'Y'},
    KeyDefinition{0x16, 'U', u'U'},
    KeyDefinition{0x17, 'I', u'I'},
    KeyDefinition{0x18, 'O', u'O'},
    KeyDefinition{0x19, 'P', u'P'},
    KeyDefinition{0x1A, VK_OEM_4, u'['},
    KeyDefinition{0x1B, VK_OEM_6, u']'},
    KeyDefinition{0x1C, VK_RETURN, 0x0D},
    KeyDefinition{0x1D, VK_LCONTROL, 0},
    KeyDefinition{0x1E, 'A', u'A'},
    KeyDefinition{0x1F, 'S', u'S'},
    KeyDefinition{0x20, 'D', u'D'},
    KeyDefinition{0x21, 'F', u'F'},
    KeyDefinition{0x22, 'G', u'G'},
    KeyDefinition{0x23, 'H', u'H'},
    KeyDefinition{0x24, 'J', u'J'},
    KeyDefinition{0x25, 'K', u'K'},
    KeyDefinition{0x26, 'L', u'L'},
    KeyDefinition{0x27, VK_OEM_1, u';'},
    KeyDefinition{0x28, VK_OEM_7, u'\''},
    KeyDefinition{0x29, VK_OEM_3, u'`'},
    KeyDefinition{0x2A, VK_LSHIFT, 0},
    KeyDefinition{0x2B, VK_OEM_5, u'\\'},
    KeyDefinition{0x2C, 'Z', u'Z'},
    KeyDefinition{0x2D, 'X', u'X'},
    KeyDefinition{0x2E, 'C', u'C'},
    KeyDefinition{0x2F, 'V', u'V'},
    KeyDefinition{0x30, 'B', u'B'},
    KeyDefinition{0x31, 'N', u'N'},
    KeyDefinition{0x32, 'M', u'M'},
    KeyDefinition{0x33, VK_OEM_COMMA, u','},
    KeyDefinition{0x34, VK_OEM_PERIOD, u'.'},
    KeyDefinition{0x35, VK_OEM_2, u'/'},
    KeyDefinition{0x36, VK_RSHIFT, 0},
    KeyDefinition{0x37, VK_MULTIPLY, u'*'},
    KeyDefinition{0x38, VK_LMENU, 0},
    KeyDefinition{0x39, VK_SPACE, u' '},
    KeyDefinition{0x3A, VK_CAPITAL, 0},
    KeyDefinition{0x3B, FunctionKey(1), 0},
    KeyDefinition{0x3C, FunctionKey(2), 0},
    KeyDefinition{0x3D, FunctionKey(3), 0},
    KeyDefinition{0x3E, FunctionKey(4), 0},
    KeyDefinition{0x3F, FunctionKey(5), 0},
    KeyDefinition{0x40, FunctionKey(6), 0},
    KeyDefinition{0x41, FunctionKey(7), 0},
    KeyDefinition{0x42, FunctionKey(8), 0},
    KeyDefinition{0x43, FunctionKey(9), 0},
    KeyDefinition{0x44, FunctionKey(10), 0},
    KeyDefinition{0x45, VK_NUMLOCK, 0},
    KeyDefinition{0x46, VK_SCROLL, 0},
    // The number pad without Num Lock: its keys are the cursor keys.
    KeyDefinition{0x47, VK_HOME, 0},
    KeyDefinition{0x48, VK_UP, 0},
    KeyDefinition{0x49, VK_PRIOR, 0},
    KeyDefinition{0x4A, VK_SUBTRACT, u'-'},
    KeyDefinition{0x4B, VK_LEFT, 0},
    KeyDefinition{0x4C, VK_CLEAR, 0},
    KeyDefinition{0x4D, VK_RIGHT, 0},
    KeyDefinition{0x4E, VK_ADD, u'+'},
    KeyDefinition{0x4F, VK_END, 0},
    KeyDefinition{0x50, VK_DOWN, 0},
    KeyDefinition{0x51, VK_NEXT, 0},
    KeyDefinition{0x52, VK_INSERT, 0},
    KeyDefinition{0x53, VK_DELETE, 0},
    KeyDefinition{0x54, VK_SNAPSHOT, 0},
    KeyDefinition{0x56, VK_OEM_102, u'\\'},
    KeyDefinition{0x57, FunctionKey(11), 0},
    KeyDefinition{0x58, FunctionKey(12), 0},
    KeyDefinition{0xE01C, VK_RETURN, 0x0D},
    KeyDefinition{0xE01D, VK_RCONTROL, 0},
    KeyDefinition{0xE035, VK_DIVIDE, u'/'},
    KeyDefinition{0xE037, VK_SNAPSHOT, 0},
    KeyDefinition{0xE038, VK_RMENU, 0},
    KeyDefinition{0xE047, VK_HOME, 0},
    KeyDefinition{0xE048, VK_UP, 0},
    KeyDefinition{0xE049, VK_PRIOR, 0},
    KeyDefinition{0xE04B, VK_LEFT, 0},
    KeyDefinition{0xE04D, VK_RIGHT, 0},
    KeyDefinition{0xE04F, VK_END, 0},
    KeyDefinition{0xE050, VK_DOWN, 0},
    KeyDefinition{0xE051, VK_NEXT, 0},
    KeyDefinition{0xE052, VK_INSERT, 0},
    KeyDefinition{0xE053, VK_DELETE, 0},
    KeyDefinition{0xE05B, VK_LWIN, 0},
    KeyDefinition{0xE05C, VK_RWIN, 0},
    KeyDefinition{0xE05D, VK_APPS, 0},
};

// These rows reuse scan codes of the main table: VK_NUMPAD0 + 7 is on 0x47, where the main table
// has VK_HOME. They are kept apart so that a search by scan code can leave them out and give one
// answer for each key. The pad's minus and plus keys need no row, since their virtual keys do not
// change with Num Lock. No virtual key here is also in the main table, so a search by virtual key
// finds the same row whichever table comes first.
constexpr std::array kNumLockKeys{
    KeyDefinition{0x47, VK_NUMPAD0 + 7, u'7'},
    KeyDefinition{0x48, VK_NUMPAD0 + 8, u'8'},
    KeyDefinition{0x49, VK_NUMPAD0 + 9, u'9'},
    KeyDefinition{0x4B, VK_NUMPAD0 + 4, u'4'},
    KeyDefinition{0x4C, VK_NUMPAD0 + 5, u'5'},
    KeyDefinition{0x4D, VK_NUMPAD0 + 6, u'6'},
    KeyDefinition{0x4F, VK_NUMPAD0 + 1, u'1'},
    KeyDefinition{0x50, VK_NUMPAD0 + 2, u'2'},
    KeyDefinition{0x51, VK_NUMPAD0 + 3, u'3'},
    KeyDefinition{0x52, VK_NUMPAD0 + 0, u'0'},
    KeyDefinition{0x53, VK_DECIMAL, u'.'},
};

}  // namespace

// The span refers to a constant with static lifetime, so pointers to its rows stay valid for as
// long as the program runs.
std::span<const KeyDefinition> UsLayoutKeys() noexcept
{
    return kUsLayoutKeys;
}

std::span<const KeyDefinition> NumLockKeys() noexcept
{
    return kNumLockKeys;
}

}  // namespace kmplatform
