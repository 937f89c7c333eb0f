#pragma once

#include "app/file_io.h"
#include "app/json_io.h"
#include "app/settings.h"
#include "corrections/correction_entry.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace leitkern {

struct ContradictionIssue;

inline constexpr int DEFAULT_RETENTION_DAYS = 7;
inline constexpr int MIN_RETENTION_DAYS = 1;
inline constexpr int MAX_RETENTION_DAYS = 365;
inline constexpr int PROPOSAL_RETENTION_DAYS = 7;

// A retention value as a whole number: integers as they are, fractions cut toward zero,
// true 1 and false 0, texts holding a decimal integer (sign and white space allowed).
// Anything else gives nothing. The result is not clamped.
std::optional<long long> retention_to_int(const ordered_json& value);
// The retention field's text: a decimal integer with optional sign and white space around it.
std::optional<long long> parse_retention_text(const QString& text);
int clamp_retention(long long days);

// "%Y%m%d-%H%M%S-" + slugify(title, 32).
QString make_correction_id(const QDateTime& when, const QString& title);

// ISO 8601 date or date-time as written in `created_at`; one with an offset or "Z" is turned
// into the same instant in local time. Nothing when the text cannot be parsed.
std::optional<QDateTime> parse_created_at(const QString& text);

// The correction store of one instruction root: history, retention setting, backups and
// note folders below "versionierung/leitkerne-korrekturen". Nothing is cached; every call
// reads the files anew. File-system failures are thrown as FileError unless stated.
class CorrectionStore {
public:
    explicit CorrectionStore(const QString& root);

    const QString& root() const { return paths_.root; }
    const RootPaths& paths() const { return paths_; }

    // Store files are read as read_store_json reads them: a link, FIFO, device, oversized,
    // non-UTF-8 or too deeply nested file counts as damaged. A damaged file is renamed aside
    // ("{name}-defekt-{stamp}.json") before the next write, never overwritten.

    // 1 to 365; 7 when the file is missing, unreadable, malformed or holds no usable value.
    int load_retention_days() const;
    // Writes the clamped value (creating the correction folder, under the store lock) and
    // returns it.
    int save_retention_days(long long days) const;

    // Entries oldest first; an unreadable or malformed file reads as empty, elements that
    // are not objects are left out.
    QList<CorrectionEntry> load_history() const;
    // Writes the whole history (a damaged file is set aside first). Callers hold the lock.
    void save_history(const QList<CorrectionEntry>& entries) const;
    // The first half of save_history: everything but the final rename.
    PreparedWrite prepare_history(const QList<CorrectionEntry>& entries) const;

    // `base`, or `base` with "-2", "-3", ... when an entry of `history` or a backup folder
    // already has that id.
    QString unique_correction_id(const QString& base, const QList<CorrectionEntry>& history) const;
    // The intent record of a correction in progress (see correction_journal.h).
    QString journal_path() const;

    // Removes expired entries and their backup folders; never fails. Returns how many
    // entries were dropped.
    int cleanup_old_corrections() const;

    // Where the backup of `path` for `correction_id` lies (nothing is created).
    QString backup_path(const QString& correction_id, const QString& path) const;
    QString backup_dir(const QString& correction_id) const;
    // Copies the file into the correction's backup folder (content, modification time,
    // attributes) and returns the path of the copy. An existing copy is never replaced.
    QString make_correction_backup(const QString& correction_id, const QString& path) const;

    // Creates and returns the folder for the review note of an issue.
    QString note_folder_for_issue(const ContradictionIssue& issue) const;
    QString note_folder_for(const QString& kind, const QStringList& target_paths) const;

    void ensure_correction_dir() const;

private:
    RootPaths paths_;
};

}  // namespace leitkern
