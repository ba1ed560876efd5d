// One settings file: a parsed copy that follows the file on disk, and changes
// that reach the disk whole or not at all, without losing another process's.
//
// Changes are made under an exclusive lock on the lock file "Settings.ini.lock"
// beside the file as its folder names it: when Settings.ini is a symbolic
// link, the lock stays beside the link while the link's target is replaced.
// Programs that reach one file through different links therefore do not
// exclude each other. Reads never take the lock, nor do changes that the file
// holds already.
//
// Every thread of the process may use one SettingsFile. Two guards keep it:
// the copy's guard is held only while the copy is looked at or renewed, never
// while waiting for the lock or writing the file, so that a read waits for no
// writer; the change guard lets one change or hold of this process at a time
// at the lock and the file, and is held across the wait, which only this
// process's other changes of the same file then share. No trace line is sent
// under either guard: the host's trace sink may itself use the store.
//
// When the kept copy is the file. A look compares the file's stamp with the
// copy's and reads the file only when they differ or the stamp cannot vouch
// for the copy. A stamp vouches for a copy taken at least two seconds after
// the file's last change (settled): a later change moves the file's times.
// Sooner, a change within the same step of the file system's clock may keep
// every time, and the copy is then trusted only as follows:
// - A copy that this process wrote: its replacement gave the file a new
//   identity and the store knows its bytes, so the copy is trusted while the
//   file keeps the exact stamp (identity, size, write and change time) that
//   it had right after the rename. Another writer's replacement brings
//   another identity; a change in place moves the change time, which
//   editors leave alone (POSIX systems let no one set it). A series of
//   writes (a save, an import) therefore reads the file for its first write
//   at most, not for every write.
// - Under a hold (Hold ... Release) the hold is one operation: the first look
//   under it compares the copy with the file byte for byte, unless settled,
//   and from then on the copy, and every write of the hold, is trusted while
//   the file keeps its exact stamp.
// - Any other copy of a recent file (another program's write, seen outside a
//   hold) is compared byte for byte on every look, as is a trusted one once
//   the two seconds are over, which then settles it.
// What remains: where the system's change time moves in steps (Linux before
// its fine-grained change times: a clock tick of a few milliseconds; coarse
// file systems: up to seconds), a change in place that keeps the size, sets
// the write time back and falls within the same step as the store's own
// write, or the hold's comparison, goes unseen until the two seconds are
// over. Such a writer takes no lock, and its
// change within that moment could as well have come just before the store's
// replacement, which it would not survive either.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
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
    // A change of the document: the new document, or nothing when none is
    // needed. The new one may be built in the memory given (see IniDocument).
    using Edit = std::function<std::optional<IniDocument>(const IniDocument&, IniDocument::Storage&)>;

    // The file Settings.ini in folder (which need not exist yet).
    explicit SettingsFile(WideString folder);

    // Calls visit with the file's content as it is on disk now, or with null
    // when the file is there but could not be read: its values are then
    // unknown, which is not the same as absent (no file reads as empty). The
    // document is valid only during the call, which holds the copy's guard:
    // visit must not call back into this file. The copy kept from the last look
    // is trusted while the file keeps its stamp; a copy of a file changed
    // within the last two seconds is compared byte for byte instead, unless
    // this process wrote it or compared it under the hold in force (see "When
    // the kept copy is the file" above). The text is parsed again only when it
    // has changed.
    template <typename Visitor>
    auto Visit(Visitor visit)
    {
        const std::lock_guard<std::mutex> guard(m_copyGuard);
        const Snapshot& seen = Look();
        return visit(seen.readable ? &seen.document : nullptr);
    }

    // Applies edit to the file as it is on disk now and replaces the file
    // atomically when the text changes, under the lock (the held one, else one
    // taken for this change). A change that the file holds already costs a
    // look, as a read does: no lock, no write. Under the lock the kept copy is
    // used while the file keeps its stamp, else the file is read again; after
    // the replacement the edit's document, whose text was written, is the kept
    // copy, without parsing the file again. Missing folders are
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
    // Who vouches for a copy of a file changed too recently to be settled.
    struct Voucher {
        FileStamp exact;         // the file's exact stamp when the copy was known to be its bytes
        bool ownWrite = false;   // this process wrote the copy: trusted outside holds as well
        std::uint64_t hold = 0;  // the hold under which the copy was compared or written, 0 for none
    };

    struct Snapshot {
        std::optional<FileStamp> stamp;  // nothing: no file
        bool settled = false;            // a later change of the file would change its stamp
        bool readable = false;           // the document is the file's content (else empty)
        std::optional<Voucher> voucher;  // for an unsettled copy that a look may trust all the same
        IniDocument document;
    };

    // The copy of the file as it is now (see Visit). Call with m_copyGuard held.
    const Snapshot& Look();
    // Whether the kept copy is the file whose quick stamp is stamp, without
    // reading it (see "When the kept copy is the file").
    bool KeptCopyIsTheFile(const std::optional<FileStamp>& stamp) const;
    // Reads the file, whose stamp was taken at seenAtNs, into the kept copy.
    // False when it cannot be read (the copy is then empty and not trusted).
    // This and Remember: call with m_copyGuard held.
    bool Reread(const std::optional<FileStamp>& stamp, std::int64_t seenAtNs);
    std::optional<std::string> ReadBytes(const std::optional<FileStamp>& stamp) const;
    void Remember(std::optional<FileStamp> stamp, std::int64_t seenAtNs, bool readable, IniDocument document,
                  std::optional<Voucher> voucher = std::nullopt);

    WideString LockPath() const;

    // Update's part under the lock; changed is the edit's document, if any,
    // from the copy of generation seenGeneration. Call with m_changeGuard held.
    FileResult UpdateUnderTheLock(const Edit& edit, std::optional<IniDocument> changed, std::uint64_t seenGeneration);

    const WideString m_folder;
    const WideString m_path;

    std::mutex m_copyGuard;  // guards the copy below
    std::optional<Snapshot> m_snapshot;
    // The memory of the copy that this process's last write replaced, for the
    // next write of a series to build its document in; let go by the first
    // look that finds the copy settled, so that a second copy stays only
    // while writes follow each other.
    IniDocument::Storage m_spare;
    std::uint64_t m_generation = 0;  // counts the copies kept, so that a change can tell that its copy is still the kept one

    std::mutex m_changeGuard;  // guards the hold below
    std::optional<ExclusiveFileLock> m_heldLock;  // while m_holds > 0
    unsigned m_holds = 0;
    std::uint64_t m_holdsTaken = 0;  // numbers the holds, so that a copy tells the hold it was compared under

    // The number of the hold in force, 0 for none: read by looks, which take
    // no change guard (a read waits for no writer).
    std::atomic<std::uint64_t> m_currentHold{0};
};

}  // namespace refhost::settings
