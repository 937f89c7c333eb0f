#include "repetitions/repeat_report.h"

#include "app/ordered_work.h"
#include "app/platform.h"
#include "catalogue/json_stream.h"
#include "catalogue/text.h"
#include "contrast/audit.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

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

// Hands what `report` writes to a whole array of bytes.
QByteArray collected(const std::function<void(const std::function<void(const QByteArray&)>&)>& report)
{
    QByteArray out;
    report([&](const QByteArray& bytes) { out += bytes; });
    return out;
}

void write_row(JsonStream& json, const RepeatRow& row)
{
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

}  // namespace

void write_repeats_json(const QList<RepeatRow>& rows, const std::function<void(const QByteArray&)>& write)
{
    // The layout's line feeds become the platform's line ends, as encode_text makes them;
    // line feeds inside strings are escaped and stay as they are.
    const QByteArray line_end = platform::native_line_end().toUtf8();
    const auto out = [&](const QByteArray& bytes) {
        if (line_end == "\n")
            write(bytes);
        else
            write(QByteArray(bytes).replace('\n', line_end));
    };
    // A large root's report holds a million occurrences: runs of rows are written on all
    // cores, each as the continuation of the array after the rows before it, and handed on
    // in order.
    constexpr qsizetype RUN = 256;
    const qsizetype runs = (rows.size() + RUN - 1) / RUN;
    std::vector<QByteArray> written(static_cast<std::size_t>(runs));
    out(QByteArrayLiteral("["));
    compute_in_order(
        runs, 1,
        [&](qsizetype r) {
            QByteArray& piece = written[static_cast<std::size_t>(r)];
            JsonStream json([&piece](const QByteArray& bytes) { piece += bytes; }, r * RUN);
            for (qsizetype i = r * RUN; i < std::min(rows.size(), (r + 1) * RUN); ++i)
                write_row(json, rows[i]);
            json.finish();
        },
        [&](qsizetype r) { out(std::exchange(written[static_cast<std::size_t>(r)], {})); });
    JsonStream json(out, rows.size());
    json.end_array();
    json.finish();
}

QByteArray repeats_json(const QList<RepeatRow>& rows)
{
    return collected([&](const auto& write) { write_repeats_json(rows, write); });
}

namespace {

// Text gathered a little at a time and handed on as UTF-8 once a piece is large enough, so
// that a report of a million occurrences never exists whole. Pieces end only where a caller
// says an item ends, never inside a character.
class TextPieces {
public:
    // `line_end` replaces each line feed written through text(); empty keeps it.
    TextPieces(const std::function<void(const QByteArray&)>& write, QString line_end = {})
        : write_(write), line_end_(std::move(line_end))
    {
        text_.reserve(PIECE + PIECE / 4);
    }

    QString& text() { return text_; }

    void item_done()
    {
        if (text_.size() >= PIECE)
            flush();
    }

    void flush()
    {
        if (text_.isEmpty())
            return;
        if (!line_end_.isEmpty())
            text_.replace(QLatin1Char('\n'), line_end_);
        write_(text_.toUtf8());
        text_.clear();
    }

private:
    static constexpr qsizetype PIECE = qsizetype(1) << 19;
    const std::function<void(const QByteArray&)>& write_;
    const QString line_end_;
    QString text_;
};

// The similarity of most occurrences of a row is that of the one before.
class SimilarityTexts {
public:
    const QString& operator()(double similarity)
    {
        if (text_.isNull() || similarity != last_) {
            last_ = similarity;
            text_ = similarity_text(similarity);
        }
        return text_;
    }

private:
    double last_ = 0;
    QString text_;
};

void write_csv(const QList<RepeatRow>& rows, const std::function<void(const QByteArray&)>& write)
{
    // CR LF on every platform, as in the audit's CSV.
    const QLatin1String crlf("\r\n");
    TextPieces pieces(write);
    QString& out = pieces.text();
    out += CSV_HEADER + crlf;
    SimilarityTexts similarity;
    QString row_fields;
    for (const RepeatRow& row : rows) {
        // id, kind, wording and projects are the same on every line of a row.
        row_fields.clear();
        append_csv_field(row_fields, row.id);
        row_fields += QLatin1Char(';');
        append_csv_field(row_fields, repeat_kind_name(row.kind));
        row_fields += QLatin1Char(';');
        append_csv_field(row_fields, row.wording);
        row_fields += QLatin1Char(';') + QString::number(row.projects) + QLatin1Char(';');
        for (const RepeatOccurrence& o : row.occurrences) {
            out += row_fields;
            append_csv_field(out, o.project);
            out += QLatin1Char(';');
            append_csv_field(out, path_to_json(o.path));
            out += QLatin1Char(';');
            out += QString::number(o.line);
            out += QLatin1Char(';');
            append_csv_field(out, o.text);
            out += QLatin1Char(';');
            out += similarity(o.similarity);
            out += crlf;
            pieces.item_done();
        }
    }
    pieces.flush();
}

void write_html(const QList<RepeatRow>& rows, const QString& lang,
                const std::function<void(const QByteArray&)>& write)
{
    const QString code = lang == QLatin1String("de") ? QStringLiteral("de") : QStringLiteral("en");
    // The page's line feeds become the platform's line ends, as encode_text makes them.
    const QString line_end = platform::native_line_end();
    TextPieces pieces(write, line_end == QLatin1String("\n") ? QString() : line_end);
    QString& out = pieces.text();
    out += html_report_head(
        code, page_title(code), headers(code),
        QStringLiteral("th:nth-child(1),th:nth-child(2){width:12%}ul{margin:0;padding-left:18px}"));
    SimilarityTexts similarity;
    bool first = true;
    for (const RepeatRow& row : rows) {
        if (!first)
            out += QLatin1Char('\n');
        first = false;
        out += QLatin1String("<tr><td>") + html_escape(repeat_kind_label(row.kind, code)) +
               QLatin1String("</td><td>") + QString::number(row.projects) + QLatin1String("</td><td>") +
               html_escape(row.wording) + QLatin1String("</td><td><ul>");
        for (const RepeatOccurrence& o : row.occurrences) {
            out += QLatin1String("<li>");
            append_html_escaped(out, path_to_json(o.path));
            out += QLatin1Char(':');
            out += QString::number(o.line);
            if (row.kind == RepeatKind::Meaning) {
                out += QLatin1String(" (");
                out += similarity(o.similarity);
                out += QLatin1Char(')');
            }
            out += QLatin1String("<br>");
            append_html_escaped(out, o.text);
            out += QLatin1String("</li>");
            pieces.item_done();
        }
        out += QLatin1String("</ul></td></tr>");
    }
    out += QLatin1String("</tbody></table></html>");
    pieces.flush();
}

}  // namespace

QByteArray repeats_csv(const QList<RepeatRow>& rows)
{
    return collected([&](const auto& write) { write_csv(rows, write); });
}

QByteArray repeats_html(const QList<RepeatRow>& rows, const QString& lang)
{
    return collected([&](const auto& write) { write_html(rows, lang, write); });
}

QByteArray repeats_report(const QList<RepeatRow>& rows, const QString& format, const QString& lang)
{
    return collected([&](const auto& write) { write_repeats_report(rows, format, lang, write); });
}

void write_repeats_report(const QList<RepeatRow>& rows, const QString& format, const QString& lang,
                          const std::function<void(const QByteArray&)>& write)
{
    if (format == QLatin1String("json"))
        write_repeats_json(rows, write);
    else if (format == QLatin1String("csv"))
        write_csv(rows, write);
    else
        write_html(rows, lang, write);
}

}  // namespace leitkern
