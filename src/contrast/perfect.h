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
// With `ampersand`, also whether the cleaned line holds a "&".
bool clean_as_view(QStringView stripped, QStringView& cleaned, bool* ampersand = nullptr);
// The same for a line without surrogates, whose UTF-16 units are its code points: true
// and the cleaned line in `cleaned`, made on the units. False for a line with surrogates.
bool clean_as_units(QStringView line, std::u16string& cleaned);

// A line of the perfect text, by the place its text starts at, made of the trimmed line
// `original_line` of the original, whose semantic key it has: the line is "- " or "### "
// before that line's cleaned rest, and cleaning took off nothing the key would not take
// off anyway, in an order that cannot matter for that rest.
struct SameKeyLine {
    qsizetype start = 0;
    int original_line = 0;
};

// The German agent-oriented rewrite of one instruction file; always ends with one LF.
// With `same_key`, the lines it can tell keep the key of their original line, in order.
QString perfect_instruction_text(const InstructionRecord& record,
                                 std::vector<SameKeyLine>* same_key = nullptr);

}  // namespace leitkern
