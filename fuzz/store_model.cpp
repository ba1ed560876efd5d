/*
 * Holds the expected state that the harness compares with the manager: fixed factory tables, the
 * tables recorded as saved, and the key maps now registered. Load lays saved tables over factory
 * ones. The factory data exists twice, as tables and as file text, and both must say the same.
 */
#include "fuzz/store_model.h"

#include <algorithm>

namespace kmfuzz {

const std::map<WidePath, ModelTables>& StoreModel::Factory()
{
    static const std::map<WidePath, ModelTables> factory = [] {
        std::map<WidePath, ModelTables> tables;
        ModelTables& editor = tables[TEXT("Editor")];
        // The index is the modifier's: 0 goes with the NONE lines of the file text, 1 with SHIFT
        // and 2 with CTRL.
        editor[0] = {{0x1B, {5, {}}}, {0x41, {0x101, {}}}};
        editor[2] = {{0x70, {0x201, {}}}};
        ModelTables& topLayer = tables[TEXT("TopLayer")];
        topLayer[0] = {{0x70, {0x902, TEXT("Help")}}};
        topLayer[1] = {{0x41, {0x103, TEXT("Editor")}}};
        return tables;
    }();
    return factory;
}

const std::string& StoreModel::FactoryFileText()
{
    static const std::string text =
        "; factory assignments\r\n"
        "[KEYBOARD_FACTORY_Editor]\r\n"
        "NONE_DW=2\r\n"
        "NONE_SZ=0000001B:00000005;00000041:00000101;\r\n"
        "CTRL_DW=1\r\n"
        "CTRL_SZ=00000070:00000201;\r\n"
        "\r\n"
        "[KEYBOARD_FACTORY_TopLayer]\r\n"
        "NONE_DW=1\r\n"
        "NONE_SZ=Help 00000070:00000902;\r\n"
        "SHIFT_DW=1\r\n"
        "SHIFT_SZ=Editor 00000041:00000103;\r\n";
    return text;
}

ModelTables StoreModel::FactoryTables(const WidePath& name) const
{
    const auto found = Factory().find(name);
    return found != Factory().end() ? found->second : ModelTables{};
}

ModelTables StoreModel::Load(const WidePath& name) const
{
    ModelTables tables = FactoryTables(name);
    const auto saved = m_saved.find(name);
    if (saved == m_saved.end()) {
        return tables;
    }
    for (UINT modifier = 0; modifier < keymap::kModifierCount; ++modifier) {
        const std::optional<ModelTable>& table = saved->second[modifier];
        // An empty saved table does not hide the factory one: saving "Editor" with no entries
        // under modifier 0 still loads keys 0x1B and 0x41.
        if (table && !table->empty()) {
            tables[modifier] = *table;
        }
    }
    return tables;
}

ModelKeyMap* StoreModel::Find(const WidePath& name)
{
    const auto found = std::find_if(m_keyMaps.begin(), m_keyMaps.end(),
                                    [&](const ModelKeyMap& keyMap) { return keyMap.name == name; });
    // The pointer holds until a key map is added or removed.
    return found != m_keyMaps.end() ? &*found : nullptr;
}

void StoreModel::CreateTopLayer()
{
    m_topLayerCreated = true;
    m_keyMaps.push_back({TEXT("TopLayer"), true, Load(TEXT("TopLayer"))});
}

}  // namespace kmfuzz
