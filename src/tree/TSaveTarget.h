#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <string>

// Where a save's bytes go, and how they get there without losing the old file.
//
// Open decides the way, Write takes the bytes, Commit puts them in place; the destructor (or
// Discard) removes what a save that did not commit left behind. Each step gives 0 or the errno
// of what failed.
//
// - A link is followed: the file it names is written (created when the link dangles), and the
//   link stays.
// - An existing target is replaced only when the user may write it (faccessat with the
//   effective ids); otherwise Open fails with EACCES and nothing changes.
// - Normally the bytes go to a new file beside the target, which takes the target's
//   permissions (set-id bits aside), owner and group and is renamed over it once every byte is
//   written and synced.
// - Where a rename could not keep what the target is (another owner or group, more than one
//   hard link, a folder where no file may be made or renamed, a sticky folder), the bytes go to
//   a temporary file (beside the target, or in the temporary folder) and, once complete, are
//   copied into the target itself, after the room for them has been reserved
//   (posix_fallocate): a full disk fails before the old text is touched.
// - A target that is no regular file (a device) is written directly.
// - SIGINT and SIGTERM while a temporary file exists remove it before the program ends.
class TSaveTarget {
public:
    TSaveTarget() = default;
    ~TSaveTarget() { Discard(); }
    TSaveTarget(const TSaveTarget&) = delete;
    TSaveTarget& operator=(const TSaveTarget&) = delete;

    int Open(const std::string& path);
    int Write(const char* data, std::size_t size);
    // The step that failed in Commit: false while writing, true while putting the file in
    // place (creating it).
    int Commit(bool& placing);
    void Discard() noexcept;

    bool InPlace() const { return FInPlace; }
    const std::string& Path() const { return FPath; }

private:
    int OpenTemporary(const std::string& besides, bool elsewhere);
    int CopyIntoTarget();

    std::string FPath; // the file written (a link resolved)
    std::string FTemp; // the temporary file; empty when writing the target directly
    int FFd = -1;      // the temporary, or the target when written directly
    int FSlot = -1;    // the temporary's entry among those removed on a signal
    bool FExists = false;
    bool FInPlace = false;
    bool FDone = false;
    std::size_t FSize = 0;
    struct stat FInfo {};
};
