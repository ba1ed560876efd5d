/*
 * Converts text between UTF-16 and either UTF-8 or code page 1252 behind the two Windows calls at
 * the end. Both calls take the same path: classify the page, check the buffers, view the source as
 * a string_view, wrap the target in an OutputBuffer and hand both to the helper for that page and
 * direction. The helper refuses unsupported flags before it converts, and Finish turns the
 * buffer's count into the result. Each failure leaves through FailWith, and nothing is kept
 * between calls.
 */
#include <climits>
#include <string>
#include <string_view>

#include "platform/posix/code_page_1252.h"
#include "platform/posix/failure.h"
#include "platform/posix/utf8_codec.h"

namespace {

using kmplatform::OutputBuffer;

constexpr UINT kWesternEuropean = 1252;
constexpr char kDefaultByte = '?';

enum class CodePage { WesternEuropean, Utf8, Unsupported };

// CP_ACP means 1252 here, whatever the process locale is.
CodePage Classify(UINT codePage) noexcept
{
    if (codePage == CP_ACP || codePage == kWesternEuropean) {
        return CodePage::WesternEuropean;
    }
    return codePage == CP_UTF8 ? CodePage::Utf8 : CodePage::Unsupported;
}

// True when flags has no bit outside allowed: 0x09 against 0x08 leaves 0x01 and fails, while 0
// passes for any mask.
bool HasOnly(DWORD flags, DWORD allowed) noexcept
{
    return (flags & ~allowed) == 0;
}

// Checks what both directions demand of the source and the output.
template <typename Source, typename Output>
bool AreValidBuffers(CodePage page, const Source* source, int sourceLength, const Output* output,
                     int outputSize) noexcept
{
    // A null output is accepted only with size 0. A source length of 0 is refused, but a negative
    // one passes, because SourceText gives it a meaning.
    return page != CodePage::Unsupported && source != nullptr && sourceLength != 0 && outputSize >= 0 &&
           (outputSize == 0 || output != nullptr);
}

// A negative length stands for a NUL-terminated text, terminator included.
template <typename Unit>
std::basic_string_view<Unit> SourceText(const Unit* text, int length) noexcept
{
    // For "ab" with length -1 the size is 2 + 1 = 3, so the terminator is converted and counted
    // too. An explicit length is taken as it is, and no terminator is added to the output.
    const std::size_t size = length < 0 ? std::char_traits<Unit>::length(text) + 1 : static_cast<std::size_t>(length);
    return {text, size};
}

template <typename Unit>
OutputBuffer<Unit> MakeOutput(Unit* units, int size) noexcept
{
    return OutputBuffer<Unit>(units, static_cast<std::size_t>(size));
}

template <typename Unit>
int Finish(const OutputBuffer<Unit>& output) noexcept
{
    // The count is compared as size_t before the cast, since a value above INT_MAX would not
    // survive the narrowing to int.
    if (output.Overflowed() || output.Count() > static_cast<std::size_t>(INT_MAX)) {
        return kmplatform::FailWith(ERROR_INSUFFICIENT_BUFFER);
    }
    return static_cast<int>(output.Count());
}

int EncodeAsUtf8(DWORD flags, std::basic_string_view<WCHAR> text, OutputBuffer<char>& output,
                 LPCSTR defaultChar, const BOOL* usedDefaultChar) noexcept
{
    // UTF-8 takes no default character, so both pointers must be null. This comes before the flag
    // check: a call wrong in both ways reports ERROR_INVALID_PARAMETER.
    if (defaultChar != nullptr || usedDefaultChar != nullptr) {
        return kmplatform::FailWith(ERROR_INVALID_PARAMETER);
    }
    if (!HasOnly(flags, WC_ERR_INVALID_CHARS)) {
        return kmplatform::FailWith(ERROR_INVALID_FLAGS);
    }
    if (!kmplatform::EncodeUtf8(text, output, (flags & WC_ERR_INVALID_CHARS) != 0)) {
        return kmplatform::FailWith(ERROR_NO_UNICODE_TRANSLATION);
    }
    return Finish(output);
}

int EncodeAsCp1252(DWORD flags, std::basic_string_view<WCHAR> text, OutputBuffer<char>& output,
                   LPCSTR defaultChar, BOOL* usedDefaultChar) noexcept
{
    if (!HasOnly(flags, WC_NO_BEST_FIT_CHARS)) {
        return kmplatform::FailWith(ERROR_INVALID_FLAGS);
    }
    // Only the first byte of defaultChar is used, whatever follows it.
    const char defaultByte = defaultChar != nullptr ? *defaultChar : kDefaultByte;
    const bool usedDefault = kmplatform::EncodeCp1252(text, output, defaultByte);
    const int result = Finish(output);
    // The caller's flag is written only on success; after a failure it keeps its old value.
    if (result != 0 && usedDefaultChar != nullptr) {
        *usedDefaultChar = usedDefault ? TRUE : FALSE;
    }
    return result;
}

int DecodeFromUtf8(DWORD flags, std::string_view bytes, OutputBuffer<WCHAR>& output) noexcept
{
    if (!HasOnly(flags, MB_ERR_INVALID_CHARS)) {
        return kmplatform::FailWith(ERROR_INVALID_FLAGS);
    }
    if (!kmplatform::DecodeUtf8(bytes, output, (flags & MB_ERR_INVALID_CHARS) != 0)) {
        return kmplatform::FailWith(ERROR_NO_UNICODE_TRANSLATION);
    }
    return Finish(output);
}

int DecodeFromCp1252(DWORD flags, std::string_view bytes, OutputBuffer<WCHAR>& output) noexcept
{
    // Both flags are accepted without changing the result, because every byte has a character in
    // this code page.
    if (!HasOnly(flags, MB_PRECOMPOSED | MB_ERR_INVALID_CHARS)) {
        return kmplatform::FailWith(ERROR_INVALID_FLAGS);
    }
    kmplatform::DecodeCp1252(bytes, output);
    return Finish(output);
}

}  // namespace

