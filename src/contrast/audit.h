#pragma once

#include "app/work_progress.h"
#include "catalogue/catalogue.h"
#include "contrast/contrast_values.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace leitkern {

// One line of the audit report: a file's labels, its review value as the user sees it and
// the counts of its contrast.
struct AuditRow {
    QString source;
    QString project;
    QString title;
    QString path;
    QString review;
    Light ampel = Light::Green;
    int coverage = 0;
    int original = 0;
    int covered = 0;
    int critical = 0;
    int left_only = 0;
    int right_only = 0;
    int code_rows = 0;

    bool operator==(const AuditRow&) const = default;
};

// One row per record, in catalogue order. The review statuses of `root` are read once;
// `lang` ("de"/"en") picks the review display values.
QList<AuditRow> audit_rows(const QList<InstructionRecord>& records, const QString& root, const QString& lang);
// The same rows; nothing when `progress` stopped the work.
std::optional<QList<AuditRow>> audit_rows(const QList<InstructionRecord>& records, const QString& root,
                                          const QString& lang, const WorkProgress& progress);

// The rows of the root as it is read: each project file's contrast is computed on the
// thread that read it, and its text is not kept. The same rows as audit_rows over a
// catalogue of `root`.
QList<AuditRow> audit_rows_of_root(const QString& root, const QString& lang);

// The exact bytes of a report file, so the window's export and the command line agree.
QByteArray audit_json(const QList<AuditRow>& rows);
QByteArray audit_csv(const QList<AuditRow>& rows);
QByteArray audit_html(const QList<AuditRow>& rows, const QString& lang);
// "json", "csv", anything else: the HTML page.
QByteArray audit_report(const QList<AuditRow>& rows, const QString& format, const QString& lang);

QString html_escape(const QString& text);
QString csv_field(const QString& text);
// The same, appended to `out`: a report of a million lines makes no string for each.
void append_html_escaped(QString& out, QStringView text);
void append_csv_field(QString& out, const QString& text);
// The opening of an HTML report page up to its table body: language, title, the shared style
// (plus `extra_style`), heading and header row. The audit and the repetitions reports share it.
QString html_report_head(const QString& code, const QString& title, const QStringList& headers,
                         const QString& extra_style = QString());

}  // namespace leitkern
