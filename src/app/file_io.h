#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QFileDevice>
#include <QString>

#include <optional>

namespace leitkern {

// Every function here throws FileError on failure (see app/result.h for where that stops).

// Replaces `path` atomically with `bytes`: the bytes go to a temporary file of our own naming
// beside the target, which is written, flushed and synced, every step checked, before it is
// renamed over the target. On any failure the target is untouched and the temporary file
// removed. The folder must exist. A read-only target is refused, as is a dangling link; a
// link to a file replaces the file it points to.
void write_file_atomic(const QString& path, const QByteArray& bytes);

// The same with the modification time and permissions set on the new file before the rename.
struct FileStamp {
    std::optional<QDateTime> modified;
    std::optional<QFileDevice::Permissions> permissions;
};
void write_file_atomic(const QString& path, const QByteArray& bytes, const FileStamp& stamp);

// The two halves of write_file_atomic, for changes of several files that must either all
// happen or none: prepare every file first (this is where a full disk shows), then commit
// them, which only renames. `discard` removes the temporary file and never fails.
struct PreparedWrite {
    QString temporary;
    QString target;
};
PreparedWrite prepare_file_write(const QString& path, const QByteArray& bytes, const FileStamp& stamp = {});
void commit_file_write(const PreparedWrite& prepared);
// prepare_file_write of a byte-for-byte copy of `source` with its time and permissions.
PreparedWrite prepare_file_copy(const QString& source, const QString& target);
void discard_file_write(const PreparedWrite& prepared);

// Moves a file over another by renaming (no new space needed); across file systems it falls
// back to a checked copy.
void move_file_over(const QString& source, const QString& target);

// Reads a text file that is about to be rewritten (a correction, an adoption, an editor save).
// Refused with a clear message when it is larger than `max_bytes` or holds NUL bytes, as
// UTF-16 and UTF-32 text does: decoded and written back as UTF-8 it would be garbled.
QByteArray read_rewritable_bytes(const QString& path, qint64 max_bytes);

// Reads the whole file. Throws FileError.
QByteArray read_file_bytes(const QString& path);

// Byte-for-byte copy that keeps the modification time and permissions of the source
// (backups must look like the original). The target's folder must exist. With
// `overwrite` false an existing target is an error, so no copy ever replaces another.
void copy_file_preserving(const QString& source, const QString& target, bool overwrite = true);

// Creates the folder and its parents. Throws FileError.
void make_dirs(const QString& path);

// Removes a file; a file that is already gone is no error.
void remove_file(const QString& path);

// Writes a report or export to `path`: "-" is standard output; an existing FIFO, character
// device or socket is written by opening it (a rename would replace the device by a regular
// file); anything else goes through write_file_atomic.
void write_output_file(const QString& path, const QByteArray& bytes);

// The program's own data files (history, settings, review statuses) read defensively: only
// a regular file (no link, no FIFO, no device) of at most `max_bytes` is read, opened
// without blocking. Anything else is Damaged and must never be overwritten in place.
inline constexpr qint64 STORE_MAX_BYTES = 16 * 1024 * 1024;
struct StoreBytes {
    enum class State { Missing, Read, Damaged };
    State state = State::Missing;
    QByteArray bytes;
};
StoreBytes read_store_bytes(const QString& path, qint64 max_bytes = STORE_MAX_BYTES);

// Renames a damaged store file to "{stem}-defekt-{stamp}{suffix}" beside it (with "-2", "-3"
// on a clash) and returns the new path.
QString set_damaged_aside(const QString& path);

// True for the name of a temporary file write_file_atomic makes.
bool is_own_temporary(const QString& file_name);
// Removes the temporaries of our own naming in `folder` whose writing process has ended, or
// that this process left behind (it writes on one thread, so none of them is in progress).
// Returns how many went.
int sweep_stale_temporaries(const QString& folder);

// Test seam: the next checked writes fail as a full disk would. With `at_byte` >= 0 the
// write that would pass that many bytes (counted over all writes from now on) fails after
// writing up to it; `step` makes that step fail instead. Reset with a default WriteFault.
struct WriteFault {
    enum class Step { None, Write, Flush, Sync, Rename };
    Step step = Step::None;
    qint64 at_byte = -1;  // for Step::Write
};
void set_write_fault_for_tests(const WriteFault& fault);

}  // namespace leitkern
