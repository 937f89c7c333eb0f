#pragma once

#include "catalogue/catalogue.h"
#include "catalogue/text_core.h"

#include <QString>

#include <string>

namespace leitkern {

// One raw line without its leading list or heading marker, inline emphasis and code
// backticks, whitespace collapsed.
QString clean_instruction_text(const QString& line);
// The same for a trimmed line that cleaning only cuts at the start (no emphasis, no code
// span, no whitespace to collapse, no surrogate): true and the rest of the line in
// `cleaned`, without a copy. False for every other line.
// With `ampersand`, also whether the cleaned line holds a "&"; with `number`, whether a
// list number was cut.
bool clean_as_view(QStringView stripped, QStringView& cleaned, bool* ampersand = nullptr,
                   bool* number = nullptr);
// The same for a line without surrogates, whose UTF-16 units are its code points: true
// and the cleaned line in `cleaned`, made on the units. False for a line with surrogates.
// With `keeps_tokens`, also whether the cleaned line is known to hold the critical tokens
// of `line` (see scan::cleaning_keeps_tokens).
bool clean_as_units(QStringView line, std::u16string& cleaned, bool* keeps_tokens = nullptr);

// What perfect_instruction_text tells a caller that reads the original with it, line by
// line.
class PerfectObserver {
public:
    // How a line of the perfect text came about: a rule line is "- " or "### " before the
    // cleaned rest of a line of the original (never inside a code block), and a rule line
    // that keeps the key has that line's semantic key, because cleaning took off nothing
    // the key would not take off anyway, in an order that cannot matter for that rest;
    // one that also keeps the tokens is known to hold that line's critical tokens.
    enum class Made { Other, Rule, RuleKeepingKey, RuleKeepingKeyAndTokens };

    virtual ~PerfectObserver() = default;
    // A line of the original with its survey, before the lines made of it; `keeps_key` when
    // its rule line keeps its key.
    virtual void original_line(QStringView line, text_core::LineSurvey survey, bool keeps_key) = 0;
    // A line of the perfect text once written: `written` is the text so far, which ends
    // with it and starts where the text before it started unless the text moved as it grew.
    virtual void perfect_line(QStringView written, qsizetype start, Made made) = 0;
};

// The German agent-oriented rewrite of one instruction file; always ends with one LF.
QString perfect_instruction_text(const InstructionRecord& record);
// The same, telling `observer` of every line of the original and of the text as it goes.
QString perfect_instruction_text(const InstructionRecord& record, PerfectObserver& observer);

}  // namespace leitkern
