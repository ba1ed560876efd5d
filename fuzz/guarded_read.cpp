/*
 * Reads one setting into a buffer fenced by guard bytes, by way of the reader or straight from the
 * store, and turns the result into a value that can be compared. GuardedRead lays out the memory,
 * lets CallReader make the call, checks the guards and then decodes a number or a text. The
 * remaining functions render queries, outcomes and file bytes as plain ASCII or wide text for
 * failure messages.
 */
#include "fuzz/guarded_read.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <span>
#include <vector>

#include "fuzz/harness_failure.h"
#include "host/settings_store.h"
#include "settings/settings_reader.h"

namespace kmfuzz {

namespace {

constexpr std::size_t kGuardBytes = 16;
// Differs from kFill and from 0. A stray write of this very byte value would go unnoticed.
constexpr unsigned char kGuard = 0xA5;
// Not 0, so bytes that a read left untouched cannot pass for a text's terminator.
constexpr unsigned char kFill = 0xCD;
constexpr std::size_t kLocalBytes = 512;

LONG CallReader(const SettingsQuery& query, void* buffer, ReadPath path)
{
    if (path == ReadPath::ThroughReader) {
        return XReadSetting(query.scope, 0xFC00, nullptr, query.section, query.name, query.kind, buffer,
                            query.bufferSize);
    }
    return CSiteManager::ReadSetting(query.scope, 0xFC00, nullptr, query.section, query.name, query.kind, buffer,
                                     query.bufferSize, nullptr, 0);
}

}  // namespace

ReadOutcome GuardedRead(const SettingsQuery& query, ReadPath path)
{
    // Small buffers live on the stack, as most hosts' do. Both kinds of
    // storage are aligned for any scalar; the offset puts the buffer where
    // the query wants it.
    const std::size_t offset = kGuardBytes + query.misalignment;
    // A 38-byte buffer with no misalignment takes 16 + 38 + 16 = 70 bytes and stays on the stack;
    // one of 1000 takes 1032 and goes to the vector.
    const std::size_t total = offset + query.bufferSize + kGuardBytes;
    alignas(std::max_align_t) unsigned char local[kLocalBytes];
    std::vector<unsigned char> large(total > kLocalBytes ? total : 0);
    const std::span<unsigned char> memory(total > kLocalBytes ? large.data() : local, total);
    // The misalignment gap gets the guard value too, so it is checked along with the front guard.
    std::fill(memory.begin(), memory.end(), kGuard);
    unsigned char* const buffer = memory.data() + offset;
    std::fill_n(buffer, query.bufferSize, kFill);

    ReadOutcome outcome;
    // Reduced to 0 or 1 so that two paths that succeed with different nonzero values still compare
    // equal.
    outcome.result = CallReader(query, buffer, path) != 0 ? 1 : 0;

    const auto isGuard = [](unsigned char byte) { return byte == kGuard; };
    // Comes before the result is looked at, so a read that failed must have respected the bounds
    // as well.
    Check(std::all_of(memory.data(), buffer, isGuard) &&
              std::all_of(buffer + query.bufferSize, memory.data() + memory.size(), isGuard),
          [&] { return "a read wrote outside its buffer: " + Describe(query); });
    // After a failed read the buffer's contents are left out of the outcome, so the two paths may
    // differ there.
    if (outcome.result == 0) {
        return outcome;
    }
    if (query.kind == SETTINGS_KIND_NUMBER) {
        // Must precede the copy, which would otherwise run past a buffer shorter than a DWORD.
        Check(query.bufferSize >= sizeof(DWORD),
              [&] { return "a number was reported read into a short buffer: " + Describe(query); });
        std::memcpy(&outcome.number, buffer, sizeof outcome.number);
        return outcome;
    }
    const std::size_t capacity = query.bufferSize / sizeof(WCHAR);
    for (std::size_t index = 0; index < capacity; ++index) {
        WCHAR ch = 0;
        // Copied bytewise because the query may ask for a misaligned buffer, where reading through
        // a WCHAR pointer would be undefined.
        std::memcpy(&ch, buffer + index * sizeof(WCHAR), sizeof ch);
        if (ch == 0) {
            return outcome;
        }
        outcome.text.push_back(ch);
    }
    // Reached when no whole character in the buffer is 0, which includes a buffer too small for
    // one character. No return follows, so this relies on Fail not coming back.
    Fail("a text was reported read without its terminator: " + Describe(query));
}

std::string Printable(const WidePath& text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string printable;
    for (const WCHAR ch : text) {
        const auto code = static_cast<unsigned>(ch);
        // The backslash is escaped as well, so an escape in the output cannot be confused with
        // literal text.
        if (code >= 0x20 && code < 0x7F && code != '\\') {
            printable.push_back(static_cast<char>(code));
        } else {
            printable += "\\u";
            for (int shift = 12; shift >= 0; shift -= 4) {
                printable.push_back(kHex[(code >> shift) & 0xFu]);
            }
        }
    }
    return printable;
}

std::string Describe(const SettingsQuery& query)
{
    const auto text = [](const WCHAR* name) { return name != nullptr ? Printable(name) : std::string("(null)"); };
    return "scope " + std::to_string(query.scope) + " [" + text(query.section) + "] " + text(query.name) +
           (query.kind == SETTINGS_KIND_NUMBER ? "_DW" : "_SZ") + ", buffer of " + std::to_string(query.bufferSize) +
           " bytes";
}

std::string Describe(const ReadOutcome& outcome)
{
    return "{result " + std::to_string(outcome.result) + ", number " + std::to_string(outcome.number) + ", text \"" +
           Printable(outcome.text) + "\"}";
}

WidePath WidenCp1252(std::string_view bytes)
{
    WidePath wide(bytes.size(), WCHAR(0));
    // MultiByteToWideChar treats a length of 0 as an error, so empty input skips it. One wide
    // character per byte is enough room, and the explicit length keeps embedded zeros.
    if (!bytes.empty()) {
        const int length = static_cast<int>(bytes.size());
        const int written = MultiByteToWideChar(1252, 0, bytes.data(), length, wide.data(), length);
        wide.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    }
    return wide;
}

}  // namespace kmfuzz
