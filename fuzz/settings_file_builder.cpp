/*
 * Spends fuzz bytes on the text of a settings file and lists beside it the sections, key maps and
 * values that reads can ask for. BuildSettingsFile hands the input to a FileBuilder, which draws a
 * kind for each line and appends it. A header also sets the current section, under which later
 * value lines are recorded. The choices are draws from one ByteSource, so adding or reordering
 * draws changes the file that a stored input builds.
 */
#include "fuzz/settings_file_builder.h"

#include <algorithm>
#include <string_view>

#include "fuzz/guarded_read.h"
#include "host/settings_store.h"

namespace kmfuzz {

namespace {

constexpr std::size_t kMaxLines = 28;

// 116 and 117 letters after "KEYBOARD_": sections of 125 and 126 bytes, on
// both sides of the longest section name the cache looks up itself.
const std::string kLongModule125(116, 'L');
const std::string kLongModule126(117, 'L');

// The literal "\xC9" "dition" is split because the d would otherwise be read as another hex digit
// of the escape.
const std::string_view kModules[] = {"Editor", "TopLayer", "Mixer", "Ed itor", "\xC9" "dition", "editor"};

std::string SectionName(ByteSource& input)
{
    switch (input.Below(8)) {
    case 0:
        return "Other";
    case 1:
        return "JOG_Editor";
    case 2:
        return "KEYBOARD_" + (input.Flag() ? kLongModule125 : kLongModule126);
    case 3:
        return "KEYBOARD_FACTORY_" + std::string(input.Pick(kModules));
    case 4:
        return "keyboard_editor";
    default:
        return "KEYBOARD_" + std::string(input.Pick(kModules));
    }
}

const std::string_view kValueNames[] = {"NONE",     "SHIFT",   "CTRL",         "ALT",  "SHIFTCTRL",
                                        "SHIFTALT", "CTRLALT", "SHIFTCTRLALT", "Foo",  "none",
                                        "N ONE",    "NONEX",   "CTRL ALT",     "\xC4nderung"};
// Four of the seven entries are suffixes that AppendValueLine records; lines with the other three
// are built but not listed.
const std::string_view kSuffixes[] = {"_DW", "_SZ", "_DW", "_SZ", "_dw", "", "_DWX"};
const std::string_view kIndents[] = {"", "", "", " ", "\t", " \t "};
const std::string_view kBeforeEquals[] = {"", "", "", " ", "   ", " \t"};

void AppendHexDigits(ByteSource& input, std::string& text, std::size_t count)
{
    static constexpr char kDigits[] = "0123456789ABCDEFabcdef";
    for (std::size_t i = 0; i < count; ++i) {
        // sizeof counts the closing NUL, so the minus 1 keeps NUL bytes out of the file and leaves
        // 22 digits to choose from.
        text.push_back(kDigits[input.Below(sizeof kDigits - 1)]);
    }
}

void AppendCode(ByteSource& input, std::string& text)
{
    static constexpr std::string_view kKeys[] = {"0000001B", "00000041", "0000004A", "00000070",
                                                 "00000110", "00000025", "0000004a", "00000000"};
    if (input.Flag()) {
        text.append(input.Pick(kKeys));
    } else {
        AppendHexDigits(input, text, 8);
    }
}

void AppendEntries(ByteSource& input, std::string& text, bool global)
{
    static constexpr std::string_view kOwners[] = {"Editor", "Mixer", "Help", "A=B", "x;y", "\xC9t\xE9", "M"};
    const std::size_t count = input.Below(5);
    for (std::size_t i = 0; i < count; ++i) {
        if (global) {
            switch (input.Below(8)) {
            case 0:
                text.append(99, 'O');
                break;
            case 1:
                text.append(100, 'O');
                break;
            default:
                text.append(input.Pick(kOwners));
            }
            text.append(input.Below(6) == 0 ? "  " : " ");
        }
        AppendCode(input, text);
        text.push_back(input.Below(8) == 0 ? ',' : ':');
        AppendCode(input, text);
        text.push_back(';');
    }
    if (input.Below(6) == 0) {
        AppendHexDigits(input, text, input.Below(9));  // a cut last entry
    }
}

// Any byte but NUL, CR and LF, most of them printable.
void AppendFreeText(ByteSource& input, std::string& text)
{
    static constexpr std::string_view kSnippets[] = {"=", "[", "]", ";", " ", "NONE_DW=5", "\t", "\x81", "\x9D"};
    const std::size_t count = input.Below(6);
    for (std::size_t i = 0; i < count; ++i) {
        if (input.Flag()) {
            text.append(input.Pick(kSnippets));
            continue;
        }
        const auto byte = static_cast<char>(input.Byte());
        // A line break here would start a line that the builder does not record, and a NUL would
        // end the file for the cache. A dropped byte still counts as one of the pieces, of which
        // there are at most five.
        if (byte != '\0' && byte != '\r' && byte != '\n') {
            text.push_back(byte);
        }
    }
}

void AppendValue(ByteSource& input, std::string& text)
{
    if (input.Below(4) == 0) {
        text.append(input.Below(3), ' ');  // blanks after '=' belong to the value
    }
    // The form is drawn without regard to the suffix already written, so a _DW line can hold a key
    // map list and a _SZ line a number.
    switch (input.Below(6)) {
    case 0:
    case 1: {
        // One or two digits reach at most FF, 255. The rarer long draw gives zero to ten digits,
        // from no number at all to more than the eight that fit a DWORD.
        if (input.Below(6) == 0) {
            text.append("0x");
        }
        // Mostly counts a table could have; now and then a long, damaged one.
        AppendHexDigits(input, text, input.Below(8) == 0 ? input.Below(11) : 1 + input.Below(2));
        if (input.Below(8) == 0) {
            text.append(",2B");
        }
        break;
    }
    case 2:
        AppendEntries(input, text, false);
        break;
    case 3:
        AppendEntries(input, text, true);
        break;
    default:
        AppendFreeText(input, text);
    }
}

template <typename Name>
void AddOnce(std::vector<Name>& names, Name name)
{
    if (std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(std::move(name));
    }
}

// Good for one Build call, which moves m_file out. The ByteSource is only referenced and must
// outlive the builder.
class FileBuilder {
public:
    explicit FileBuilder(ByteSource& input) : m_input(input) {}

