// The host around the key maps under test: a settings folder (user and base
// folders for the settings files, tests/support/settings_folder.h), a host
// record as g_pMain, and a command handler that records every fired command.
// Everything is reset afterwards.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/host_record.h"
#include "host/session.h"
#include "host/settings_store.h"
#include "keymap/wide_text.h"
#include "platform/win32.h"
#include "refhost/reference_host.h"
#include "settings/settings_reader.h"
#include "tests/keymap/key_presses.h"
#include "tests/support/file_bytes.h"
#include "tests/support/settings_folder.h"

namespace kmtest {

struct FiredCommand {
    keymap::WideString module;
    UINT cmd;
    LONG toggle;
    int reserved;
    MSG message;  // a copy of the record the service received
};

class KeyMapFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        KeyPresses::ReleaseModifierKeys();
        MapperCacheUserProfile(0);
        m_folder.CreateFolders();
        const WideString base = m_folder.WideBasePath();
        m_record.cbSize = sizeof m_record;
        m_record.dwVersion = KQMAIN_VERSION;
        std::copy(base.begin(), base.end(), m_record.szBasePath);
        g_pMain = &m_record;
        RefHost_SetCommandHandler(&KeyMapFixture::RecordCommand, this);
    }

    void TearDown() override
    {
        RefHost_Reset();
        MapperCacheUserProfile(0);
        g_pMain = nullptr;
        KeyPresses::ReleaseModifierKeys();
    }

    // Forgets checked states and recorded commands, keeping the handler.
    void ResetCommands()
    {
        RefHost_Reset();
        RefHost_SetCommandHandler(&KeyMapFixture::RecordCommand, this);
        m_fired.clear();
    }

    std::filesystem::path UserFolder() const { return m_folder.UserFolder(); }
    std::filesystem::path BaseFolder() const { return m_folder.BaseFolder(); }
    std::filesystem::path UserFile() const { return m_folder.UserFile(); }
    std::filesystem::path FactoryFile() const { return m_folder.FactoryFile(); }

    // A settings file written by hand: the bytes as they stand, CR LF included.
    static void WriteFile(const std::filesystem::path& file, std::string_view bytes) { WriteFileBytes(file, bytes); }
    static std::string ReadFile(const std::filesystem::path& file) { return ReadFileBytes(file); }

    std::vector<FiredCommand> m_fired;

private:
    static int RecordCommand(void* context, const WCHAR* module, UINT cmd, LONG toggle, int reserved, MSG* message)
    {
        auto* self = static_cast<KeyMapFixture*>(context);
        self->m_fired.push_back({module ? keymap::WideString(module) : keymap::WideString(), cmd, toggle, reserved,
                                 message ? *message : MSG{}});
        return 1;
    }

    SettingsFolder m_folder;  // both paths point into it from construction to destruction
    tagKQMain m_record{};
};

// Narrow test text from ASCII wide text.
inline std::string Narrow(keymap::WideView text)
{
    std::string narrow;
    for (const WCHAR ch : text) {
        narrow.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
    }
    return narrow;
}

// A wide text from ASCII test data.
inline keymap::WideString W(std::string_view text)
{
    return keymap::WideString(text.begin(), text.end());
}

// The key message record as a manager builds it.
inline MSG KeyRecord(WPARAM key, LPARAM keyData = 1)
{
    MSG record{};
    record.message = 0x0100;  // WM_KEYDOWN
    record.wParam = key;
    record.lParam = keyData;
    return record;
}

}  // namespace kmtest