extern "C" {

int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWSTR lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCSTR lpDefaultChar,
                               BOOL* lpUsedDefaultChar)
{
    // The parameter hides the enum of the same name, hence auto. CodePage::Utf8 below still names
    // the enum, as lookup before :: ignores variables.
    const auto page = Classify(CodePage);
    // Must come before the next two steps: SourceText reads through the pointer for a negative
    // length, and MakeOutput casts the size to unsigned.
    if (!AreValidBuffers(page, lpWideCharStr, cchWideChar, lpMultiByteStr, cbMultiByte)) {
        return kmplatform::FailWith(ERROR_INVALID_PARAMETER);
    }
    const std::basic_string_view<WCHAR> text = SourceText(lpWideCharStr, cchWideChar);
    OutputBuffer<char> output = MakeOutput(lpMultiByteStr, cbMultiByte);
    if (page == CodePage::Utf8) {
        return EncodeAsUtf8(dwFlags, text, output, lpDefaultChar, lpUsedDefaultChar);
    }
    return EncodeAsCp1252(dwFlags, text, output, lpDefaultChar, lpUsedDefaultChar);
}

int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar)
{
    const auto page = Classify(CodePage);
    if (!AreValidBuffers(page, lpMultiByteStr, cbMultiByte, lpWideCharStr, cchWideChar)) {
        return kmplatform::FailWith(ERROR_INVALID_PARAMETER);
    }
    const std::string_view bytes = SourceText(lpMultiByteStr, cbMultiByte);
    OutputBuffer<WCHAR> output = MakeOutput(lpWideCharStr, cchWideChar);
    if (page == CodePage::Utf8) {
        return DecodeFromUtf8(dwFlags, bytes, output);
    }
    return DecodeFromCp1252(dwFlags, bytes, output);
}

}  // extern "C"
