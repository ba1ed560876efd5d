// The results of the reading commands as rows, which each command prints as
// text and, with --json, as JSON for scripts.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32.h"
#include "tools/keymap/mapper_host.h"

namespace keymap_tool {

struct ListedKeyMap {
    std::string name;
    std::string title;
    DWORD flags;
    UINT id;
    std::vector<std::pair<std::string, int>> counts;  // per modifier combination that has assignments
};

struct ShownAssignment {
    std::string key;
    UINT cmd;
    bool factory;                      // else the user's own
    std::optional<std::string> owner;  // a layer's owner module
};

struct PressReport {
    std::string key;
    std::string via;  // where the key was offered
    std::vector<FiredCommand> fired;
};

struct Conflict {
    std::string family;
    std::string module;
    std::string key;
    std::string problem;
};

struct Finding {
    std::string file;     // "factory" or "user"
    std::string section;  // empty before the first section
    int line;
    std::string problem;
};

// Each report as one JSON document, pretty-printed, with a final newline.
std::string ToJson(const std::vector<ListedKeyMap>& keyMaps);
std::string ToJson(const std::vector<ShownAssignment>& assignments);
std::string ToJson(const PressReport& press);
std::string ToJson(const std::vector<Conflict>& conflicts);
std::string ToJson(const std::vector<Finding>& findings);

}  // namespace keymap_tool
