// The host around a keyboard manager under test: the key maps' host (settings
// folders, host record, recorded commands) plus recorded trace lines and the
// enumeration as plain records. Every test ends with UnregisterAll, so that
// no key map outlives it.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "host/class_library.h"
#include "keyboard/key_map_info.h"
#include "keyboard/key_map_manager.h"
#include "keymap/library_module.h"
#include "keymap/wide_text.h"
#include "platform/win32.h"
#include "refhost/reference_host.h"
#include "tests/keymap/key_map_fixture.h"

namespace kmtest {

// A manager as a host derives it: it records the bottom layer, which nothing
// in the library does, and shows the state members to the tests.
class TestManager : public CKeyMapManager {
public:
    using CKeyMapManager::CKeyMapManager;

    KeyMapPosition AddAndRecordBottomLayer()
    {
        m_posBottomLayer = CallAddBottomLayer();
        return m_posBottomLayer;
    }
    KeyMapPosition CallAddTopLayer() { return AddTopLayer(); }
    KeyMapPosition CallAddBottomLayer() { return AddBottomLayer(); }
    void RecordBottomLayer(KeyMapPosition position) { m_posBottomLayer = position; }
    int CallIsModuleStillRegistered(const WCHAR* name) { return IsModuleStillRegistered(name); }

    BOOL LayersAdded() const { return m_bLayersAdded; }
    KeyMapPosition InsertAfter() const { return m_posInsertAfter; }
    KeyMapPosition TopLayer() const { return m_posTopLayer; }
    KeyMapPosition BottomLayer() const { return m_posBottomLayer; }
    tagKQMain* MainRecord() const { return m_pMain; }
};

struct TraceLine {
    UINT channel;
    UINT level;
    std::string text;
};

// One enumeration record, its texts read up to their terminator.
struct MapRecord {
    DWORD flags;
    UINT id;
    HINSTANCE instance;
    keymap::WideString title;
    keymap::WideString name;
};

class ManagerFixture : public KeyMapFixture {
protected:
    void SetUp() override
    {
        KeyMapFixture::SetUp();
        InstallTraceSink();
        m_manager = std::make_unique<TestManager>(g_pMain);
    }

    void TearDown() override
    {
        m_manager->UnregisterAll();
        KeyMapFixture::TearDown();
    }

    TestManager& Manager() { return *m_manager; }
    // The manager as the host holds it: every operation through the virtual table.
    CBaseKeyMapManager& Host() { return *m_manager; }

    // What the manager's lookup gives for a key, without a name buffer.
    UINT Command(const WCHAR* keyMap, UINT modifier, UINT key)
    {
        return Host().GetCmdFromVKeyCode(keyMap, modifier, key, nullptr, 0);
    }

    // Forgets recorded commands, checked states, focus and trace lines.
    void ResetHost()
    {
        ResetCommands();
        InstallTraceSink();
        m_trace.clear();
    }

    int Register(const char* name, UINT id = 0, DWORD flags = 0)
    {
        const keymap::WideString wide = W(name);
        return Host().RegisterModule(id, nullptr, wide.c_str(), wide.c_str(), flags);
    }

    // The managers' own lines (channel 10, level 2), as written.
    std::vector<std::string> ManagerTrace() const
    {
        std::vector<std::string> lines;
        for (const TraceLine& line : m_trace) {
            if (line.channel == 10 && line.level == 2) {
                lines.push_back(line.text);
            }
        }
        return lines;
    }

    static std::vector<MapRecord> Enumerate(DWORD user = 0x5EED)
    {
        Collection collection{user, {}};
        s_collection = &collection;
        CKeyMapManager::EnumMappingList(&Collect, user);
        s_collection = nullptr;
        return collection.records;
    }

    static std::vector<std::string> ListedNames()
    {
        std::vector<std::string> names;
        for (const MapRecord& record : Enumerate()) {
            names.push_back(Narrow(record.name));
        }
        return names;
    }

    std::vector<TraceLine> m_trace;

private:
    struct Collection {
        DWORD expectedUser;
        std::vector<MapRecord> records;
    };

    void InstallTraceSink() { RefHost_SetTraceSink(&ManagerFixture::RecordTrace, this); }

    static void RecordTrace(void* context, UINT channel, UINT level, const WCHAR* line)
    {
        static_cast<ManagerFixture*>(context)->m_trace.push_back({channel, level, Narrow(line)});
    }

    static int Collect(tagKBMapInfo* info, DWORD user)
    {
        EXPECT_EQ(s_collection->expectedUser, user);
        s_collection->records.push_back({info->dwFlags, info->nID, info->hInstance,
                                         keymap::WideString(info->szTitle, Terminated(info->szTitle)),
                                         keymap::WideString(info->szName, Terminated(info->szName))});
        return 0;
    }

    // The length up to the terminator, which the field must hold.
    static std::size_t Terminated(const WCHAR (&field)[KM_MODULE_NAME_CAPACITY])
    {
        const keymap::WideView text(field, KM_MODULE_NAME_CAPACITY);
        const std::size_t end = text.find(WCHAR(0));
        EXPECT_NE(end, keymap::WideView::npos) << "an unterminated text field";
        return end == keymap::WideView::npos ? 0 : end;
    }

    inline static Collection* s_collection = nullptr;
    std::unique_ptr<TestManager> m_manager;
};

}  // namespace kmtest
