// What makes a key map a jog key map: its "JOG_" sections, the modifier
// combination carried by the key code itself (the keyboard is never read),
// lookups under the code's low 28 bits, and no rewriting of the record.
#pragma once

#include "jog/jog_key_code.h"
#include "keymap/key_dispatch_info.h"
#include "platform/win32.h"

namespace keymap {

struct JogKeyTraits {
    static constexpr const WCHAR* kUserSectionPrefix = TEXT("JOG_");
    static constexpr const WCHAR* kFactorySectionPrefix = TEXT("JOG_FACTORY_");
    static constexpr DWORD kLookupMask = JOGKEY_CODEMASK;

    // The command service sees the record as the manager filled it, flag bits included.
    static void PrepareRecord(KeyDispatchInfo& /*info*/) noexcept {}

    static UINT DispatchModifier(const KeyDispatchInfo& info) noexcept
    {
        return JogModifierIndex(static_cast<DWORD>(info.wParam));
    }
};

}  // namespace keymap
