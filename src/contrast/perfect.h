#pragma once

#include "catalogue/catalogue.h"

#include <QString>

namespace leitkern {

// One raw line without its leading list or heading marker, inline emphasis and code
// backticks, whitespace collapsed.
QString clean_instruction_text(const QString& line);
// The same for a trimmed line that cleaning only cuts at the start (no emphasis, no code
// span, no whitespace to collapse, no surrogate): true and the rest of the line in
// `cleaned`, without a copy. False for every other line.
bool clean_as_view(QStringView stripped, QStringView& cleaned);

// The German agent-oriented rewrite of one instruction file; always ends with one LF.
QString perfect_instruction_text(const InstructionRecord& record);

}  // namespace leitkern
