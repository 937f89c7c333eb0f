#pragma once

#include "app/json_io.h"

#include <QString>

namespace leitkern {

// One file change of a correction, as stored in the history.
struct CorrectionOperation {
    QString type;  // "append_section", "append_memory_proposal" or "backup_only"
    QString target;
    QString backup;
    bool changed = false;

    bool operator==(const CorrectionOperation&) const = default;

    ordered_json to_json() const;
    // Lenient: fields of the wrong type read as empty (or false).
    static CorrectionOperation from_json(const ordered_json& object);
};

}  // namespace leitkern
