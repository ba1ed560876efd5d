/*
 * Holds the base class's out-of-line destructor and the naming of modifier indices.
 */
#include "keymap/base_key_map.h"

#include <algorithm>

#include "keymap/modifier_combination.h"

CBaseKeyMap::~CBaseKeyMap() = default;

void CBaseKeyMap::GetModifierName(UINT nModifier, WCHAR* pszBuffer) const
{
    const keymap::WideView name = stored_format::ModifierName(nModifier);
    // An index without a name leaves the buffer untouched, without even a terminator.
    if (pszBuffer == nullptr || name.empty()) {
        return;
    }
    *std::copy(name.begin(), name.end(), pszBuffer) = WCHAR(0);
}
