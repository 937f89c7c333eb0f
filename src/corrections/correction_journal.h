#pragma once

#include "corrections/correction_entry.h"
#include "corrections/correction_store.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace leitkern {

// A correction as its writer plans it, once its id is fixed: the files to back up (and the
// new content of those it changes) and the files it creates.
struct PlannedCorrection {
    struct Change {
        QString type;  // the operation type of the history entry
        QString target;
        std::optional<QByteArray> new_bytes;  // nothing: backed up but left as it is
    };
    struct Created {
        QString path;
        QByteArray bytes;
    };
    CorrectionEntry entry;  // id, texts and retention; operations and backup_dir are filled in
    QList<Change> changes;
    QList<Created> created;
};

// Carries out a correction so that it happens completely or not at all, also across a kill:
// under the store lock it fixes a unique id from `base_id`, lets `plan` describe the change,
// checks every path (no links, no clobbered backup), writes the intent record
// "korrekturen-vorgang.json", takes every backup, prepares every new file (where a full disk
// shows), then renames them into place and the history last. Any failure takes back what
// was done and throws FileError; no backup is left without its history entry.
CorrectionEntry run_correction(const CorrectionStore& store, const QString& base_id,
                               const std::function<PlannedCorrection(const QString& id)>& plan);

// Why the changed files of `entry` cannot all be restored: one line per file (a backup that
// is missing or no regular file, a path outside the root or through a link). Empty: undo can
// run.
QStringList undo_obstacles(const CorrectionStore& store, const CorrectionEntry& entry);

// Restores the entry's changed files from their backups, deletes the files it created and
// marks it "undone" in `history`, which is then saved: all new contents are prepared before
// the first file is replaced. The caller holds the store lock and has checked
// undo_obstacles. Throws FileError.
void perform_undo(const CorrectionStore& store, QList<CorrectionEntry>& history, qsizetype index);
// The same, recorded in the intent record first so that a kill midway is finished at the
// next start.
void run_undo(const CorrectionStore& store, QList<CorrectionEntry>& history, qsizetype index);

// Finishes what a killed process left: an interrupted correction is rolled back (or kept with
// its history entry when a file has changed since), an interrupted undo is completed; then our
// stale temporary files are removed. Runs under the store lock; does nothing when there is no
// intent record. Never throws; an intent record that cannot be settled stays for next time.
void recover_interrupted_correction(const CorrectionStore& store);

// Test seam: called at each step of run_correction and run_undo ("intent", "backups",
// "prepared", "commit", "undo-intent", "undo-commit"); a test makes it throw something other
// than FileError to leave the disk as a kill at that point would. Empty: no calls.
void set_interruption_for_tests(std::function<void(const QString& step)> hook);

// Reads an instruction file that a correction will rewrite: refused (FileError with a clear
// message, nothing changed) when it holds NUL bytes, as UTF-16 or UTF-32 text does, since it
// could not be written back as it was, or when it is larger than the size limit of central
// files.
QString read_rewritable_text(const QString& path);

}  // namespace leitkern
