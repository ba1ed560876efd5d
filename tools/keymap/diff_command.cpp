// diff: what the user's assignments change against the factory's, key map by
// key map, as Differences() tells them.
#include <utility>

#include "tools/keymap/commands.h"
#include "tools/keymap/key_origins.h"

namespace keymap_tool {

Outcome DiffCommand(const Options& options, MapperHost& host)
{
    std::vector<std::string> keyMaps;
    if (!options.arguments.empty()) {
        // The name is checked first because Differences has no way to report an unknown one.
        if (auto error = ExpectModule(host, options.family, options.arguments[0])) {
            return error;
        }
        keyMaps.push_back(options.arguments[0]);
    } else {
        for (const KeyMapRecord& record : EnumerateKeyMaps(host, options.family)) {
            keyMaps.push_back(record.name);
        }
    }
    std::vector<Difference> all;
    for (const std::string& keyMap : keyMaps) {
        for (Difference& difference : Differences(host, options.family, keyMap)) {
            all.push_back(std::move(difference));
        }
    }
    PrintReport(all, options.json);
    return std::nullopt;
}

}  // namespace keymap_tool
