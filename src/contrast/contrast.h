#pragma once

#include "catalogue/catalogue.h"
#include "contrast/contrast_values.h"

#include <QList>
#include <QSet>
#include <QString>

namespace leitkern {

// Similarity at which a left unit is paired, and at which the search for a better
// partner stops.
inline constexpr double PAIR_THRESHOLD = 0.72;
inline constexpr double STOP_THRESHOLD = 0.98;

inline const QString CODE_BLOCK_KEY = QStringLiteral("code-format-block");

// A line, heading or fenced code block of a Markdown text.
struct CompareUnit {
    QString text;
    QString key;
    QSet<QString> tokens;
    int line = 0;  // 1-based
    int line_end = 0;
    UnitKind kind = UnitKind::None;  // Heading, Rule or Code

    bool operator==(const CompareUnit&) const = default;
};

struct ContrastRow {
    QString left;
    QString right;
    RowStatus status = RowStatus::None;
    UnitKind kind = UnitKind::None;
    RowCheck check = RowCheck::None;
    QString left_line;
    QString right_line;

    bool operator==(const ContrastRow&) const = default;
};

struct ContrastMetrics {
    int original = 0;
    int covered = 0;
    int coverage = 100;
    int left_only = 0;
    int right_only = 0;
    int code_rows = 0;
    int critical = 0;
    Light ampel = Light::Green;

    bool operator==(const ContrastMetrics&) const = default;
};

QList<CompareUnit> markdown_compare_units(const QString& text);
QString semantic_key(const QString& text);
QSet<QString> semantic_tokens(const QString& text);
QSet<QString> critical_tokens(const QString& text);
double semantic_similarity(const CompareUnit& left, const CompareUnit& right);
RowStatus semantic_status(const QString& left_text, const QString& right_text);
QString line_span(const CompareUnit& unit);
RowCheck row_check(RowStatus status, UnitKind kind, const QString& left_text = {},
                   const QString& right_text = {});
// A null pointer stands for an absent unit.
ContrastRow contrast_row(const CompareUnit* left, const CompareUnit* right);

// The greedy forward alignment of two unit lists, without the fallback row.
QList<ContrastRow> align_units(const QList<CompareUnit>& left, const QList<CompareUnit>& right);
// The file against its perfect text; never empty.
QList<ContrastRow> semantic_contrast_rows(const InstructionRecord& record);
ContrastMetrics contrast_metrics(const QList<ContrastRow>& rows);
// contrast_metrics(semantic_contrast_rows(record)) without building the rows' texts.
ContrastMetrics semantic_contrast_metrics(const InstructionRecord& record);

}  // namespace leitkern
