#include "bench/load_check.h"

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "bench/mapper_session.h"
#include "keyboard/key_map_manager.h"

namespace kmbench {

namespace {

std::string Narrow(const WCHAR* text)
{
    std::string narrow;
    for (; *text; ++text) {
        narrow.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    }
    return narrow;
}

void Fail(CheckResult& result, const std::string& map, unsigned modifier, std::uint32_t key, const char* what,
          unsigned got, unsigned want)
{
    if (!result.ok) {
        return;
    }
    char line[256];
    std::snprintf(line, sizeof line, "%s, modifier %u, key 0x%02X: %s (got 0x%X, expected 0x%X)", map.c_str(),
                  modifier, static_cast<unsigned>(key), what, got, want);
    result.ok = false;
    result.problem = line;
}

void CheckKeyMap(CKeyMapManager& keys, const ExpectedKeyMap& map, CheckResult& result)
{
    const WideString name = Widen(map.name);
    for (unsigned modifier = 0; modifier < 8; ++modifier) {
        for (const std::uint32_t key : KeyPool()) {
            const Assignment* want = map.Find(modifier, key);
            WCHAR owner[100] = {};
            const UINT got = keys.GetCmdFromVKeyCode(name.c_str(), modifier, key, owner, 100);
            ++result.probes;
            if (got != (want ? want->cmd : 0u)) {
                Fail(result, map.name, modifier, key, "wrong command", got, want ? want->cmd : 0u);
            } else if (want && !want->owner.empty() && Narrow(owner) != want->owner) {
                Fail(result, map.name, modifier, key, ("wrong owner " + Narrow(owner)).c_str(), got, want->cmd);
            }
        }
    }
}

}  // namespace

CheckResult CheckLoaded(CKeyMapManager& keys, const GeneratedSettings& expected)
{
    CheckResult result;
    const std::size_t count = expected.modules.size();
    std::set<std::size_t> sample;
    if (count > 0) {
        sample = {0, count / 2, count - 1};
        const std::size_t step = std::max<std::size_t>(1, count / 10);
        for (std::size_t i = step / 2; i < count; i += step) {
            sample.insert(i);
        }
    }
    for (const std::size_t index : sample) {
        CheckKeyMap(keys, expected.modules[index], result);
    }
    CheckKeyMap(keys, expected.topLayer, result);
    return result;
}

}  // namespace kmbench
