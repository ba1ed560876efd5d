#include "stored_format/entry_syntax.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <cstdint>
#include <type_traits>

#include "stored_format/hex_numbers.h"
#include "stored_format/stored_text.h"

namespace stored_format {

namespace {

constexpr std::size_t kHexDigits = 8;

// The value of every byte as a hex digit of either case, 0xFF for the rest.
constexpr std::array<std::uint8_t, 256> kHexDigitValues = [] {
    std::array<std::uint8_t, 256> values{};
    for (std::size_t ch = 0; ch < values.size(); ++ch) {
        const std::optional<DWORD> digit = HexDigitValue(static_cast<WCHAR>(ch));
        values[ch] = digit ? static_cast<std::uint8_t>(*digit) : std::uint8_t{0xFF};
    }
    return values;
}();

template <class Char>
std::uint8_t DigitValue(Char ch) noexcept
{
    const auto code = static_cast<std::make_unsigned_t<Char>>(ch);
    return code < kHexDigitValues.size() ? kHexDigitValues[code] : std::uint8_t{0xFF};
}

// Exactly eight hex digits at the start of text. Loading a key map reads two
// per entry, so the digits are looked up rather than tested.
template <class Char>
std::optional<DWORD> ParseHex8(std::basic_string_view<Char> text) noexcept
{
    if (text.size() < kHexDigits) {
        return std::nullopt;
    }
    DWORD value = 0;
    unsigned seen = 0;  // a digit's value never reaches 0x10; any other byte's does
    for (std::size_t i = 0; i < kHexDigits; ++i) {
        const std::uint8_t digit = DigitValue(text[i]);
        seen |= digit;
        value = (value << 4) | (digit & 0xFu);
    }
    if ((seen & 0xF0u) != 0) {
        return std::nullopt;
    }
    return value;
}

// What Hex8Bytes gives for bytes that are not eight hex digits: no code
// reaches it.
constexpr std::uint64_t kNotHex8 = ~std::uint64_t{0};

// Each byte of eight at once: the key maps' load reads two codes per entry
// from the settings file's own bytes. Every byte is checked to be a digit of
// either case, as the byte table does, and then all eight nibbles are
// gathered, the first byte the most significant. Little-endian systems only
// (the first byte is the lowest of the word). A plain number rather than an
// optional, so that the two codes of an entry stay in registers.
std::uint64_t Hex8Bytes(const char* text) noexcept
{
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHigh = 0x80u * kOnes;
    std::uint64_t bytes = 0;
    std::memcpy(&bytes, text, sizeof bytes);
    // With every high bit clear, adding to a byte never carries into the
    // next: a byte lies in [low, high] when adding 0x80 - low sets its high
    // bit and adding 0x7F - high does not.
    const auto inRange = [bytes](std::uint64_t low, std::uint64_t high) {
        return (bytes + (0x80u - low) * kOnes) & ~(bytes + (0x7Fu - high) * kOnes) & kHigh;
    };
    if ((bytes & kHigh) != 0 || (inRange('0', '9') | inRange('A', 'F') | inRange('a', 'f')) != kHigh) {
        return kNotHex8;
    }
    // A letter's low nibble is 1 to 6 and its 0x40 bit is set: 9 more is its value.
    std::uint64_t value = (bytes & 0x0Fu * kOnes) + ((bytes >> 6) & kOnes) * 9u;
    value = (value * 16u + (value >> 8)) & 0x00FF00FF00FF00FFu;
    value = (value * 256u + (value >> 16)) & 0x0000FFFF0000FFFFu;
    return (value * 65536u + (value >> 32)) & 0xFFFFFFFFu;
}

// "XXXXXXXX:XXXXXXXX;" at the start of text.
template <class Char>
std::optional<CodePair> ParseCodePair(std::basic_string_view<Char> text) noexcept
{
    if (text.size() < kCodePairLength || text[kHexDigits] != Char(':') || text[kCodePairLength - 1] != Char(';')) {
        return std::nullopt;
    }
    if constexpr (std::is_same_v<Char, char> && std::endian::native == std::endian::little) {
        const std::uint64_t key = Hex8Bytes(text.data());
        const std::uint64_t cmd = Hex8Bytes(text.data() + kHexDigits + 1);
        if ((key | cmd) > 0xFFFFFFFFu) {
            return std::nullopt;
        }
        return CodePair{static_cast<DWORD>(key), static_cast<DWORD>(cmd)};
    } else {
        const std::optional<DWORD> key = ParseHex8(text);
        const std::optional<DWORD> cmd = ParseHex8(text.substr(kHexDigits + 1));
        if (!key || !cmd) {
            return std::nullopt;
        }
        return CodePair{*key, *cmd};
    }
}

}  // namespace

void AppendModuleEntry(WideString& list, CodePair codes)
{
    AppendHex8(list, codes.key);
    list.push_back(WCHAR(':'));
    AppendHex8(list, codes.cmd);
    list.push_back(WCHAR(';'));
}

void AppendGlobalEntry(WideString& list, WideView owner, CodePair codes)
{
    list.append(owner);
    list.push_back(WCHAR(' '));
    AppendModuleEntry(list, codes);
}

template <class Char>
std::optional<ParsedModuleEntry> ParseModuleEntry(std::basic_string_view<Char> text) noexcept
{
    const std::optional<CodePair> codes = ParseCodePair(text);
    if (!codes) {
        return std::nullopt;
    }
    return ParsedModuleEntry{*codes, kCodePairLength};
}

template <class Char>
std::optional<BasicParsedGlobalEntry<Char>> ParseGlobalEntry(std::basic_string_view<Char> text) noexcept
{
    // Looking one character past the longest owner tells a too-long owner apart.
    const std::basic_string_view<Char> head = text.substr(0, kMaxOwnerNameLength + 1);
    const std::size_t ownerLength =
        static_cast<std::size_t>(std::find_if(head.begin(), head.end(), IsEntryWhiteSpace<Char>) - head.begin());
    if (ownerLength == 0 || ownerLength > kMaxOwnerNameLength || ownerLength == text.size() ||
        text[ownerLength] != Char(' ')) {
        return std::nullopt;
    }
    const std::optional<CodePair> codes = ParseCodePair(text.substr(ownerLength + 1));
    if (!codes) {
        return std::nullopt;
    }
    return BasicParsedGlobalEntry<Char>{text.substr(0, ownerLength), *codes, ownerLength + 1 + kCodePairLength};
}

bool IsStorableOwnerName(const WCHAR* name) noexcept
{
    // The name must survive the settings files' encoding exactly, within a
    // module name's length.
    NarrowName narrow;
    if (!narrow.Assign(name, kMaxOwnerNameLength)) {
        return false;
    }
    // The entry's syntax ends the name at white space; what remains must be
    // text that the settings store takes into a value.
    const WideView owner(name);
    return !owner.empty() && HoldsOnlyStorableTextChars(owner) &&
           std::none_of(owner.begin(), owner.end(), IsEntryWhiteSpace<WCHAR>);
}

template std::optional<ParsedModuleEntry> ParseModuleEntry<WCHAR>(WideView) noexcept;
template std::optional<ParsedModuleEntry> ParseModuleEntry<char>(std::string_view) noexcept;
template std::optional<BasicParsedGlobalEntry<WCHAR>> ParseGlobalEntry<WCHAR>(WideView) noexcept;
template std::optional<BasicParsedGlobalEntry<char>> ParseGlobalEntry<char>(std::string_view) noexcept;

}  // namespace stored_format
