// What the keyboard manager's key maps should hold in memory, and what the
// user's settings file should hold for each of them, as the store harness
// drives them. Tables are compared as contents (key to command and owner);
// their iteration order belongs to the differential harness.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/memory_files.h"
#include "keymap/modifier_combination.h"
#include "platform/win32.h"

namespace kmfuzz {

struct ModelAssignment {
    DWORD cmd = 0;
    WidePath owner;  // empty for module key maps

    bool operator==(const ModelAssignment&) const = default;
};

using ModelTable = std::map<DWORD, ModelAssignment>;
using ModelTables = std::array<ModelTable, keymap::kModifierCount>;
// Per modifier index: the table whose count the user's file holds, or
// nothing while it holds no count.
using SavedTables = std::array<std::optional<ModelTable>, keymap::kModifierCount>;

struct ModelKeyMap {
    WidePath name;
    bool global = false;
    ModelTables tables;
};

class StoreModel {
public:
    // The factory assignments that the all-users file holds, and that file's text.
    static const std::map<WidePath, ModelTables>& Factory();
    static const std::string& FactoryFileText();

    // What a key map of that name loads: per table the saved one when its
    // count is not 0, else the factory one, else nothing.
    ModelTables Load(const WidePath& name) const;
    ModelTables FactoryTables(const WidePath& name) const;

    std::vector<ModelKeyMap>& KeyMaps() { return m_keyMaps; }
    ModelKeyMap* Find(const WidePath& name);

    SavedTables& SavedFor(const WidePath& name) { return m_saved[name]; }
    const std::map<WidePath, SavedTables>& Saved() const { return m_saved; }

    bool TopLayerCreated() const { return m_topLayerCreated; }
    void CreateTopLayer();

private:
    std::vector<ModelKeyMap> m_keyMaps;
    std::map<WidePath, SavedTables> m_saved;
    bool m_topLayerCreated = false;
};

}  // namespace kmfuzz
