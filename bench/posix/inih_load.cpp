#include "bench/posix/inih_load.h"

#include <ini.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>

namespace kmbench {

namespace {

const char* const kModifierNames[8] = {"NONE",      "SHIFT",     "CTRL",    "ALT",
                                       "SHIFTCTRL", "SHIFTALT",  "CTRLALT", "SHIFTCTRLALT"};

// "section=name" to value, as inih's own INIReader keeps them.
using Values = std::map<std::string, std::string>;

struct ParseState {
    std::FILE* file = nullptr;
    Values* values = nullptr;
    std::string* lastValue = nullptr;  // the value that a continued line extends
    std::string cutBlanks;             // the blanks that inih trimmed off a line's first piece
    bool atLineStart = true;
};

char* ReadPiece(char* buffer, int capacity, void* stream)
{
    auto* state = static_cast<ParseState*>(stream);
    if (!std::fgets(buffer, capacity, state->file)) {
        return nullptr;
    }
    const bool continued = !state->atLineStart;
    std::size_t length = std::strlen(buffer);
    state->atLineStart = length > 0 && buffer[length - 1] == '\n';
    if (continued) {
        while (length > 0 && (buffer[length - 1] == '\n' || buffer[length - 1] == '\r')) {
            --length;
        }
        if (state->lastValue) {
            state->lastValue->append(state->cutBlanks).append(buffer, length);
        }
        state->cutBlanks.clear();
        buffer[0] = '\n';
        buffer[1] = 0;
    } else if (!state->atLineStart) {
        // inih ends the value at the piece's end and trims blanks there, which
        // belong inside the whole line's value.
        std::size_t blanks = length;
        while (blanks > 0 && (buffer[blanks - 1] == ' ' || buffer[blanks - 1] == '\t')) {
            --blanks;
        }
        state->cutBlanks.assign(buffer + blanks, length - blanks);
    }
    return buffer;
}

int StoreValue(void* user, const char* section, const char* name, const char* value)
{
    auto* state = static_cast<ParseState*>(user);
    std::string key = section;
    key += '=';
    key += name;
    std::string& stored = (*state->values)[std::move(key)];
    stored = value;
    state->lastValue = &stored;
    return 1;
}

bool ParseFile(const std::filesystem::path& file, Values& values)
{
    ParseState state;
    state.values = &values;
    state.file = std::fopen(file.string().c_str(), "rb");
    if (!state.file) {
        return false;
    }
    const int result = ini_parse_stream(&ReadPiece, &state, &StoreValue, &state);
    std::fclose(state.file);
    return result == 0;
}

const std::string* Lookup(const Values& values, const std::string& section, const char* modifier, const char* kind)
{
    const auto found = values.find(section + '=' + modifier + kind);
    return found == values.end() ? nullptr : &found->second;
}

using Table = std::vector<std::pair<unsigned long, unsigned long>>;

// The entries of a list, up to count, as the key mapper reads them.
void DecodeList(const std::string& list, unsigned long count, Table& table)
{
    const char* at = list.c_str();
    for (unsigned long i = 0; i < count && *at; ++i) {
        const char* stop = at + std::strcspn(at, " :");
        if (*stop == ' ') {
            at = stop + 1;  // past a global layer's owner
        }
        char* end = nullptr;
        const unsigned long key = std::strtoul(at, &end, 16);
        if (*end != ':') {
            break;
        }
        const unsigned long cmd = std::strtoul(end + 1, &end, 16);
        table.emplace_back(key, cmd);
        at = *end == ';' ? end + 1 : end;
    }
}

// False when the section's count is missing or 0, so the factory's table applies.
bool LoadTable(const Values& values, const std::string& section, const char* modifier, Table& table)
{
    const std::string* countText = Lookup(values, section, modifier, "_DW");
    // Counts are stored in hexadecimal.
    const unsigned long count = countText ? std::strtoul(countText->c_str(), nullptr, 16) : 0;
    if (count == 0) {
        return false;
    }
    if (const std::string* list = Lookup(values, section, modifier, "_SZ")) {
        DecodeList(*list, count, table);
    }
    return true;
}

}  // namespace

InihLoad LoadWithInih(const BenchFolder& folder, const std::vector<std::string>& keyMaps)
{
    InihLoad load;
    Values user;
    Values factory;
    if (!ParseFile(folder.UserFile(), user) || !ParseFile(folder.FactoryFile(), factory)) {
        return load;
    }
    load.parsed = true;
    Table table;
    for (const std::string& name : keyMaps) {
        for (const char* modifier : kModifierNames) {
            table.clear();
            if (!LoadTable(user, "KEYBOARD_" + name, modifier, table)) {
                LoadTable(factory, "KEYBOARD_FACTORY_" + name, modifier, table);
            }
            load.assignments += table.size();
        }
    }
    return load;
}

}  // namespace kmbench
