// One settings file: a parsed copy that follows the file on disk, and changes
// that reach the disk whole or not at all, without losing another process's.
//
// Changes are made under an exclusive lock on the lock file "Settings.ini.lock"
// beside the file as its folder names it: when Settings.ini is a symbolic
// link, the lock stays beside the link while the link's target is replaced.
// Programs that reach one file through different links therefore do not
// exclude each other. Reads never take the lock, nor do changes that the file
// holds already.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "refhost/file_system.h"
#include "refhost/settings/ini_document.h"

namespace refhost::settings {

// How a change or a hold of the lock ended.
enum class FileResult {
    Done,
    Failed,
    LockTimedOut,  // another program kept the lock for the whole wait
};

class SettingsFile {
public:
    // A change of the document: the new text, or nothing when none is needed.
    using Edit = std::function<std::optional<std::string>(const IniDocument&)>;

    // The file Settings.ini in folder (which need not exist yet).
    explicit SettingsFile(WideString folder);

    // The file's content as it is on disk now (empty while there is no file or
    // it cannot be read). The copy kept from the last look is trusted while the
    // file keeps its stamp, and a copy of a file changed within the last two
    // seconds is compared byte for byte instead; the text is parsed again only
    // when it has changed.
    const IniDocument& Current();

    // As Current, or null when the file is there but could not be read: its
    // values are then unknown, which is not the same as absent.
    const IniDocument* CurrentIfReadable();

    // Applies edit to the file as it is on disk now and replaces the file
    // atomically when the text changes, under the lock (the held one, else one
    // taken for this change). A change that the file holds already costs a
    // look, as a read does: no lock, no write. Under the lock the kept copy is
    // used while the file keeps its stamp, else the file is read again; after
    // the replacement the written text is the kept copy. Missing folders are
    // created; a change that needs no file touches nothing. Done when the file
    // holds the result afterwards.
    FileResult Update(const Edit& edit);

    // Takes the lock and keeps it until as many Release calls as Hold calls
    // that were Done; the first one waits for another program's lock, later
    // ones only count. Creates missing folders for the lock file.
    FileResult Hold();

    // Ends one hold; the last one releases the lock. Nothing when none is held.
    void Release();

private:
    struct Snapshot {
        std::optional<FileStamp> stamp;  // nothing: no file
        bool settled = false;            // a later change of the file would change its stamp
        bool readable = false;           // the document is the file's content (else empty)
        IniDocument document;
    };

    // The copy of the file as it is now (see Current).
    const Snapshot& Look();
    // Reads the file, whose stamp was taken at seenAtNs, into the kept copy.
    // False when it cannot be read (the copy is then empty and not trusted).
    bool Reread(const std::optional<FileStamp>& stamp, std::int64_t seenAtNs);
    std::optional<std::string> ReadBytes(const std::optional<FileStamp>& stamp) const;
    void Remember(std::optional<FileStamp> stamp, std::int64_t seenAtNs, bool readable, IniDocument document);

    WideString LockPath() const;

    WideString m_folder;
    WideString m_path;
    std::optional<Snapshot> m_snapshot;
    std::optional<ExclusiveFileLock> m_heldLock;  // while m_holds > 0
    unsigned m_holds = 0;
};

}  // namespace refhost::settings
