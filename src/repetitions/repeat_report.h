#pragma once

#include "repetitions/repetitions.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

namespace leitkern {

// The exact bytes of a repetitions report, so the window and the command line agree.
// JSON: an array of rows with id, kind, wording, projects and occurrences (path, line);
// "same meaning" rows also list their members with their similarity to the centre.
QByteArray repeats_json(const QList<RepeatRow>& rows);
// The same bytes handed to `write` piece by piece, so a large report never exists whole.
void write_repeats_json(const QList<RepeatRow>& rows, const std::function<void(const QByteArray&)>& write);
// One line per occurrence, ";"-separated, CR LF line ends.
QByteArray repeats_csv(const QList<RepeatRow>& rows);
// A standalone page in the audit report's look; `lang` is "de" or "en".
QByteArray repeats_html(const QList<RepeatRow>& rows, const QString& lang);
// "json", "csv", anything else: the HTML page.
QByteArray repeats_report(const QList<RepeatRow>& rows, const QString& format, const QString& lang);
// The same bytes as repeats_report, handed to `write` piece by piece.
void write_repeats_report(const QList<RepeatRow>& rows, const QString& format, const QString& lang,
                          const std::function<void(const QByteArray&)>& write);

}  // namespace leitkern
