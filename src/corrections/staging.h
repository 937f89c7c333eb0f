#pragma once

#include "app/prompter.h"
#include "catalogue/catalogue.h"
#include "corrections/action_outcome.h"
#include "corrections/correction_store.h"

#include <QString>

namespace leitkern {

// The staged note's content for a record and its perfect text.
QString staged_note_text(const InstructionRecord& record, const QString& perfect_text);

// Keeps the perfect version of `record` as a note in the correction folder, backs the file
// up and records a history entry; the instruction file itself is only read. nullptr: does
// nothing. `perfect_text` is the text shown in the tab (perfect_instruction_text).
ActionOutcome stage_perfect_record(const CorrectionStore& store, const InstructionRecord* record,
                                   const QString& perfect_text, Prompter& prompter);
ActionOutcome stage_perfect_record(const CorrectionStore& store, const InstructionRecord* record,
                                   Prompter& prompter);

}  // namespace leitkern
