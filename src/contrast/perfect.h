#pragma once

#include "catalogue/catalogue.h"

#include <QString>

namespace leitkern {

// One raw line without its leading list or heading marker, inline emphasis and code
// backticks, whitespace collapsed.
QString clean_instruction_text(const QString& line);

// The German agent-oriented rewrite of one instruction file; always ends with one LF.
QString perfect_instruction_text(const InstructionRecord& record);

}  // namespace leitkern
