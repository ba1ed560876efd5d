#include "bench/windows/profile_api_load.h"

#include <cwchar>

#include "bench/mapper_session.h"
#include "platform/win32.h"
#include "tools/common/utf8_text.h"

namespace kmbench {

namespace {

// The index is a position and not a bit mask: 3 is ALT alone and 4 is SHIFT with CTRL.
const WCHAR* const kModifierNames[8] = {L"NONE",      L"SHIFT",     L"CTRL",    L"ALT",
                                        L"SHIFTCTRL", L"SHIFTALT",  L"CTRLALT", L"SHIFTCTRLALT"};

// modifier must be below 8, as nothing checks it here; 4 with _DW gives SHIFTCTRL_DW.
WideString ValueName(unsigned modifier, const WCHAR* kind) { return WideString(kModifierNames[modifier]) + kind; }

// The number of entries decoded from a list, at most count.
std::size_t DecodeList(const WCHAR* list, unsigned long count)
{
    std::size_t decoded = 0;
    const WCHAR* at = list;
    for (unsigned long i = 0; i < count && *at; ++i) {
        const WCHAR* stop = at + std::wcscspn(at, L" :");
        // In "Abc 00000020:00000101;" the scan stops at the space and the key starts after it.
        // Without an owner it stops at the colon and at stays put.
        if (*stop == L' ') {
            at = stop + 1;  // past a global layer's owner
        }
        WCHAR* end = nullptr;
        static_cast<void>(std::wcstoul(at, &end, 16));
        // A malformed entry ends the decoding, but the entries before it still count.
        if (*end != L':') {
            break;
        }
        static_cast<void>(std::wcstoul(end + 1, &end, 16));
        ++decoded;
        at = *end == L';' ? end + 1 : end;
    }
    return decoded;
}

// The table's entries; -1 when the section's count is missing or 0.
long LoadTable(const WideString& file, const WideString& section, unsigned modifier, bool layer)
{
    WCHAR countText[32] = {};
    GetPrivateProfileStringW(section.c_str(), ValueName(modifier, L"_DW").c_str(), L"0", countText, 32, file.c_str());
    const unsigned long count = std::wcstoul(countText, nullptr, 16);  // counts are stored in hexadecimal
    if (count == 0) {
        return -1;
    }
    // Sized from the count, as the key mapper sizes its buffer.
    WideString list(count * (layer ? 100 : 19) + 1, L'\0');
    GetPrivateProfileStringW(section.c_str(), ValueName(modifier, L"_SZ").c_str(), L"", list.data(),
                             static_cast<DWORD>(list.size()), file.c_str());
    return static_cast<long>(DecodeList(list.c_str(), count));
}

}  // namespace

std::size_t LoadWithProfileApi(const BenchFolder& folder, const std::vector<std::string>& keyMaps)
{
    const WideString user = kmtools::ToWide(folder.UserFile());
    const WideString factory = kmtools::ToWide(folder.FactoryFile());
    std::size_t assignments = 0;
    for (const std::string& name : keyMaps) {
        const bool layer = name == "TopLayer";
        const WideString userSection = Widen("KEYBOARD_" + name);
        const WideString factorySection = Widen("KEYBOARD_FACTORY_" + name);
        for (unsigned modifier = 0; modifier < 8; ++modifier) {
            long loaded = LoadTable(user, userSection, modifier, layer);
            // A count above 0 whose list decodes to nothing gives 0, not -1, so the factory table
            // is not consulted.
            if (loaded < 0) {
                loaded = LoadTable(factory, factorySection, modifier, layer);
            }
            // A -1 from both files must add 0; cast to size_t it would wrap to a huge number.
            assignments += loaded > 0 ? static_cast<std::size_t>(loaded) : 0;
        }
    }
    return assignments;
}

bool SaveWithProfileApi(const BenchFolder& folder, const ExpectedKeyMap& map)
{
    const WideString user = kmtools::ToWide(folder.UserFile());
    const WideString section = Widen("KEYBOARD_" + map.name);
    bool written = true;
    for (unsigned modifier = 0; modifier < 8; ++modifier) {
        WCHAR text[32];
        std::swprintf(text, 32, L"%zX", map.tables[modifier].size());  // hexadecimal, as the store keeps counts
        written = WritePrivateProfileStringW(section.c_str(), ValueName(modifier, L"_DW").c_str(), text,
                                             user.c_str()) != FALSE && written;
        WideString list;
        for (const Assignment& entry : map.tables[modifier]) {
            std::swprintf(text, 32, L"%08X:%08X;", static_cast<unsigned>(entry.key), static_cast<unsigned>(entry.cmd));
            list += text;
        }
        written = WritePrivateProfileStringW(section.c_str(), ValueName(modifier, L"_SZ").c_str(),
                                             list.empty() ? nullptr : list.c_str(), user.c_str()) != FALSE &&
                  written;
    }
    return written;
}

}  // namespace kmbench
