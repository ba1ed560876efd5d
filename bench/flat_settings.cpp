#include "bench/flat_settings.h"

#include <array>
#include <bit>
#include <cstring>
#include <fstream>
#include <optional>

#include "stored_format/entry_syntax.h"
#include "stored_format/hex_numbers.h"
#include "stored_format/stored_names.h"

namespace kmbench {

namespace {

std::uint64_t HashName(std::string_view name) noexcept
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    for (const char ch : name) {
        hash = (hash ^ static_cast<unsigned char>(ch)) * 0x100000001b3ULL;
    }
    return hash;
}

// The file's bytes in one block, not zero-filled first, with one read call
// for the whole file (the stream unbuffered).
std::optional<std::size_t> ReadInto(const std::filesystem::path& file, std::unique_ptr<char[]>& bytes)
{
    std::error_code failure;
    const std::uintmax_t size = std::filesystem::file_size(file, failure);
    if (failure) return std::nullopt;
    std::ifstream in;
    in.rdbuf()->pubsetbuf(nullptr, 0);
    in.open(file, std::ios::binary);
    if (!in) return std::nullopt;
    bytes = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(size) + 1);
    in.read(bytes.get(), static_cast<std::streamsize>(size));
    if (static_cast<std::uintmax_t>(in.gcount()) != size) return std::nullopt;
    return static_cast<std::size_t>(size);
}

// NAME_DW or NAME_SZ: the modifier index of NAME, or 8 when it is none.
unsigned ModifierOf(std::string_view name, std::string_view suffix)
{
    if (name.size() <= suffix.size() || name.substr(name.size() - suffix.size()) != suffix) return 8;
    name.remove_suffix(suffix.size());
    for (unsigned modifier = 0; modifier < stored_format::kStoredModifierCount; ++modifier) {
        if (stored_format::NarrowModifierName(modifier) == name) return modifier;
    }
    return 8;
}

// The value of each byte as a hexadecimal digit of either case, 0xFF for any other.
constexpr std::array<std::uint8_t, 256> kHexValues = [] {
    std::array<std::uint8_t, 256> values{};
    values.fill(0xFF);
    for (unsigned ch = 0; ch < 256; ++ch) {
        if (const auto digit = stored_format::HexDigitValue(static_cast<char>(ch))) {
            values[ch] = static_cast<std::uint8_t>(*digit);
        }
    }
    return values;
}();

// Eight digits at text, or nothing; the floor's own decoder, one table
// lookup per digit, where the stored format's reader goes digit by digit
// through its general rule.
std::optional<std::uint32_t> Hex8(const char* text) noexcept
{
    std::uint32_t value = 0;
    std::uint8_t bad = 0;
    for (int i = 0; i < 8; ++i) {
        const std::uint8_t digit = kHexValues[static_cast<unsigned char>(text[i])];
        bad |= digit & 0xF0;
        value = value << 4 | (digit & 0x0Fu);
    }
    return bad == 0 ? std::optional<std::uint32_t>(value) : std::nullopt;
}

// A module entry "XXXXXXXX:XXXXXXXX;" at the start of the list.
bool TakeModuleEntry(std::string_view list, FlatEntry& entry) noexcept
{
    if (list.size() < stored_format::kCodePairLength || list[8] != ':' || list[17] != ';') return false;
    const auto key = Hex8(list.data());
    const auto cmd = Hex8(list.data() + 9);
    if (!key || !cmd) return false;
    entry.key = *key;
    entry.cmd = *cmd;
    return true;
}

void ParseList(FlatFile& into, const char* base, std::string_view list, FlatTable& table)
{
    table.first = static_cast<std::uint32_t>(into.entries.size());
    while (!list.empty()) {
        FlatEntry entry;
        std::size_t length = 0;
        if (TakeModuleEntry(list, entry)) {
            length = stored_format::kCodePairLength;
        } else if (const auto global = stored_format::ParseGlobalEntry<char>(list)) {
            entry.key = global->codes.key;
            entry.cmd = global->codes.cmd;
            entry.ownerOffset = static_cast<std::uint32_t>(global->owner.data() - base);
            entry.ownerLength = static_cast<std::uint32_t>(global->owner.size());
            length = global->length;
        } else {
            break;  // as the key mapper reads it: a broken entry ends the list
        }
        into.entries.push_back(entry);
        list.remove_prefix(length);
    }
    table.length = static_cast<std::uint32_t>(into.entries.size()) - table.first;
}

