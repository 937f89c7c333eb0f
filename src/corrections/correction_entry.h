#pragma once

#include "app/json_io.h"
#include "corrections/correction_operation.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace leitkern {

// One entry of the correction history. New entries are built field by field; entries read
// from the file also keep the object as read (`stored`), so that saving the history again
// writes them back unchanged apart from `status` and `undone_at`, the only fields undo changes.
struct CorrectionEntry {
    QString id;
    QString created_at;
    QString status;  // "applied" or "undone"
    QString title;
    QString recommendation;
    QString issue_id;
    QString backup_dir;
    std::optional<int> retention_days;  // only adopted memory proposals carry it
    QList<CorrectionOperation> operations;
    QStringList created_files;
    std::optional<QString> undone_at;

    ordered_json stored;  // null for an entry built by this run

    bool has_created_at() const;
    // The raw `retention_days` value (null when absent); the cleanup converts it itself.
    ordered_json retention_value() const;

    ordered_json to_json() const;
    static CorrectionEntry from_json(const ordered_json& object);
};

}  // namespace leitkern
