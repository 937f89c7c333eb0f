/*
 * Lets QCOMPARE print differing values: Qt Test finds these toString overloads because they sit in
 * the namespace of the structs they take. shown_lines turns a record's comparison into ShownLine
 * values that carry their own text, so a test can compare it with a literal list.
 */
#pragma once

#include "catalogue/catalogue.h"

#include <QTest>

// Readable values in failed comparisons of our own structs.
namespace leitkern {

// QTest::toString allocates the returned buffer with new[], and the caller has to delete it.
inline char* toString(const CompareLine& line)
{
    return QTest::toString(QStringLiteral("{%1, %2, at %3, %4 long}")
                               .arg(line.same ? "same" : "local")
                               .arg(line.number)
                               .arg(line.start)
                               .arg(line.length));
}

// A compare line with its text, as tests write the expected lines down.
struct ShownLine {
    bool same = false;
    int number = 0;
    QString text;

    bool operator==(const ShownLine&) const = default;
};

// A record without a comparison gives an empty list, just like a comparison without lines.
inline QList<ShownLine> shown_lines(const InstructionRecord& record)
{
    QList<ShownLine> out;
    if (record.compare)
        for (const CompareLine& line : *record.compare)
            out.append({line.same, line.number, record.line_text(line).toString()});
    return out;
}

inline char* toString(const ShownLine& line)
{
    return QTest::toString(
        QStringLiteral("{%1, %2, \"%3\"}").arg(line.same ? "same" : "local").arg(line.number).arg(line.text));
}

inline char* toString(const MeaningfulLine& line)
{
    // The arg call with two strings fills %2 and %3 in one pass, so a text that itself contains
    // "%3" is printed unchanged.
    return QTest::toString(
        QStringLiteral("{%1, \"%2\", \"%3\"}").arg(line.number).arg(line.text, line.normalized));
}

}  // namespace leitkern
