#include "repetitions/repeat_report.h"

#include "app/platform.h"
#include "catalogue/json_stream.h"
#include "catalogue/text.h"
#include "contrast/audit.h"

#include <QStringList>

#include <cmath>

namespace leitkern {

namespace {

const QLatin1String CSV_HEADER("id;kind;wording;projects;project;path;line;text;similarity");

// Similarities are shown with two decimals, cut rather than rounded, so that a member
// never appears to reach the threshold it missed.
QString similarity_text(double similarity)
{
    return QString::number(std::floor(similarity * 100.0) / 100.0, 'f', 2);
}

QString page_title(const QString& lang)
{
    return lang == QLatin1String("de") ? QStringLiteral("Zuded-Evozorora Wiederholungen")
                                       : QStringLiteral("Codex Leitkern repetitions");
}

QStringList headers(const QString& lang)
{
    if (lang == QLatin1String("de"))
        return {QStringLiteral("Art"), QStringLiteral("Projekte"), QStringLiteral("Wortlaut"),
                QStringLiteral("Vorkommen")};
    return {QStringLiteral("Kind"), QStringLiteral("Projects"), QStringLiteral("Wording"),
            QStringLiteral("Occurrences")};
}

}  // namespace

void write_repeats_json(const QList<RepeatRow>& rows, const std::function<void(const QByteArray&)>& write)
{
    // The layout's line feeds become the platform's line ends, as encode_text makes them;
    // line feeds inside strings are escaped and stay as they are.
    const QByteArray line_end = platform::native_line_end().toUtf8();
    JsonStream json([&](const QByteArray& bytes) {
        if (line_end == "\n")
            write(bytes);
        else
            write(QByteArray(bytes).replace('\n', line_end));
    });
    json.begin_array();
    for (const RepeatRow& row : rows) {
        json.begin_object();
        json.key("id");
        json.value(row.id);
        json.key("kind");
        json.value(repeat_kind_name(row.kind));
        json.key("wording");
        json.value(row.wording);
        json.key("projects");
        json.value(static_cast<long long>(row.projects));
        json.key("occurrences");
        json.begin_array();
        for (const RepeatOccurrence& o : row.occurrences)
            json.object({{"path", path_to_json(o.path)}, {"line", static_cast<long long>(o.line)}});
        json.end_array();
        if (row.kind == RepeatKind::Meaning) {
            json.key("members");
            json.begin_array();
            for (const RepeatMember& m : row.members) {
                json.begin_object();
                json.key("wording");
                json.value(m.wording);
                json.key("similarity");
                json.value(m.similarity);
                json.key("projects");
                json.value(static_cast<long long>(m.projects));
                json.end_object();
            }
            json.end_array();
        }
        json.end_object();
    }
    json.end_array();
    json.finish();
}

QByteArray repeats_json(const QList<RepeatRow>& rows)
{
    QByteArray out;
    write_repeats_json(rows, [&](const QByteArray& bytes) { out += bytes; });
    return out;
}

QByteArray repeats_csv(const QList<RepeatRow>& rows)
{
    const QLatin1String crlf("\r\n");
    QString out = CSV_HEADER + crlf;
    for (const RepeatRow& row : rows) {
        for (const RepeatOccurrence& o : row.occurrences) {
            const QStringList fields = {csv_field(row.id),
                                        csv_field(repeat_kind_name(row.kind)),
                                        csv_field(row.wording),
                                        QString::number(row.projects),
                                        csv_field(o.project),
                                        csv_field(path_to_json(o.path)),
                                        QString::number(o.line),
                                        csv_field(o.text),
                                        similarity_text(o.similarity)};
            out += fields.join(QLatin1Char(';')) + crlf;
        }
    }
    return out.toUtf8();
}

QByteArray repeats_html(const QList<RepeatRow>& rows, const QString& lang)
{
    const QString code = lang == QLatin1String("de") ? QStringLiteral("de") : QStringLiteral("en");
    QString out = html_report_head(
        code, page_title(code), headers(code),
        QStringLiteral("th:nth-child(1),th:nth-child(2){width:12%}ul{margin:0;padding-left:18px}"));
    bool first = true;
    for (const RepeatRow& row : rows) {
        if (!first)
            out += QLatin1Char('\n');
        first = false;
        out += QLatin1String("<tr><td>") + html_escape(repeat_kind_label(row.kind, code)) +
               QLatin1String("</td><td>") + QString::number(row.projects) + QLatin1String("</td><td>") +
               html_escape(row.wording) + QLatin1String("</td><td><ul>");
        for (const RepeatOccurrence& o : row.occurrences) {
            out += QLatin1String("<li>") + html_escape(path_to_json(o.path)) + QLatin1Char(':') +
                   QString::number(o.line);
            if (row.kind == RepeatKind::Meaning)
                out += QLatin1String(" (") + similarity_text(o.similarity) + QLatin1Char(')');
            out += QLatin1String("<br>") + html_escape(o.text) + QLatin1String("</li>");
        }
        out += QLatin1String("</ul></td></tr>");
    }
    out += QLatin1String("</tbody></table></html>");
    return encode_text(out);
}

QByteArray repeats_report(const QList<RepeatRow>& rows, const QString& format, const QString& lang)
{
    if (format == QLatin1String("json"))
        return repeats_json(rows);
    if (format == QLatin1String("csv"))
        return repeats_csv(rows);
    return repeats_html(rows, lang);
}

}  // namespace leitkern