void ParseLine(FlatFile& into, std::string_view line)
{
    const char* base = into.bytes.get();
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.empty() || line.front() == ';') return;
    if (line.front() == '[') {
        const std::size_t close = line.find(']');
        into.sections.push_back(FlatSection{line.substr(1, close == std::string_view::npos ? 0 : close - 1), {}});
        return;
    }
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || into.sections.empty()) return;
    const std::string_view name = line.substr(0, equals);
    const std::string_view value = line.substr(equals + 1);
    FlatSection& section = into.sections.back();
    if (const unsigned modifier = ModifierOf(name, stored_format::kNumberSuffix.Narrow()); modifier < 8) {
        section.tables[modifier].count = stored_format::ReadStoredNumber(value);
    } else if (const unsigned listed = ModifierOf(name, stored_format::kTextSuffix.Narrow()); listed < 8) {
        ParseList(into, base, value, section.tables[listed]);
    }
}

void BuildIndex(FlatFile& file)
{
    const std::size_t slots = std::bit_ceil(file.sections.size() * 2 + 2);
    file.index.assign(slots, FlatFile::kNoSection);
    for (std::uint32_t i = 0; i < file.sections.size(); ++i) {
        std::size_t slot = HashName(file.sections[i].name) & (slots - 1);
        while (file.index[slot] != FlatFile::kNoSection) slot = (slot + 1) & (slots - 1);
        file.index[slot] = i;
    }
}

}  // namespace

const FlatSection* FlatFile::Find(std::string_view name) const noexcept
{
    if (index.empty()) return nullptr;
    const std::size_t mask = index.size() - 1;
    for (std::size_t slot = HashName(name) & mask; index[slot] != kNoSection; slot = (slot + 1) & mask) {
        if (sections[index[slot]].name == name) return &sections[index[slot]];
    }
    return nullptr;
}

bool ReadFlatFile(const std::filesystem::path& file, FlatFile& into)
{
    const std::optional<std::size_t> size = ReadInto(file, into.bytes);
    if (!size) return false;
    into.size = *size;
    into.sections.clear();
    into.entries.clear();
    // An entry takes at least a code pair: room for every entry the file can hold, at once.
    into.entries.reserve(*size / stored_format::kCodePairLength + 1);
    const char* at = into.bytes.get();
    const char* const end = at + *size;
    while (at < end) {
        const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
        const char* lineEnd = found ? static_cast<const char*>(found) : end;
        ParseLine(into, std::string_view(at, static_cast<std::size_t>(lineEnd - at)));
        at = lineEnd + 1;
    }
    BuildIndex(into);
    return true;
}

FlatLoad LoadFlat(const BenchFolder& folder, const std::vector<std::string>& keyMaps)
{
    FlatLoad load;
    load.read = ReadFlatFile(folder.UserFile(), load.user) && ReadFlatFile(folder.FactoryFile(), load.factory);
    if (!load.read) return load;
    load.keyMaps.resize(keyMaps.size());
    std::string name;
    for (std::size_t i = 0; i < keyMaps.size(); ++i) {
        name.assign(stored_format::kKeyboardSectionPrefix.Narrow()).append(keyMaps[i]);
        const FlatSection* user = load.user.Find(name);
        name.assign(stored_format::kKeyboardFactorySectionPrefix.Narrow()).append(keyMaps[i]);
        const FlatSection* factory = load.factory.Find(name);
        for (unsigned modifier = 0; modifier < 8; ++modifier) {
            const bool own = user && user->tables[modifier].count != 0;
            const FlatFile& file = own ? load.user : load.factory;
            const FlatSection* section = own ? user : factory;
            if (!section) continue;
            const FlatTable& table = section->tables[modifier];
            load.keyMaps[i].tables[modifier] = file.entries.data() + table.first;
            load.keyMaps[i].lengths[modifier] = table.length;
            load.keyMaps[i].fromUser[modifier] = own;
            load.assignments += table.length;
        }
    }
    return load;
}

std::string ReadFileBytes(const std::filesystem::path& file)
{
    std::unique_ptr<char[]> bytes;
    const std::optional<std::size_t> size = ReadInto(file, bytes);
    return size ? std::string(bytes.get(), *size) : std::string();
}

}  // namespace kmbench
