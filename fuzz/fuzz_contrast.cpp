// Contrast units and their alignment. An input with a NUL byte holds two texts separated by
// the first one; an input without is one file, contrasted with its perfect text as the
// window and the CLI do (the two modes are kept apart because the perfect text makes every
// run of the second several times slower).

#include "catalogue/catalogue.h"
#include "catalogue/text.h"
#include "contrast/alignment.h"
#include "contrast/contrast.h"
#include "contrast/perfect.h"
#include "contrast/token_scan.h"
#include "fuzz_check.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

using namespace leitkern;

namespace {

// Every unit of both sides appears in exactly one pair, in its own order.
void check_pairs(const align::Side& left, const align::Side& right, const std::vector<align::Pair>& pairs)
{
    size_t next_left = 0;
    size_t next_right = 0;
    for (const align::Pair& pair : pairs) {
        FUZZ_CHECK(pair.left || pair.right);
        if (pair.left) {
            FUZZ_CHECK(next_left < left.units.size() && pair.left == &left.units[next_left]);
            ++next_left;
        }
        if (pair.right) {
            FUZZ_CHECK(next_right < right.units.size() && pair.right == &right.units[next_right]);
            ++next_right;
        }
    }
    FUZZ_CHECK(next_left == left.units.size() && next_right == right.units.size());
}

// The rows carry the units of each side in order, with their line numbers. Without `right`
// only the left side is compared.
void check_rows(const QList<ContrastRow>& rows, const QList<CompareUnit>& left,
                const QList<CompareUnit>* right)
{
    qsizetype next_left = 0;
    qsizetype next_right = 0;
    for (const ContrastRow& row : rows) {
        FUZZ_CHECK(!row.left_line.isEmpty() || !row.right_line.isEmpty());
        if (!row.left_line.isEmpty()) {
            FUZZ_CHECK(next_left < left.size() && row.left == left[next_left].text &&
                       row.left_line == line_span(left[next_left]));
            ++next_left;
        }
        if (right && !row.right_line.isEmpty()) {
            FUZZ_CHECK(next_right < right->size() && row.right == (*right)[next_right].text &&
                       row.right_line == line_span((*right)[next_right]));
            ++next_right;
        }
    }
    FUZZ_CHECK(next_left == left.size() && (!right || next_right == right->size()));
}

// A row's check, which skips the token search where the texts differ only in ways that
// cannot change their critical tokens, is the one the token sets give.
void check_critical(QStringView left, QStringView right)
{
    const QSet<QString> left_tokens = critical_tokens(left.toString());
    const QSet<QString> right_tokens = critical_tokens(right.toString());
    bool kept = true;
    for (const QString& token : left_tokens)
        kept = kept && right_tokens.contains(token);
    FUZZ_CHECK(align::check_of(RowStatus::Reworded, UnitKind::Rule, left, right) ==
               (kept ? RowCheck::Review : RowCheck::Critical));
}

// Keys made many characters a step for Latin-1 lines equal those of the general way.
void check_key(QStringView line)
{
    if (!text_core::is_latin1(line))
        return;
    const bool ampersand = line.contains(QLatin1Char('&'));
    std::u32string fast;
    std::u32string general;
    scan::append_key(line, text_core::LineSurvey{true, ampersand}, fast);
    scan::append_key(line, text_core::LineSurvey{false, ampersand}, general);
    FUZZ_CHECK(fast == general);
}

void check_units(const QString& text, const QList<CompareUnit>& units)
{
    const qsizetype lines = split_lines(text).size();
    int previous_end = 0;
    for (const CompareUnit& unit : units) {
        FUZZ_CHECK(unit.line > previous_end && unit.line <= unit.line_end && unit.line_end <= lines);
        previous_end = unit.line_end;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(bytes, 0, size);
    const size_t cut = nul ? size_t(static_cast<const char*>(nul) - bytes) : size;
    const QString left_text = decode_text(QByteArray(bytes, qsizetype(cut)));
    const QString right_text =
        nul ? decode_text(QByteArray(bytes + cut + 1, qsizetype(size - cut - 1))) : QString();

    align::Side left_side;
    align::Side right_side;
    align::scan_units(left_text, left_side);
    align::scan_units(right_text, right_side);
    std::vector<align::Pair> pairs;
    align::align_sides(left_side, right_side, pairs);
    check_pairs(left_side, right_side, pairs);
    for (const align::Pair& pair : pairs)
        (void)align::row_values(left_side, pair.left, right_side, pair.right, true);

    const QList<CompareUnit> left_units = markdown_compare_units(left_text);
    const QList<CompareUnit> right_units = markdown_compare_units(right_text);
    FUZZ_CHECK(qsizetype(left_side.units.size()) == left_units.size());
    FUZZ_CHECK(qsizetype(right_side.units.size()) == right_units.size());
    check_units(left_text, left_units);
    check_units(right_text, right_units);
    const QList<ContrastRow> rows = align_units(left_units, right_units);
    check_rows(rows, left_units, &right_units);
    const ContrastMetrics metrics = contrast_metrics(rows);
    FUZZ_CHECK(metrics.coverage >= 0 && metrics.coverage <= 100);

    if (nul)
        return 0;
    InstructionRecord record;
    record.path = QStringLiteral("/root/projekt/AGENTS.md");
    record.title = QStringLiteral("AGENTS.md");
    record.project = QStringLiteral("projekt");
    record.group = QStringLiteral("Projekt");
    record.text = left_text;
    std::vector<SameKeyLine> same_key;
    const QString perfect = perfect_instruction_text(record, &same_key);
    FUZZ_CHECK(perfect.endsWith(QLatin1Char('\n')));
    FUZZ_CHECK(perfect == perfect_instruction_text(record));
    // Keys taken over from the original lines are the keys the perfect lines give.
    align::Side taken;
    align::Side made;
    align::scan_units(perfect, taken, left_side, same_key);
    align::scan_units(perfect, made);
    FUZZ_CHECK(taken.units.size() == made.units.size());
    for (size_t k = 0; k < made.units.size(); ++k)
        FUZZ_CHECK(taken.key(taken.units[k]) == made.key(made.units[k]));
    for (const align::Unit& unit : left_side.units)
        check_key(unit.text);
    // The rows of a file against its perfect text are where the checks skip the search.
    std::vector<align::Pair> record_pairs;
    align::align_sides(left_side, made, record_pairs);
    for (const align::Pair& pair : record_pairs) {
        if (pair.left && pair.right && !pair.left->code_block && !pair.right->code_block)
            check_critical(pair.left->text, pair.right->text);
    }
    const QList<ContrastRow> record_rows = semantic_contrast_rows(record);
    FUZZ_CHECK(!record_rows.isEmpty());
    // Lines paired with their perfect lines without keys give the rows of the units as given.
    const QList<ContrastRow> given_rows = align_units(left_units, markdown_compare_units(perfect));
    FUZZ_CHECK(given_rows.isEmpty() ? record_rows.size() == 1 : record_rows == given_rows);
    if (!left_units.isEmpty())
        check_rows(record_rows, left_units, nullptr);
    FUZZ_CHECK(semantic_contrast_metrics(record) == contrast_metrics(record_rows));
    return 0;
}
