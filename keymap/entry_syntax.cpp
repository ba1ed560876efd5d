/*
 * Writes and reads the entries of an assignment list. A module entry is a code pair, key and
 * command as eight hex digits each; a global entry puts the owner's name and one blank before it.
 * The append functions build on one another, and both parsers share ParseCodePair. Parsers look
 * only at the start of the text and report the length consumed, so a list is read by advancing
 * entry after entry.
 */
#include "keymap/entry_syntax.h"

#include <algorithm>

#include "keymap/hex_digit.h"

namespace keymap {

namespace {

constexpr std::size_t kHexDigits = 8;

void AppendHex8(WideString& list, DWORD value)
{
    constexpr WCHAR kDigits[] = TEXT("0123456789ABCDEF");
    // Runs from the highest four bits to the lowest, so leading zeros are kept and the width is
    // fixed: 0x1A becomes "0000001A".
    for (int shift = 28; shift >= 0; shift -= 4) {
        list.push_back(kDigits[(value >> shift) & 0xFu]);
    }
}

// Exactly eight hex digits at the start of text.
std::optional<DWORD> ParseHex8(WideView text) noexcept
{
    if (text.size() < kHexDigits) {
        return std::nullopt;
    }
    DWORD value = 0;
    for (std::size_t i = 0; i < kHexDigits; ++i) {
        const std::optional<DWORD> digit = HexDigitValue(text[i]);
        if (!digit) {
            return std::nullopt;
        }
        // Eight digits of four bits fill the 32-bit value exactly, so nothing is shifted out.
        value = (value << 4) | *digit;
    }
    return value;
}

// "XXXXXXXX:XXXXXXXX;" at the start of text.
std::optional<CodePair> ParseCodePair(WideView text) noexcept
{
    // The size test must come first, as it makes the two index accesses valid: the colon at
    // position 8 and the semicolon at 17.
    if (text.size() < kCodePairLength || text[kHexDigits] != WCHAR(':') ||
        text[kCodePairLength - 1] != WCHAR(';')) {
        return std::nullopt;
    }
    const std::optional<DWORD> key = ParseHex8(text);
    const std::optional<DWORD> cmd = ParseHex8(text.substr(kHexDigits + 1));
    if (!key || !cmd) {
        return std::nullopt;
    }
    return CodePair{*key, *cmd};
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
    // The first white space ends the owner on reading, so an owner containing any would not read
    // back.
    list.push_back(WCHAR(' '));
    AppendModuleEntry(list, codes);
}

std::optional<ParsedModuleEntry> ParseModuleEntry(WideView text) noexcept
{
    const std::optional<CodePair> codes = ParseCodePair(text);
    if (!codes) {
        return std::nullopt;
    }
    return ParsedModuleEntry{*codes, kCodePairLength};
}

std::optional<ParsedGlobalEntry> ParseGlobalEntry(WideView text) noexcept
{
    // Looking one character past the longest owner tells a too-long owner apart.
    const WideView head = text.substr(0, kMaxOwnerNameLength + 1);
    // Without white space in head this is head's full length, which the next test rejects as too
    // long or as the end of the text.
    const std::size_t ownerLength =
        static_cast<std::size_t>(std::find_if(head.begin(), head.end(), IsEntryWhiteSpace) - head.begin());
    // The comparison with text.size() guards the index after it. White space other than a blank
    // ends the owner too, but then fails the last test.
    if (ownerLength == 0 || ownerLength > kMaxOwnerNameLength || ownerLength == text.size() ||
        text[ownerLength] != WCHAR(' ')) {
        return std::nullopt;
    }
    const std::optional<CodePair> codes = ParseCodePair(text.substr(ownerLength + 1));
    if (!codes) {
        return std::nullopt;
    }
    // For "Edit 00000041:00000007;" the owner is 4 characters, the key 0x41, the command 7 and the
    // length 4 + 1 + 18 = 23.
    return ParsedGlobalEntry{text.substr(0, ownerLength), *codes, ownerLength + 1 + kCodePairLength};
}

}  // namespace keymap
