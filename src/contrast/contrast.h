#pragma once

#include "catalogue/catalogue.h"

#include <QList>
#include <QSet>
#include <QString>

namespace leitkern {

// Similarity at which a left unit is paired, and at which the search for a better
// partner stops.
inline constexpr double PAIR_THRESHOLD = 0.72;
inline constexpr double STOP_THRESHOLD = 0.98;

inline const QString CODE_BLOCK_KEY = QStringLiteral("code-format-block");

inline const QString STATUS_EQUAL = QStringLiteral("equal");
inline const QString STATUS_REWORDED = QStringLiteral("reworded");
inline const QString STATUS_LEFT_ONLY = QStringLiteral("left-only");
inline const QString STATUS_RIGHT_ONLY = QStringLiteral("right-only");

inline const QString KIND_HEADING = QStringLiteral("heading");
inline const QString KIND_RULE = QStringLiteral("rule");
inline const QString KIND_CODE = QStringLiteral("code");
inline const QString KIND_NOTE = QStringLiteral("note");

inline const QString CHECK_LOSS = QStringLiteral("möglicher Bedeutungsverlust");
inline const QString CHECK_EXTRA = QStringLiteral("Zusatzregel");
inline const QString CHECK_FORMAT = QStringLiteral("Format erhalten");
inline const QString CHECK_CRITICAL = QStringLiteral("kritische Details prüfen");
inline const QString CHECK_EQUIVALENT = QStringLiteral("gleichwertig");
inline const QString CHECK_REVIEW = QStringLiteral("gleichwertig prüfen");

inline const QString AMPEL_RED = QStringLiteral("rot");
inline const QString AMPEL_YELLOW = QStringLiteral("gelb");
inline const QString AMPEL_GREEN = QStringLiteral("gruen");

// A line, heading or fenced code block of a Markdown text.
struct CompareUnit {
    QString text;
    QString key;
    QSet<QString> tokens;
    int line = 0;  // 1-based
    int line_end = 0;
    QString kind;  // KIND_HEADING, KIND_RULE or KIND_CODE

    bool operator==(const CompareUnit&) const = default;
};

struct ContrastRow {
    QString left;
    QString right;
    QString status;
    QString kind;
    QString check;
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
    QString ampel = AMPEL_GREEN;

    bool operator==(const ContrastMetrics&) const = default;
};

QList<CompareUnit> markdown_compare_units(const QString& text);
QString semantic_key(const QString& text);
QSet<QString> semantic_tokens(const QString& text);
QSet<QString> critical_tokens(const QString& text);
double semantic_similarity(const CompareUnit& left, const CompareUnit& right);
QString semantic_status(const QString& left_text, const QString& right_text);
QString line_span(const CompareUnit& unit);
QString row_check(const QString& status, const QString& kind, const QString& left_text = {},
                  const QString& right_text = {});
// A null pointer stands for an absent unit.
ContrastRow contrast_row(const CompareUnit* left, const CompareUnit* right);

// The greedy forward alignment of two unit lists, without the fallback row.
QList<ContrastRow> align_units(const QList<CompareUnit>& left, const QList<CompareUnit>& right);
// The file against its perfect text; never empty.
QList<ContrastRow> semantic_contrast_rows(const InstructionRecord& record);
ContrastMetrics contrast_metrics(const QList<ContrastRow>& rows);

}  // namespace leitkern