    BuiltSettingsFile Build()
    {
        const std::size_t lines = 1 + m_input.Below(kMaxLines);
        // The first line is built even from empty input; after it, spent input ends the file
        // early. In that case last was never true, so the file still ends in a line break.
        for (std::size_t line = 0; line < lines && !(line > 0 && m_input.Empty()); ++line) {
            AppendLine();
            const bool last = line + 1 == lines;
            if (!last || m_input.Below(4) != 0) {
                m_file.text.append(m_input.Below(3) == 0 ? "\n" : "\r\n");
            }
        }
        return std::move(m_file);
    }

private:
    void AppendLine()
    {
        switch (m_input.Below(12)) {
        case 0:
        case 1:
        case 2:
            AppendHeader();
            break;
        case 3:
            m_file.text.append(";").append(CommentText());
            break;
        case 4:
            m_file.text.append(m_input.Below(2) == 0 ? "" : "   ");
            break;
        case 5:
            m_file.text.append("X ").append(m_input.Pick(kValueNames)).append(m_input.Pick(kSuffixes)).append("=5");
            break;
        case 6:
            // The drawn name goes into neither sections nor modules, and value lines up to the
            // next header are recorded under a section name that no pool holds.
            m_file.text.append("[").append(SectionName(m_input));  // a header without ']'
            m_section = WidePath(TEXT("\x01"));                    // reads find no section of it
            break;
        case 7:
            m_file.text.append("just some words");
            break;
        default:
            AppendValueLine();
        }
    }

    std::string CommentText()
    {
        std::string text;
        if (m_input.Flag()) {
            text.append(" ").append(m_input.Pick(kValueNames)).append("_DW=5");
        } else {
            AppendFreeText(m_input, text);
        }
        return text;
    }

    void AppendHeader()
    {
        const std::string name = SectionName(m_input);
        m_file.text.append("[").append(name).append("]");
        m_section = WidenCp1252(name);
        AddOnce(m_file.sections, m_section);
        // The longer prefix is tried first because KEYBOARD_ also matches its start:
        // KEYBOARD_FACTORY_Editor would otherwise give the module FACTORY_Editor instead of
        // Editor. The match is case-sensitive, so keyboard_editor is listed as a section without a
        // module.
        for (const std::string_view prefix : {std::string_view("KEYBOARD_FACTORY_"), std::string_view("KEYBOARD_")}) {
            if (std::string_view(name).substr(0, prefix.size()) == prefix) {
                AddOnce(m_file.modules, WidenCp1252(std::string_view(name).substr(prefix.size())));
                break;
            }
        }
    }

    void AppendValueLine()
    {
        const std::string_view name = m_input.Pick(kValueNames);
        const std::string_view suffix = m_input.Pick(kSuffixes);
        m_file.text.append(m_input.Pick(kIndents)).append(name).append(suffix).append(m_input.Pick(kBeforeEquals));
        m_file.text.push_back('=');
        AppendValue(m_input, m_file.text);
        // Values before the first header are recorded under an empty section. The kind takes part
        // in the comparison: NONE_DW and NONE_SZ in one section are two values, while a second
        // NONE_DW adds a line to the text but nothing to the list.
        if (suffix == "_DW" || suffix == "_SZ") {
            const DWORD kind = suffix == "_DW" ? SETTINGS_KIND_NUMBER : SETTINGS_KIND_TEXT;
            AddOnce(m_file.values, BuiltValue{{m_section, WidenCp1252(name)}, kind});
        }
    }

    ByteSource& m_input;
    BuiltSettingsFile m_file;
    WidePath m_section;
};

}  // namespace

BuiltSettingsFile BuildSettingsFile(ByteSource& input)
{
    return FileBuilder(input).Build();
}

// Names from the builder's own pool can fail here: N ONE and CTRL ALT hold a blank, yet their
// value lines are built and recorded.
bool IsStoreValueName(const WidePath& name)
{
    constexpr std::basic_string_view<WCHAR> kRefused = TEXT("[]= \t\r\n");
    return !name.empty() && std::none_of(name.begin(), name.end(), [&](WCHAR ch) {
        return kRefused.find(ch) != kRefused.npos;
    });
}

}  // namespace kmfuzz
