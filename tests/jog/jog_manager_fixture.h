// The host around a jog manager beside a keyboard manager, for the rules that
// tell the two apart: everything the keyboard manager's tests have (settings
// folder, host record, recorded commands and trace lines) plus a jog manager.
// Every test ends with UnregisterAll on both, so that no key map outlives it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "jog/jog_key_map_manager.h"
#include "keymap/input_families.h"
#include "platform/win32.h"
#include "tests/manager/manager_fixture.h"

namespace kmtest {

class JogManagerFixture : public KeyboardManagerFixture {
protected:
    void SetUp() override
    {
        KeyboardManagerFixture::SetUp();
        m_jog = std::make_unique<TestJogManager>(g_pMain);
    }

    void TearDown() override
    {
        m_jog->UnregisterAll();
        KeyboardManagerFixture::TearDown();
    }

    TestJogManager& JogManager() { return *m_jog; }
    // The jog manager as the host holds it: every operation through the virtual table.
    CBaseKeyMapManager& Jog() { return *m_jog; }

    int RegisterJog(const char* name, UINT id = 0, DWORD flags = 0)
    {
        const keymap::WideString wide = W(name);
        return Jog().RegisterModule(id, nullptr, wide.c_str(), wide.c_str(), flags);
    }

    // The jog key maps' names in the order that the jog enumeration reports them.
    static std::vector<std::string> JogListedNames()
    {
        std::vector<std::string> names;
        CJogKeyMapManager::EnumMappingList(&CollectName, 0);
        names.swap(s_names);
        return names;
    }

private:
    static int CollectName(tagKBMapInfo* info, DWORD)
    {
        s_names.push_back(Narrow(info->szName));
        return 0;
    }

    inline static std::vector<std::string> s_names;
    std::unique_ptr<TestJogManager> m_jog;
};

}  // namespace kmtest
