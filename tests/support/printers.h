#pragma once

#include "catalogue/catalogue.h"

#include <QTest>

// Readable values in failed comparisons of our own structs.
namespace leitkern {

inline char* toString(const CompareLine& line)
{
    return QTest::toString(
        QStringLiteral("{%1, %2, \"%3\"}").arg(line.same ? "same" : "local").arg(line.number).arg(line.text));
}

inline char* toString(const MeaningfulLine& line)
{
    return QTest::toString(
        QStringLiteral("{%1, \"%2\", \"%3\"}").arg(line.number).arg(line.text, line.normalized));
}

}  // namespace leitkern
