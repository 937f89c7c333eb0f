/*
 * Compares an instruction file with its perfect text, unit by unit, and reports the result either
 * as rows for display or as counts with a traffic light. A record is first split into two sides by
 * sides_of, while units supplied by a caller become sides through align::take_units. From there
 * align::align_sides forms the pairs and align::row_values judges each one. Tally does the
 * counting for both metrics functions, so their rules cannot drift apart. The working buffers are
 * kept per thread and overwritten by the next call on that thread.
 */
#include "contrast/contrast.h"

#include "catalogue/text_core.h"
#include "contrast/alignment.h"
#include "contrast/perfect.h"
#include "contrast/sequence_ratio.h"
#include "contrast/token_scan.h"

#include <algorithm>
#include <string>
#include <vector>

namespace leitkern {

namespace {

const QString FALLBACK_RIGHT = QStringLiteral("Keine Gegenueberstellung erzeugt.");

QString span_text(int line, int line_end)
{
    if (line <= 0)
        return QString();
    if (line_end > line)
        return QString::number(line) + QLatin1Char('-') + QString::number(line_end);
    return QString::number(line);
}

QSet<QString> tokens_of(std::u32string_view key)
{
    QSet<QString> tokens;
    // The key shared by code blocks is a marker, not words, so it is answered with one fixed token
    // instead of being scanned.
    if (key == scan::CODE_KEY) {
        tokens.insert(CODE_BLOCK_KEY);
        return tokens;
    }
    scan::for_each_token(
        key, [&](std::u32string_view token) { tokens.insert(text_core::from_code_points(token)); });
    return tokens;
}

std::u32string key_of(QStringView text)
{
    std::u32string key;
    scan::append_key(text, key);
    return key;
}

QList<ContrastRow> rows_of(align::Side& left, align::Side& right, bool trusted)
{
    thread_local std::vector<align::Pair> pairs;
    // The vector keeps its capacity between calls, but its old pairs hold pointers to units of an
    // earlier comparison and must go first.
    pairs.clear();
    align::align_sides(left, right, pairs);
    QList<ContrastRow> rows;
    rows.reserve(qsizetype(pairs.size()));
    for (const align::Pair& pair : pairs) {
        const align::RowValues values = align::row_values(left, pair.left, right, pair.right, trusted);
        ContrastRow row;
        if (pair.left) {
            // The row gets a string of its own, as it outlives the per-thread sides and possibly
            // the record.
            row.left = pair.left->text.toString();
            row.left_line = span_text(pair.left->line, pair.left->line_end);
        }
        if (pair.right) {
            row.right = pair.right->text.toString();
            row.right_line = span_text(pair.right->line, pair.right->line_end);
        }
        row.status = values.status;
        row.kind = values.kind;
        row.check = values.check;
        rows.append(std::move(row));
    }
    return rows;
}

// Stands in when nothing could be paired. With no left text it counts as right-only and not as
// critical, so alone it yields coverage 100 and a yellow light.
ContrastRow fallback_row()
{
    ContrastRow fallback;
    fallback.right = FALLBACK_RIGHT;
    fallback.status = RowStatus::RightOnly;
    fallback.kind = UnitKind::Note;
    fallback.check = RowCheck::Extra;
    return fallback;
}

struct Tally {
    ContrastMetrics metrics;

    // Call once per row. A row with a left side is either covered or left-only, so original stays
    // the sum of those two counts.
    void add(bool has_left, bool has_right, UnitKind kind, RowCheck check)
    {
        metrics.original += has_left ? 1 : 0;
        metrics.covered += (has_left && has_right) ? 1 : 0;
        metrics.left_only += (has_left && !has_right) ? 1 : 0;
        metrics.right_only += (has_right && !has_left) ? 1 : 0;
        metrics.code_rows += kind == UnitKind::Code ? 1 : 0;
        metrics.critical += (check == RowCheck::Critical || check == RowCheck::Loss) ? 1 : 0;
    }

