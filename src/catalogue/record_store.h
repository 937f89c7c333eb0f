#pragma once

#include "catalogue/catalogue.h"

#include <QDateTime>
#include <QSet>
#include <QString>

namespace leitkern {

// The editor's file lifecycle for one record: save with a dated backup copy, and reload.
// Failures are thrown as FileError; a record changes only after its file operation worked.

// "{stem}-{stamp}{suffix}.bak", the stamp being "%Y%m%d-%H%M%S" of `when`.
QString backup_file_name(const QString& file_name, const QDateTime& when);
// The "versionierung" folder a file's backups go to: the project's own one for a file at any
// depth inside a project, the root's one for a file directly in the root, and the file's own
// folder's one for a file outside the root.
QString backup_folder(const QString& file, const QString& root);
// Path of the backup to use now; creates the backup folder. Throws FileError.
QString backup_path(const QString& file, const QString& root);

// The editor text as it is stored: trailing line feeds dropped, exactly one appended.
QString saved_text(const QString& editor_text);

// Backs the file up (when it exists) and writes the editor text; then updates the record's
// text and compare lines against `central_index`. Returns the backup path.
QString save_record(InstructionRecord& record, const QString& editor_text, const QSet<QString>& central_index,
                    const QString& root);

// Reads the file again into the record (text and compare lines).
void reload_record(InstructionRecord& record, const QSet<QString>& central_index);

}  // namespace leitkern
