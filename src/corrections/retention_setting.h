#pragma once

#include "app/prompter.h"
#include "corrections/correction_store.h"

#include <QString>

namespace leitkern {

struct RetentionResult {
    enum class Kind { Stored, InvalidInput, WriteFailed };
    Kind kind = Kind::InvalidInput;
    int days = 0;         // the clamped value that was stored; show it in the field
    QString status_text;  // for the status bar when stored
    QString error_text;   // the message shown for invalid input or a failed write
};

// The "Speicherzeit setzen" command on the text of the retention field: validates, clamps,
// stores and runs the cleanup. Invalid input and write failures are shown through `prompter`;
// the caller then keeps the field's text. On success the caller shows `days` in the field,
// re-renders the history list and sets the status text.
RetentionResult save_retention_days(const CorrectionStore& store, const QString& field_text,
                                    Prompter& prompter);

}  // namespace leitkern
