// The host around a manager under test, for either manager: the key maps'
// host (settings folder, host record, recorded commands) plus recorded trace
// lines and the enumeration as plain records. Every test ends with
// UnregisterAll, so that no key map outlives it.
//
// ManagerFixtureOf<UnderTest> is the typed fixture: the tests of what both
// managers share run once with KeyboardManagerUnderTest and once with
// JogManagerUnderTest (BothManagers).
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "jog/jog_key_map_manager.h"
#include "keyboard/key_map_manager.h"
#include "keymap/command_values.h"
#include "keymap/input_families.h"
#include "keymap/wide_text.h"
#include "manager/base_key_map_manager.h"
#include "manager/key_map_list.h"
#include "platform/win32.h"
#include "refhost/reference_host.h"
#include "tests/keymap/key_map_fixture.h"

namespace kmtest {

// A manager as a host derives it: it records the bottom layer, which nothing
// in the library does, and shows the state members to the tests.
template <class Exported>
class TestManagerOf : public Exported {
public:
    using Exported::Exported;

    manager::KeyMapPosition AddAndRecordBottomLayer()
    {
        this->m_posBottomLayer = CallAddBottomLayer();
        return this->m_posBottomLayer;
    }
    manager::KeyMapPosition CallAddTopLayer() { return this->AddTopLayer(); }
    manager::KeyMapPosition CallAddBottomLayer() { return this->AddBottomLayer(); }
    void RecordBottomLayer(manager::KeyMapPosition position) { this->m_posBottomLayer = position; }
    int CallIsModuleStillRegistered(const WCHAR* name) { return this->IsModuleStillRegistered(name); }

    BOOL LayersAdded() const { return this->m_bLayersAdded; }
    manager::KeyMapPosition InsertAfter() const { return this->m_posInsertAfter; }
    manager::KeyMapPosition TopLayer() const { return this->m_posTopLayer; }
    manager::KeyMapPosition BottomLayer() const { return this->m_posBottomLayer; }
    tagKQMain* MainRecord() const { return this->m_pMain; }
};

using TestManager = TestManagerOf<CKeyMapManager>;
using TestJogManager = TestManagerOf<CJogKeyMapManager>;

// What a typed test needs to know of each manager: its exported class, the
// class the tests derive from it, the prefix of its key maps' sections and the
// message that its keys arrive in.
struct KeyboardManagerUnderTest {
    using Exported = CKeyMapManager;
    using Manager = TestManager;
    static constexpr const char* kSectionPrefix = "KEYBOARD_";
    static constexpr UINT kKeyMessage = 0x0100;  // WM_KEYDOWN
};

struct JogManagerUnderTest {
    using Exported = CJogKeyMapManager;
    using Manager = TestJogManager;
    static constexpr const char* kSectionPrefix = "JOG_";
    static constexpr UINT kKeyMessage = WM_JOGKEY;
};

using BothManagers = ::testing::Types<KeyboardManagerUnderTest, JogManagerUnderTest>;

// Names the typed tests' runs "Keyboard" and "Jog".
struct ManagerName {
    template <class UnderTest>
    static std::string GetName(int)
    {
        return std::is_same_v<UnderTest, KeyboardManagerUnderTest> ? "Keyboard" : "Jog";
    }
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

template <class UnderTest>
class ManagerFixtureOf : public KeyMapFixture {
protected:
    using TestedManager = typename UnderTest::Manager;
    static constexpr UINT kKeyMessage = UnderTest::kKeyMessage;

    void SetUp() override
    {
        KeyMapFixture::SetUp();
        InstallTraceSink();
        m_manager = std::make_unique<TestedManager>(g_pMain);
    }

    void TearDown() override
    {
        m_manager->UnregisterAll();
        KeyMapFixture::TearDown();
    }

    TestedManager& Manager() { return *m_manager; }
    // The manager as the host holds it: every operation through the virtual table.
    CBaseKeyMapManager& Host() { return *m_manager; }

    // Settings text for this manager's key maps: every section name in text
    // ("[FACTORY_Editor]") gets the manager's prefix ("[KEYBOARD_FACTORY_Editor]").
    static std::string Sections(std::string_view text)
    {
        std::string prefixed;
        for (const char ch : text) {
            prefixed.push_back(ch);
            if (ch == '[') {
                prefixed += UnderTest::kSectionPrefix;
            }
        }
        return prefixed;
    }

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
        TestedManager::EnumMappingList(&Collect, user);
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

    void InstallTraceSink() { RefHost_SetTraceSink(&ManagerFixtureOf::RecordTrace, this); }

    static void RecordTrace(void* context, UINT channel, UINT level, const WCHAR* line)
    {
        static_cast<ManagerFixtureOf*>(context)->m_trace.push_back({channel, level, Narrow(line)});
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
    std::unique_ptr<TestedManager> m_manager;
};

// The keyboard manager's own tests.
using KeyboardManagerFixture = ManagerFixtureOf<KeyboardManagerUnderTest>;

}  // namespace kmtest
