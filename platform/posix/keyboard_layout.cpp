/*
 * Keeps a fixed table of keyboard layouts and, in two atomics shared by the whole process, which
 * of them is current and which are loaded. LoadKeyboardLayoutW finds a layout by its KLID text and
 * marks it loaded; ActivateKeyboardLayout accepts only loaded ones, by handle or by a step through
 * the table. Lookups pass indexes around, and handles are made from the table only at the
 * boundary.
 */
#include "platform/posix/keyboard_layout.h"

#include <array>
#include <atomic>
#include <optional>
#include <string>

namespace kmplatform {
namespace {

constexpr std::size_t kUsLayout = 0;

// The position of an entry is its identity: g_current, g_loaded and kUsLayout all hold or use it,
// and HKL_NEXT follows this order. A new entry needs its start value in g_loaded.
constexpr std::array<KeyboardLayout, 2> kLayouts{{
    {0x00000409, 0x04090409, 0},
    {0x0001F029, 0xF0290409, 0x29},  // KM_TEST_LAYOUT_WITHOUT_OEM3_KLID
}};

// Indexes into kLayouts. Only the US layout is loaded at start.
std::atomic<std::size_t> g_current{kUsLayout};
// Entries only ever turn true; a layout once loaded stays loaded.
std::array<std::atomic<bool>, kLayouts.size()> g_loaded{true, false};

HKL ToHandle(const KeyboardLayout& layout) noexcept
{
    return reinterpret_cast<HKL>(layout.handle);
}

std::optional<std::size_t> IndexOfHandle(HKL handle) noexcept
{
    for (std::size_t index = 0; index < kLayouts.size(); ++index) {
        if (ToHandle(kLayouts[index]) == handle) {
            return index;
        }
    }
    return std::nullopt;
}

// A KLID is exactly eight hexadecimal digits, in either case.
std::optional<DWORD> ParseKlid(LPCWSTR text) noexcept
{
    constexpr std::size_t kDigits = 8;
    // Checked first, so that the loop stays inside the text and eight digits of 4 bits exactly
    // fill the 32-bit value.
    if (std::char_traits<WCHAR>::length(text) != kDigits) {
        return std::nullopt;
    }
    DWORD value = 0;
    for (std::size_t position = 0; position < kDigits; ++position) {
        const WCHAR digit = text[position];
        DWORD digitValue = 0;
        if (digit >= u'0' && digit <= u'9') {
            digitValue = static_cast<DWORD>(digit - u'0');
        } else if (digit >= u'a' && digit <= u'f') {
            digitValue = static_cast<DWORD>(digit - u'a' + 10);
        } else if (digit >= u'A' && digit <= u'F') {
            digitValue = static_cast<DWORD>(digit - u'A' + 10);
        } else {
            return std::nullopt;
        }
        // The digits 4, 0, 9 build up 0x4, 0x40, 0x409.
        value = value << 4 | digitValue;
    }
    return value;
}

std::optional<std::size_t> IndexOfKlid(LPCWSTR text) noexcept
{
    const std::optional<DWORD> klid = ParseKlid(text);
    // Text that did not parse skips the loop and ends as not found.
    for (std::size_t index = 0; klid && index < kLayouts.size(); ++index) {
        if (kLayouts[index].klid == *klid) {
            return index;
        }
    }
    return std::nullopt;
}

// The loaded layout step places away from the current one (HKL_NEXT: +1,
// HKL_PREV: -1), wrapping around; the current layout itself is always loaded.
std::size_t StepThroughLoaded(std::size_t from, bool forward) noexcept
{
    std::size_t index = from;
    do {
        // Adding the size before subtracting keeps the unsigned index from going below zero: from
        // 0 backwards, (0 + 2 - 1) % 2 = 1. If no other layout is loaded, the walk comes back to
        // from and stops there.
        index = forward ? (index + 1) % kLayouts.size() : (index + kLayouts.size() - 1) % kLayouts.size();
    } while (!g_loaded[index].load() && index != from);
    return index;
}

HKL MakeCurrent(std::size_t index) noexcept
{
    // The exchange gives the index from before, so the result is the handle of the previous
    // layout, not of the new one.
    return ToHandle(kLayouts[g_current.exchange(index)]);
}

}  // namespace

const KeyboardLayout& CurrentKeyboardLayout() noexcept
{
    return kLayouts[g_current.load()];
}

// Also finds layouts that are not loaded; null for an unknown handle.
const KeyboardLayout* FindKeyboardLayout(HKL handle) noexcept
{
    const std::optional<std::size_t> index = IndexOfHandle(handle);
    return index ? &kLayouts[*index] : nullptr;
}

}  // namespace kmplatform

using namespace kmplatform;

extern "C" {

HKL WINAPI GetKeyboardLayout(DWORD idThread)
{
    // There is one current layout for all threads, so the thread does not matter.
    static_cast<void>(idThread);
    return ToHandle(CurrentKeyboardLayout());
}

HKL WINAPI LoadKeyboardLayoutW(LPCWSTR pwszKLID, UINT Flags)
{
    if (pwszKLID == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::optional<std::size_t> index = IndexOfKlid(pwszKLID);
    // An unknown or malformed KLID is no failure: the current layout's handle comes back, and
    // nothing is loaded or activated.
    if (!index) {
        return GetKeyboardLayout(0);
    }
    g_loaded[*index].store(true);
    if ((Flags & KLF_ACTIVATE) != 0) {
        MakeCurrent(*index);
    }
    // The handle of the requested layout, whether or not it was activated.
    return ToHandle(kLayouts[*index]);
}

HKL WINAPI ActivateKeyboardLayout(HKL hkl, UINT Flags)
{
    static_cast<void>(Flags);
    const auto step = reinterpret_cast<UINT_PTR>(hkl);
    // The two step values are tested before the table search, as they are no layout's handle.
    if (step == HKL_NEXT || step == HKL_PREV) {
        return MakeCurrent(StepThroughLoaded(g_current.load(), step == HKL_NEXT));
    }
    const std::optional<std::size_t> index = IndexOfHandle(hkl);
    // Being in the table is not enough: 0xF0290409 gives null until LoadKeyboardLayoutW has loaded
    // it.
    if (!index || !g_loaded[*index].load()) {
        return nullptr;
    }
    return MakeCurrent(*index);
}

}  // extern "C"
