#pragma once

#include "catalogue/catalogue.h"

#include <QString>

#include <string>
#include <vector>

namespace leitkern {

// One raw line without its leading list or heading marker, inline emphasis and code
// backticks, whitespace collapsed.
QString clean_instruction_text(const QString& line);
// The same for a trimmed line that cleaning only cuts at the start (no emphasis, no code
// span, no whitespace to collapse, no surrogate): true and the rest of the line in
// `cleaned`, without a copy. False for every other line.
bool clean_as_view(QStringView stripped, QStringView& cleaned);
// The same for a line without surrogates, whose UTF-16 units are its code points: true
// and the cleaned line in `cleaned`, made on the units. False for a line with surrogates.
bool clean_as_units(QStringView line, std::u16string& cleaned);

// A line of the perfect text (1-based `line`) that is "- " or "### " before the last
// `rest` characters of the trimmed line `original_line` of the original, which differ
// from it only by the list, number and heading marks before them. Both lines have the same
// semantic key: the key takes such marks off anyway, and this rest starts with nothing the
// key would take off as well, holds no code span and no character reference.
struct SameKeyLine {
    int line = 0;
    int original_line = 0;
    qsizetype rest = 0;
};

// The German agent-oriented rewrite of one instruction file; always ends with one LF.
// With `same_key`, the lines it can tell keep the key of their original line, in order.
QString perfect_instruction_text(const InstructionRecord& record,
                                 std::vector<SameKeyLine>* same_key = nullptr);

}  // namespace leitkern