    ContrastMetrics finish()
    {
        // Without left units there is nothing to cover; this also keeps the division below from
        // dividing by zero.
        if (metrics.original == 0) {
            metrics.coverage = 100;
        } else {
            // Exact quotient, halves to the even neighbour.
            const qint64 scaled = qint64(metrics.covered) * 100;
            // 3 of 8 gives 300 / 8 = 37 rest 4, an exact half, and the odd 37 rises to 38; 1 of 8
            // gives 12 rest 4 and stays at the even 12. By the same rule 199 of 200 becomes 100,
            // so full coverage does not prove that left_only is 0.
            qint64 quotient = scaled / metrics.original;
            const qint64 twice_rest = 2 * (scaled % metrics.original);
            if (twice_rest > metrics.original || (twice_rest == metrics.original && quotient % 2 == 1))
                ++quotient;
            metrics.coverage = int(quotient);
        }
        // The order ranks the findings: one critical row outweighs any number of extra ones.
        // Left-only rows change the light only through a check of Loss or Critical.
        if (metrics.critical > 0)
            metrics.ampel = Light::Red;
        else if (metrics.right_only > 0)
            metrics.ampel = Light::Yellow;
        else
            metrics.ampel = Light::Green;
        return metrics;
    }
};

// Both sides of a record. They are kept per thread, so their buffers are reused from file
// to file; the record's text must outlive their use.
struct RecordSides {
    QString perfect;
    align::Side left;
    align::Side right;
};

// The returned reference names one object per thread. The next call on the same thread clears and
// refills it, so finish with one record's sides and pairs before asking for another's.
RecordSides& sides_of(const InstructionRecord& record)
{
    thread_local RecordSides sides;
    sides.left.clear();
    sides.right.clear();
    // Most lines of the perfect text are lines of the file with other marks, and keep
    // their key: it is taken over instead of made again, and most lines of the file are
    // paired with their perfect line, which needs no key.
    align::scan_record_sides(record, sides.perfect, sides.left, sides.right);
    return sides;
}

}  // namespace

QString semantic_key(const QString& text)
{
    return text_core::from_code_points(key_of(text));
}

QSet<QString> semantic_tokens(const QString& text)
{
    return tokens_of(key_of(text));
}

QSet<QString> critical_tokens(const QString& text)
{
    scan::CriticalTokens tokens;
    tokens.assign(text);
    return tokens.to_set();
}

QList<CompareUnit> markdown_compare_units(const QString& text)
{
    align::Side side;
    align::scan_units(text, side);
    QList<CompareUnit> units;
    units.reserve(qsizetype(side.units.size()));
    for (const align::Unit& scanned : side.units) {
        CompareUnit unit;
        unit.text = scanned.text.toString();
        unit.key = text_core::from_code_points(side.key(scanned));
        // Fenced blocks get these two tokens directly; tokens_of would answer CODE_KEY with the
        // single CODE_BLOCK_KEY.
        unit.tokens = scanned.code_block ? QSet<QString>{QStringLiteral("code"), QStringLiteral("format")}
                                         : tokens_of(side.key(scanned));
        unit.line = scanned.line;
        unit.line_end = scanned.line_end;
        unit.kind = scanned.kind;
        units.append(std::move(unit));
    }
    return units;
}

double semantic_similarity(const CompareUnit& left, const CompareUnit& right)
{
    // Tested before equality, so two empty keys count as unlike rather than identical.
    if (left.key.isEmpty() || right.key.isEmpty())
        return 0.0;
    if (left.key == right.key)
        return 1.0;
    double jaccard = 0.0;
    if (!left.tokens.isEmpty() && !right.tokens.isEmpty()) {
        qsizetype both = 0;
        for (const QString& token : left.tokens)
            both += right.tokens.contains(token) ? 1 : 0;
        // Shared tokens over the size of the union: {a, b, c} and {b, c, d} share 2, giving 2 / (3
        // + 3 - 2) = 0.5.
        jaccard = double(both) / double(left.tokens.size() + right.tokens.size() - both);
    }
    const double ratio = sequence_ratio(left.key, right.key);
    // The higher measure wins, so reordered words can still score by tokens and slightly altered
    // words by their characters.
    return std::max(jaccard, ratio);
}

RowStatus semantic_status(const QString& left_text, const QString& right_text)
{
    // Emptiness is judged on the raw text, not on the key. Two empty texts give RightOnly, because
    // the left one is tested first.
    if (left_text.isEmpty())
        return RowStatus::RightOnly;
    if (right_text.isEmpty())
        return RowStatus::LeftOnly;
    return key_of(left_text) == key_of(right_text) ? RowStatus::Equal : RowStatus::Reworded;
}

QString line_span(const CompareUnit& unit)
{
    return span_text(unit.line, unit.line_end);
}

RowCheck row_check(RowStatus status, UnitKind kind, const QString& left_text, const QString& right_text)
{
    return align::check_of(status, kind, left_text, right_text);
}

ContrastRow contrast_row(const CompareUnit* left, const CompareUnit* right)
{
    // row_values wants a unit together with its side, so each unit is wrapped in a list of one.
    // The lists are named locals and live until the row is finished.
    const QList<CompareUnit> left_units = left ? QList<CompareUnit>{*left} : QList<CompareUnit>();
    const QList<CompareUnit> right_units = right ? QList<CompareUnit>{*right} : QList<CompareUnit>();
    align::Side left_side;
    align::Side right_side;
    align::take_units(left_units, left_side);
    align::take_units(right_units, right_side);
    // Relies on take_units having made a unit from the single list entry; front() on an empty
    // vector would be undefined.
    const align::Unit* l = left ? &left_side.units.front() : nullptr;
    const align::Unit* r = right ? &right_side.units.front() : nullptr;
    const align::RowValues values = align::row_values(left_side, l, right_side, r, false);
    ContrastRow row;
    row.left = left ? left->text : QString();
    row.right = right ? right->text : QString();
    row.status = values.status;
    row.kind = values.kind;
    row.check = values.check;
    row.left_line = left ? line_span(*left) : QString();
    row.right_line = right ? line_span(*right) : QString();
    return row;
}

QList<ContrastRow> align_units(const QList<CompareUnit>& left, const QList<CompareUnit>& right)
{
    align::Side left_side;
    align::Side right_side;
    align::take_units(left, left_side);
    align::take_units(right, right_side);
    return rows_of(left_side, right_side, false);
}

QList<ContrastRow> semantic_contrast_rows(const InstructionRecord& record)
{
    RecordSides& sides = sides_of(record);
    QList<ContrastRow> rows = rows_of(sides.left, sides.right, true);
    if (rows.isEmpty())
        rows << fallback_row();
    return rows;
}

ContrastMetrics contrast_metrics(const QList<ContrastRow>& rows)
{
    Tally tally;
    // Presence is read from the texts here, but from the pointers in semantic_contrast_metrics.
    // The two agree as long as no paired unit has an empty text.
    for (const ContrastRow& row : rows)
        tally.add(!row.left.isEmpty(), !row.right.isEmpty(), row.kind, row.check);
    return tally.finish();
}

ContrastMetrics semantic_contrast_metrics(const InstructionRecord& record)
{
    RecordSides& sides = sides_of(record);
    thread_local std::vector<align::Pair> pairs;
    pairs.clear();
    align::align_sides(sides.left, sides.right, pairs);
    Tally tally;
    for (const align::Pair& pair : pairs) {
        const align::RowValues values =
            align::row_values(sides.left, pair.left, sides.right, pair.right, true);
        tally.add(pair.left != nullptr, pair.right != nullptr, values.kind, values.check);
    }
    // The fallback row must be counted here too, or the result would differ from counting the rows
    // of semantic_contrast_rows: right_only would be 0 and the light green.
    if (pairs.empty()) {
        const ContrastRow fallback = fallback_row();
        tally.add(false, true, fallback.kind, fallback.check);
    }
    return tally.finish();
}

}  // namespace leitkern
