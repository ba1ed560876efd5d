// One settings file: a parsed copy that follows the file on disk, and changes
// that reach the disk whole or not at all, without losing another process's.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "refhost/file_system.h"
#include "refhost/settings/ini_document.h"

namespace refhost::settings {

class SettingsFile {
public:
    // A change of the document: the new text, or nothing when none is needed.
    using Edit = std::function<std::optional<std::string>(const IniDocument&)>;

    // The file Settings.ini in folder (which need not exist yet).
    explicit SettingsFile(WideString folder);

    // The file's content as it is on disk now (empty while there is no file or
    // it cannot be read). It is parsed again only when the file has changed.
    const IniDocument& Current();

    // Applies edit to the file as it is on disk, holding the lock file beside
    // it, and replaces the file atomically when the text changes. Missing
    // folders are created; a change that needs no file touches nothing.
    // True when the file holds the result afterwards.
    bool Update(const Edit& edit);

private:
    struct Snapshot {
        std::optional<FileStamp> stamp;  // nothing: no file
        bool settled = false;            // a later change of the file would change its stamp
        IniDocument document;
    };

    std::optional<std::string> ReadBytes(const std::optional<FileStamp>& stamp) const;
    void Remember(std::optional<FileStamp> stamp, std::int64_t seenAtNs, bool readable, IniDocument document);

    WideString m_folder;
    WideString m_path;
    std::optional<Snapshot> m_snapshot;
};

}  // namespace refhost::settings
