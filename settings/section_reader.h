// Several values of one section, each read as XReadSetting would read it,
// for the key maps, which take two values per modifier combination from one
// section. While the profile cache answers for the section, the section is
// found once and each text is handed over as the file's own code page 1252
// bytes, unconverted; otherwise every read goes through XReadSetting and a
// text arrives as wide characters. Results, the settings tick and the
// fallback to the store are those of XReadSetting, read by read, except that
// the reads the cache answers stamp the settings tick once, on the first of
// them: they follow each other within the same moment.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/win32.h"
#include "settings/settings_text.h"

namespace settings {

// Whether a store read that gave 0 failed, by the last error the store left,
// rather than found nothing: no value, no file, or a name the store cannot
// hold. A store that leaves the last error clear is taken at its word.
bool ReadFailedRatherThanAbsent(DWORD error) noexcept;

// A value's name as a SectionReader takes it, built once by its caller
// rather than per read: the name for the store, and the names it stands
// under in the file as a number (kind 0) and as a text (kind 1), in code page
// 1252: the name and the kind's suffix, of at most kMaxValueNameBytes bytes
// before the suffix.
struct ValueName {
    const WCHAR* name;
    std::string_view numberName;
    std::string_view textName;
};

class SectionReader {
public:
    // section must outlive the reader. Loads the scope's cached file when the
    // cache is on, as a first read of the scope does.
    SectionReader(DWORD scope, const WCHAR* section) noexcept;

    // The number value of valueName (kind 0), or nothing when it is not read.
    std::optional<DWORD> Number(const ValueName& valueName) noexcept;

    // How many reads of this reader failed rather than found nothing: the
    // store could not read its file (it said so in the last error), or memory
    // ran out. What such a read was to give is unknown, not absent. A store
    // that leaves the last error clear is taken at its word: absent.
    unsigned Failures() const noexcept { return m_failures; }

    // Hands the text value of valueName (kind 1), as read into a buffer of
    // capacity characters (cut to capacity - 1), to take: a std::string_view
    // of code page 1252 bytes when the cache answered, a wide view otherwise.
    // False when the value was not read; take is then not called.
    template <class Take>
    bool Text(const ValueName& valueName, std::size_t capacity, Take&& take)
    {
        if (capacity == 0) {
            return false;
        }
        const Cached cached = FromCache(valueName.textName);
        if (cached.answered) {
            if (cached.value) {
                take(cached.value->substr(0, capacity - 1));
            }
            return cached.value.has_value();
        }
        const std::optional<std::basic_string_view<WCHAR>> text = StoredText(valueName.name, capacity);
        if (text) {
            take(*text);
        }
        return text.has_value();
    }

private:
    // What the cache made of one read: not answered (the read belongs to
    // XReadSetting), or answered with the value or without one.
    struct Cached {
        bool answered = false;
        std::optional<std::string_view> value;
    };

    Cached FromCache(std::string_view lookupName) noexcept;
    std::optional<std::basic_string_view<WCHAR>> StoredText(const WCHAR* valueName, std::size_t capacity) noexcept;

    // XReadSetting for the reader's section, counting a failed read.
    bool ReadStored(const WCHAR* valueName, DWORD kind, void* buffer, DWORD size) noexcept;

    DWORD m_scope;
    const WCHAR* m_section;
    unsigned m_failures = 0;
    bool m_answering = false;          // the cache answers every read of the section
    bool m_stamped = false;            // the settings tick was stamped for this section's reads
    std::optional<BodyIndex> m_body;   // while answering: the section's body, if the file has it
};

}  // namespace settings
