/*
 * Converts between UTF-16 and UTF-8 one code point at a time, passing each unit to an OutputBuffer
 * that both writes and counts. Encoding joins surrogate pairs before it writes bytes; decoding
 * checks each sequence against the range its lead byte allows and splits large code points into
 * pairs. Both directions keep going when the buffer is full, so the count covers the whole result,
 * but stop at the first malformed input if rejectInvalid is set.
 */
#include "platform/posix/utf8_codec.h"

namespace kmplatform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char32_t kFirstSupplementary = 0x10000;

bool IsHighSurrogate(char32_t unit) noexcept
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit) noexcept
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

char ByteOf(char32_t value) noexcept
{
    return static_cast<char>(static_cast<unsigned char>(value));
}

// Expects a code point that is no surrogate and at most U+10FFFF, which EncodeUtf8 ensures. U+20AC
// takes the three-byte branch and gives E2 82 AC.
void PutUtf8(char32_t codePoint, OutputBuffer<char>& output) noexcept
{
    if (codePoint < 0x80) {
        output.Put(ByteOf(codePoint));
    } else if (codePoint < 0x800) {
        output.Put(ByteOf(0xC0 | codePoint >> 6));
        output.Put(ByteOf(0x80 | (codePoint & 0x3F)));
    } else if (codePoint < kFirstSupplementary) {
        output.Put(ByteOf(0xE0 | codePoint >> 12));
        output.Put(ByteOf(0x80 | (codePoint >> 6 & 0x3F)));
        output.Put(ByteOf(0x80 | (codePoint & 0x3F)));
    } else {
        output.Put(ByteOf(0xF0 | codePoint >> 18));
        output.Put(ByteOf(0x80 | (codePoint >> 12 & 0x3F)));
        output.Put(ByteOf(0x80 | (codePoint >> 6 & 0x3F)));
        output.Put(ByteOf(0x80 | (codePoint & 0x3F)));
    }
}

void PutUtf16(char32_t codePoint, OutputBuffer<WCHAR>& output) noexcept
{
    if (codePoint < kFirstSupplementary) {
        output.Put(static_cast<WCHAR>(codePoint));
        return;
    }
    // The offset has 20 bits, ten for each half: U+1F600 has the offset 0xF600 and becomes D83D
    // DE00.
    const char32_t offset = codePoint - kFirstSupplementary;
    output.Put(static_cast<WCHAR>(0xD800 + (offset >> 10)));
    output.Put(static_cast<WCHAR>(0xDC00 + (offset & 0x3FF)));
}

// What a lead byte promises: the number of continuation bytes and the range
// the first of them must lie in (narrower than 0x80-0xBF where that keeps out
// overlong forms, surrogates and values beyond U+10FFFF).
struct LeadByte {
    std::size_t continuations;
    unsigned firstLow;
    unsigned firstHigh;
    char32_t payload;
};

bool ReadLeadByte(unsigned byte, LeadByte& lead) noexcept
{
    // C0 and C1 could only start overlong forms, 80 to BF only continue a sequence, and F5 and
    // above would exceed U+10FFFF.
    if (byte >= 0xC2 && byte <= 0xDF) {
        lead = {1, 0x80, 0xBF, byte & 0x1FU};
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        // After E0, a byte below A0 would encode less than U+0800; after ED, one above 9F would
        // give a surrogate.
        lead = {2, byte == 0xE0 ? 0xA0U : 0x80U, byte == 0xED ? 0x9FU : 0xBFU, byte & 0x0FU};
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        lead = {3, byte == 0xF0 ? 0x90U : 0x80U, byte == 0xF4 ? 0x8FU : 0xBFU, byte & 0x07U};
    } else {
        return false;
    }
    return true;
}

// Decodes the sequence at the start of bytes. Gives the bytes it used, at least
// one, and the code point, or U+FFFD with malformed set.
std::size_t DecodeSequence(std::string_view bytes, char32_t& codePoint, bool& malformed) noexcept
{
    // The text must not be empty; the loop in DecodeUtf8 guarantees that.
    const unsigned first = static_cast<unsigned char>(bytes[0]);
    malformed = false;
    codePoint = first;
    LeadByte lead{};
    if (first < 0x80) {
        return 1;
    }
    if (!ReadLeadByte(first, lead)) {
        malformed = true;
        codePoint = kReplacement;
        return 1;
    }
    codePoint = lead.payload;
    for (std::size_t used = 1; used <= lead.continuations; ++used) {
        const unsigned low = used == 1 ? lead.firstLow : 0x80U;
        const unsigned high = used == 1 ? lead.firstHigh : 0xBFU;
        // The end of the text counts as a byte that continues nothing.
        const unsigned next = used < bytes.size() ? static_cast<unsigned char>(bytes[used]) : 0U;
        if (next < low || next > high) {
            malformed = true;
            codePoint = kReplacement;
            // The byte that broke the sequence is not consumed, so it is read again as a new
            // start: E2 82 41 gives one U+FFFD and then "A".
            return used;
        }
        codePoint = codePoint << 6 | (next & 0x3FU);
    }
    return lead.continuations + 1;
}

}  // namespace

bool EncodeUtf8(std::basic_string_view<WCHAR> text, OutputBuffer<char>& output, bool rejectInvalid) noexcept
{
    for (std::size_t position = 0; position < text.size(); ++position) {
        char32_t codePoint = text[position];
        const bool pairFollows = position + 1 < text.size() && IsLowSurrogate(text[position + 1]);
        if (IsHighSurrogate(codePoint) && pairFollows) {
            // Advancing position here consumes the low surrogate, which would otherwise be taken
            // for an unpaired one in the next round.
            codePoint = kFirstSupplementary + ((codePoint - 0xD800) << 10) + (text[++position] - 0xDC00U);
        } else if (IsHighSurrogate(codePoint) || IsLowSurrogate(codePoint)) {
            if (rejectInvalid) {
                return false;
            }
            codePoint = kReplacement;
        }
        PutUtf8(codePoint, output);
    }
    return true;
}

bool DecodeUtf8(std::string_view bytes, OutputBuffer<WCHAR>& output, bool rejectInvalid) noexcept
{
    while (!bytes.empty()) {
        char32_t codePoint = 0;
        bool malformed = false;
        // At least one byte is removed each time, so the loop ends on malformed input too.
        bytes.remove_prefix(DecodeSequence(bytes, codePoint, malformed));
        if (malformed && rejectInvalid) {
            return false;
        }
        PutUtf16(codePoint, output);
    }
    return true;
}

}  // namespace kmplatform
