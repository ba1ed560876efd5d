// The one source that speaks JSON: Debian's JSON library is large to compile.
#include "tools/keymap/reports.h"

#include <cstdarg>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "tools/keymap/commands.h"

namespace keymap_tool {

namespace {

OutputCopy* g_outputCopy = nullptr;

void PrintJson(const nlohmann::json& document) { PrintOut("%s\n", document.dump(2).c_str()); }

std::string CountsText(const std::vector<std::pair<std::string, int>>& counts)
{
    std::string text;
    for (const auto& [combination, count] : counts) {
        text += (text.empty() ? "" : ", ") + combination + " " + std::to_string(count);
    }
    return text.empty() ? "no assignments" : text;
}

}  // namespace

void PrintOut(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::va_list again;
    va_copy(again, arguments);
    const int length = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0u, '\0');
    if (length > 0) {
        std::vsnprintf(text.data(), text.size() + 1, format, again);
    }
    va_end(again);
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (g_outputCopy != nullptr) {
        g_outputCopy->m_text += text;
    }
}

OutputCopy::OutputCopy() { g_outputCopy = this; }

OutputCopy::~OutputCopy() { g_outputCopy = nullptr; }

void PrintReport(const std::vector<ListedKeyMap>& keyMaps, bool json)
{
    if (!json) {
        for (const ListedKeyMap& keyMap : keyMaps) {
            PrintOut("%-12s title \"%s\", flags 0x%05X, id %u: %s\n", keyMap.name.c_str(), keyMap.title.c_str(),
                     static_cast<unsigned>(keyMap.flags), keyMap.id, CountsText(keyMap.counts).c_str());
        }
        return;
    }
    nlohmann::json listed = nlohmann::json::array();
    for (const ListedKeyMap& keyMap : keyMaps) {
        nlohmann::json counts = nlohmann::json::object();
        for (const auto& [combination, count] : keyMap.counts) {
            counts[combination] = count;
        }
        listed.push_back({{"name", keyMap.name}, {"title", keyMap.title}, {"flags", keyMap.flags},
                          {"id", keyMap.id}, {"counts", counts}});
    }
    PrintJson(listed);
}

void PrintReport(const std::vector<ShownAssignment>& assignments, bool json)
{
    if (!json) {
        for (const ShownAssignment& a : assignments) {
            const std::string owner = a.owner ? "  owner " + *a.owner : "";
            PrintOut("%-18s %s%s  %s\n", a.key.c_str(), Hex4(a.cmd).c_str(), owner.c_str(),
                     a.factory ? "factory" : "user");
        }
        return;
    }
    nlohmann::json shown = nlohmann::json::array();
    for (const ShownAssignment& a : assignments) {
        nlohmann::json entry = {{"key", a.key}, {"command", a.cmd}, {"origin", a.factory ? "factory" : "user"}};
        if (a.owner) {
            entry["owner"] = *a.owner;
        }
        shown.push_back(entry);
    }
    PrintJson(shown);
}

void PrintReport(const PressReport& press, bool json)
{
    if (!json) {
        if (press.fired.empty()) {
            PrintOut("%s fired nothing\n", press.key.c_str());
        }
        for (const FiredCommand& command : press.fired) {
            PrintOut("%s fired %s command %s (via %s), toggle %d\n", press.key.c_str(), command.module.c_str(),
                     Hex4(command.cmd).c_str(), press.via.c_str(), static_cast<int>(command.toggle));
        }
        return;
    }
    nlohmann::json fired = nlohmann::json::array();
    for (const FiredCommand& command : press.fired) {
        fired.push_back({{"module", command.module}, {"command", command.cmd}, {"via", press.via},
                         {"toggle", command.toggle}});
    }
    PrintJson({{"key", press.key}, {"fired", fired}});
}

void PrintReport(const std::vector<Conflict>& conflicts, bool json)
{
    if (!json) {
        for (const Conflict& c : conflicts) {
            PrintOut("%s %s %s: %s\n", c.family.c_str(), c.module.c_str(), c.key.c_str(), c.problem.c_str());
        }
        if (conflicts.empty()) {
            PrintOut("no conflicts\n");
        }
        return;
    }
    nlohmann::json reported = nlohmann::json::array();
    for (const Conflict& c : conflicts) {
        reported.push_back({{"family", c.family}, {"module", c.module}, {"key", c.key}, {"problem", c.problem}});
    }
    PrintJson(reported);
}

std::string ToJson(const std::vector<Finding>& findings)
{
    nlohmann::json reported = nlohmann::json::array();
    for (const Finding& f : findings) {
        reported.push_back({{"file", f.file}, {"section", f.section}, {"line", f.line}, {"problem", f.problem}});
    }
    return reported.dump(2) + "\n";
}

}  // namespace keymap_tool
