#include "settings/value_delivery.h"

#include <algorithm>
#include <cstring>

#include "settings/hex_number_reader.h"
#include "settings/settings_code_page.h"

namespace kmsettings {

LONG DeliverText(std::string_view value, void* buffer, DWORD bufferSize)
{
    const DWORD capacity = bufferSize / DWORD{sizeof(WCHAR)};
    if (buffer == nullptr || capacity == 0) {
        return 0;
    }
    auto* const text = static_cast<WCHAR*>(buffer);
    const std::size_t count = std::min<std::size_t>(value.size(), capacity - 1);
    if (count > 0) {
        // capacity - 1 is below 2^31, so count fits an int.
        const int length = static_cast<int>(count);
        if (MultiByteToWideChar(kSettingsCodePage, 0, value.data(), length, text, length) != length) {
            text[0] = 0;
            return 0;
        }
    }
    text[count] = 0;
    return 1;
}

LONG DeliverNumber(std::string_view value, void* buffer, DWORD bufferSize)
{
    if (buffer == nullptr || bufferSize < sizeof(DWORD)) {
        return 0;
    }
    const DWORD number = ReadHexNumber(value);
    // memcpy: the store's callers may hand any byte buffer of that size.
    std::memcpy(buffer, &number, sizeof number);
    return 1;
}

}  // namespace kmsettings
