// A settings folder for the reader's tests: a current user with
// Settings/Settings.ini, an installation base with All users/Settings/Settings.ini,
// a host record as g_pMain, and reads through XReadSetting and straight from
// the store for comparison. Every test starts and ends with the cache off.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_record.h"
#include "host/settings_store.h"
#include "platform/win32.h"
#include "refhost/reference_host.h"
#include "settings/settings_reader.h"
#include "tests/support/settings_folder.h"
#include "tests/support/trace_capture.h"

namespace kmtest {

// The store flags that the key maps pass.
constexpr DWORD kKeyMapStoreFlags = 0xFC00;

constexpr DWORD kUser = SETTINGS_SCOPE_CURRENT_USER;
constexpr DWORD kAllUsers = SETTINGS_SCOPE_ALL_USERS;
constexpr DWORD kNumber = SETTINGS_KIND_NUMBER;
constexpr DWORD kText = SETTINGS_KIND_TEXT;

// What one read delivered: its result and the buffer's content (a number,
// or a text up to its terminator). A failed read delivers nothing, whatever
// its buffer holds afterwards.
struct ReadOutcome {
    LONG result = 0;
    DWORD number = 0;
    WideString text;

    bool operator==(const ReadOutcome&) const = default;
};

// Readable form of a wide test text for failure messages.
inline std::string Printable(const WideString& text)
{
    std::string printable;
    for (const WCHAR ch : text) {
        if (ch >= 0x20 && ch < 0x7F) {
            printable.push_back(static_cast<char>(ch));
        } else {
            static constexpr char kHex[] = "0123456789ABCDEF";
            printable += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) {
                printable.push_back(kHex[(ch >> shift) & 0xF]);
            }
        }
    }
    return printable;
}

inline void PrintTo(const ReadOutcome& outcome, std::ostream* out)
{
    *out << "{result " << outcome.result << ", number 0x" << std::hex << outcome.number << std::dec
         << ", text \"" << Printable(outcome.text) << "\"}";
}

// The outcome with the result as delivered (1) or not (0): the store reports
// success as any non-zero result.
inline ReadOutcome AsDelivered(ReadOutcome outcome)
{
    outcome.result = outcome.result != 0 ? 1 : 0;
    return outcome;
}

inline ReadOutcome NumberOutcome(LONG result, DWORD number) { return {result, number, {}}; }
inline ReadOutcome TextOutcome(LONG result, std::string text) { return {result, 0, Widen(text)}; }

// One read: scope, section, value name and kind (names as UTF-8 text).
struct ReadRequest {
    DWORD scope;
    std::string section;
    std::string name;
    DWORD kind;
};

class ProfileFixture : public ::testing::Test {
protected:
    static constexpr DWORD kTextCapacity = 64;  // characters of a text read's buffer
    static constexpr DWORD kUntouchedTick = 0xFFFFFFFFu;

    void SetUp() override
    {
        MapperCacheUserProfile(0);
        m_folder.CreateFolders();
        const WideString base = m_folder.WideBasePath();
        m_record.cbSize = sizeof m_record;
        m_record.dwVersion = KQMAIN_VERSION;
        m_record.dwSettingsTick = kUntouchedTick;
        std::copy(base.begin(), base.end(), m_record.szBasePath);
        g_pMain = &m_record;
    }

    void TearDown() override
    {
        MapperCacheUserProfile(0);
        g_pMain = nullptr;
        RefHost_SetTraceSink(nullptr, nullptr);
    }

    std::filesystem::path FileOf(DWORD scope) const { return m_folder.FileOf(scope); }

    // Writes the bytes as they are (code page 1252, line ends included).
    void WriteFile(DWORD scope, std::string_view bytes) const { m_folder.Write(scope, bytes); }

    static ReadOutcome Read(const ReadRequest& request, DWORD textCapacity = kTextCapacity)
    {
        return ReadWith(request, textCapacity, [](auto&&... arguments) {
            return XReadSetting(arguments...);
        });
    }

    // The same read asked of the store itself.
    static ReadOutcome ReadFromStore(const ReadRequest& request, DWORD textCapacity = kTextCapacity)
    {
        return ReadWith(request, textCapacity, [](auto&&... arguments) {
            return CSiteManager::ReadSetting(arguments..., nullptr, 0);
        });
    }

    // Loads the scope's file into the cache by a read of a section no file holds.
    static void PrimeCache(DWORD scope)
    {
        MapperCacheUserProfile(1);
        Read({scope, "NoSuchSection", "Nothing", SETTINGS_KIND_NUMBER});
    }

    tagKQMain m_record{};

private:
    template <typename Reader>
    static ReadOutcome ReadWith(const ReadRequest& request, DWORD textCapacity, Reader reader)
    {
        const WideString section = Widen(request.section);
        const WideString name = Widen(request.name);
        std::vector<WCHAR> buffer(std::max<DWORD>(textCapacity, 2), WCHAR(0));
        ReadOutcome outcome;
        outcome.result = reader(request.scope, kKeyMapStoreFlags, nullptr, section.c_str(), name.c_str(),
                                request.kind, buffer.data(), textCapacity * DWORD{sizeof(WCHAR)});
        if (outcome.result == 0) {
            return outcome;
        }
        if (request.kind == SETTINGS_KIND_NUMBER) {
            std::memcpy(&outcome.number, buffer.data(), sizeof outcome.number);
        } else {
            const auto terminator = std::find(buffer.begin(), buffer.end(), WCHAR(0));
            outcome.text.assign(buffer.begin(), terminator);
        }
        return outcome;
    }

    SettingsFolder m_folder;
};

}  // namespace kmtest
