/*
 * Turns instruction records into audit rows and writes finished rows as JSON, CSV or an HTML page.
 * A row joins two things: the contrast counts of a record and its review value, found by the
 * record's review key in a table read from the status file. The counts come either from records
 * already in memory, spread over threads, or from a visitor while a root is being read. Both ways
 * end in the same row builder and in catalogue order. The writers see only the rows, whose review
 * text is already in the chosen language.
 */
#include "contrast/audit.h"

#include "app/json_io.h"
#include "catalogue/text.h"
#include "contrast/contrast.h"
#include "contrast/review_status_store.h"

#include <QHash>

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace leitkern {

namespace {

QString audit_title(const QString& lang)
{
    return lang == QLatin1String("de") ? QStringLiteral("Zuded-Evozorora Prüfbericht")
                                       : QStringLiteral("Codex Leitkern audit report");
}

// The order is that of the cells in audit_html, where "Additions" stands over right_only and the
// path comes last. A column added or moved here must change there too, since nothing checks that
// the two lists agree.
QList<QString> audit_headers(const QString& lang)
{
    if (lang == QLatin1String("de")) {
        return {QStringLiteral("Quelle"),   QStringLiteral("Projekt"), QStringLiteral("Datei"),
                QStringLiteral("Review"),   QStringLiteral("Ampel"),   QStringLiteral("Abdeckung"),
                QStringLiteral("Kritisch"), QStringLiteral("Zusätze"), QStringLiteral("Pfad")};
    }
    return {QStringLiteral("Source"),   QStringLiteral("Project"),       QStringLiteral("File"),
            QStringLiteral("Review"),   QStringLiteral("Traffic light"), QStringLiteral("Coverage"),
            QStringLiteral("Critical"), QStringLiteral("Additions"),     QStringLiteral("Path")};
}

// Names the thirteen fields in the order audit_csv joins them. The names are the same in both
// languages, although the review values below them are display text of one language.
const QLatin1String
    CSV_HEADER("source;project;title;path;review;ampel;coverage;original;covered;critical;left_only;"
               "right_only;code_rows");

// The review value of each file by its key. The status file can list many files; a hash
// keeps the lookup per record constant. The first entry of a key wins, as in a linear lookup.
QHash<QString, QString> review_values(const QString& root)
{
    const ReviewStatuses statuses = ReviewStatusStore(root).load_review_statuses();
    QHash<QString, QString> by_key;
    by_key.reserve(statuses.size());
    for (const ReviewStatusEntry& entry : statuses) {
        // QHash::insert replaces the value of a key it already holds, so without this test the
        // last entry of a key would win.
        if (!by_key.contains(entry.key))
            by_key.insert(entry.key, entry.value);
    }
    return by_key;
}

AuditRow row_of(const InstructionRecord& record, const ContrastMetrics& metrics,
                const QHash<QString, QString>& by_key, const QString& lang)
{
    const QString key = review_key(&record);
    AuditRow row;
    row.source = record.project;
    row.project = record.project;
    row.title = record.title;
    row.path = key;
    // A record with no entry in the status file counts as unreviewed. The value is turned into
    // display text here, so `lang` shows in the JSON and CSV reports too.
    row.review = ReviewStatusStore::review_to_display(by_key.value(key, REVIEW_UNREVIEWED), lang);
    row.ampel = metrics.ampel;
    row.coverage = metrics.coverage;
    row.original = metrics.original;
    row.covered = metrics.covered;
    row.critical = metrics.critical;
    row.left_only = metrics.left_only;
    row.right_only = metrics.right_only;
    row.code_rows = metrics.code_rows;
    return row;
}

}  // namespace

QList<AuditRow> audit_rows(const QList<InstructionRecord>& records, const QString& root, const QString& lang)
{
    // An empty progress is never called in metrics_of and so cannot stop the work, which is why
    // the result can be dereferenced without a test.
    return *audit_rows(records, root, lang, WorkProgress());
}

namespace {

// The contrast of each record is independent of every other and takes nearly all of the
// report's time, so it is computed on all cores, in catalogue order. Nothing when
// `progress` stopped the work.
std::optional<std::vector<ContrastMetrics>> metrics_of(const QList<InstructionRecord>& records,
                                                       const WorkProgress& progress)
{
    // Has its full size before a thread starts and is not resized later. Each thread writes only
    // the elements whose index it drew, so the results need no lock.
    std::vector<ContrastMetrics> all_metrics(static_cast<std::size_t>(records.size()));
    std::atomic<qsizetype> next{0};
    std::atomic<qsizetype> finished{0};
    std::atomic<bool> stopped{false};
    auto work = [&] {
        // The atomic counter gives each index to one thread only. With three records and two
        // threads it hands out 0, 1 and 2, then 3 and 4, which end the two loops. After a stop the
        // other threads still finish the record they are working on.
        for (qsizetype i = next++; i < records.size() && !stopped; i = next++) {
            // Called on whichever thread drew the record, possibly on several at once, so the
            // callback must stand that. The count is taken before the contrast is computed: three
            // records report 0, 1 and 2, not necessarily in that order.
            if (progress && !progress(finished++, records.size())) {
                stopped = true;
                break;
            }
            all_metrics[static_cast<std::size_t>(i)] = semantic_contrast_metrics(records[i]);
        }
    };
    // hardware_concurrency may return 0 when the number is unknown; the calling thread then does
    // the work alone.
    const qsizetype cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> threads;
    // Starts at 1 because the calling thread works as well. Eight cores and three records give two
    // extra threads; one record or none gives no extra thread.
    for (qsizetype t = 1; t < std::min(cores, records.size()); ++t)
        threads.emplace_back(work);
    work();
    // The threads use this function's locals by reference, so all must have ended before the
    // results are read or the function returns.
    for (std::thread& t : threads)
        t.join();
    // The last call reports the full count, such as 3 of 3, from the calling thread. It can still
    // refuse, and then the finished results are dropped.
    if (stopped || (progress && !progress(records.size(), records.size())))
        return std::nullopt;
    return all_metrics;
}

}  // namespace

std::optional<QList<AuditRow>> audit_rows(const QList<InstructionRecord>& records, const QString& root,
                                          const QString& lang, const WorkProgress& progress)
{
    const QHash<QString, QString> by_key = review_values(root);
    const std::optional<std::vector<ContrastMetrics>> all_metrics = metrics_of(records, progress);
    if (!all_metrics)
        return std::nullopt;
    QList<AuditRow> rows;
    rows.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i)
        rows.append(row_of(records[i], (*all_metrics)[static_cast<std::size_t>(i)], by_key, lang));
    return rows;
}

QList<AuditRow> audit_rows_of_root(const QString& root, const QString& lang)
{
    // By the file's place among the project files; nothing where a file could not be read.
    std::vector<std::optional<ContrastMetrics>> project_metrics;
    ProjectVisitor visitor;
    // Must run before the first visit, because visit writes by place into the vector sized here.
    // Threads that visit different places touch different elements.
    visitor.start = [&](const QList<InstructionRecord>&, qsizetype project_files) {
        project_metrics.resize(static_cast<std::size_t>(project_files));
    };
    visitor.visit = [&](qsizetype place, const InstructionRecord* record) {
        // A file without a record leaves its slot empty, so the places of the files after it do
        // not shift.
        if (record)
            project_metrics[static_cast<std::size_t>(place)] = semantic_contrast_metrics(*record);
        return false;
    };
    Catalogue catalogue;
    _build_data(catalogue, root, CatalogueContent::TextsOnly, {}, visitor);

    // The central files kept their texts; they come first in the catalogue.
    qsizetype centrals = 0;
    while (centrals < catalogue.records.size() && catalogue.records[centrals].is_central())
        ++centrals;
    const std::vector<ContrastMetrics> central_metrics = *metrics_of(catalogue.records.first(centrals), {});
    const QHash<QString, QString> by_key = review_values(root);
    QList<AuditRow> rows;
    rows.reserve(catalogue.records.size());
    for (qsizetype i = 0; i < centrals; ++i)
        rows.append(row_of(catalogue.records[i], central_metrics[static_cast<std::size_t>(i)], by_key, lang));
    // Steps on only for slots that hold metrics, which needs the catalogue to list the files that
    // were read, and only those, in the order of their places. With two central files and the
    // slots A, empty, C, A takes record 2 and C record 3. Stepping on for the empty slot would
    // give C's counts to another record.
    qsizetype next = centrals;
    for (const std::optional<ContrastMetrics>& metrics : project_metrics) {
        if (metrics)
            rows.append(row_of(catalogue.records[next++], *metrics, by_key, lang));
    }
    return rows;
}

QByteArray audit_json(const QList<AuditRow>& rows)
{
    // ordered_json keeps the keys in the order they are set below. Starting from an explicit array
    // makes a report without rows an empty array and not null.
    ordered_json data = ordered_json::array();
    for (const AuditRow& row : rows) {
        ordered_json item = ordered_json::object();
        item["source"] = to_std(row.source);
        item["project"] = to_std(row.project);
        item["title"] = to_std(row.title);
        item["path"] = to_std(row.path);
        item["review"] = to_std(row.review);
        item["ampel"] = to_std(to_text(row.ampel));
        item["coverage"] = row.coverage;
        item["original"] = row.original;
        item["covered"] = row.covered;
        item["critical"] = row.critical;
        item["left_only"] = row.left_only;
        item["right_only"] = row.right_only;
        item["code_rows"] = row.code_rows;
        data.push_back(std::move(item));
    }
    return encode_text(dump_json(data));
}

// Quotes a field only when it holds the separator, a quote or a line end, and doubles the quotes
// inside it: a;"b" becomes "a;""b""". Other text, an empty one included, goes in unchanged.
void append_csv_field(QString& out, const QString& text)
{
    const bool quote = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return u == ';' || u == '"' || u == '\r' || u == '\n';
    });
    if (!quote) {
        out += text;
        return;
    }
    QString doubled = text;
    doubled.replace(QLatin1Char('"'), QLatin1String("\"\""));
    out += QLatin1Char('"') + doubled + QLatin1Char('"');
}

QString csv_field(const QString& text)
{
    QString out;
    append_csv_field(out, text);
    return out;
}

QByteArray audit_csv(const QList<AuditRow>& rows)
{
    // CR LF on every platform and no further line-end conversion: spreadsheet programs
    // expect it, and a CR or LF inside a quoted value must stay as it is.
    const QLatin1String crlf("\r\n");
    QString out = CSV_HEADER + crlf;
    for (const AuditRow& row : rows) {
        // The order must match CSV_HEADER. The counts skip csv_field because digits and a minus
        // sign never need quoting.
        const QStringList fields = {
            csv_field(row.source),          csv_field(row.project),
            csv_field(row.title),           csv_field(row.path),
            csv_field(row.review),          csv_field(to_text(row.ampel)),
            QString::number(row.coverage),  QString::number(row.original),
            QString::number(row.covered),   QString::number(row.critical),
            QString::number(row.left_only), QString::number(row.right_only),
            QString::number(row.code_rows),
        };
        out += fields.join(QLatin1Char(';')) + crlf;
    }
    return out.toUtf8();
}

// Goes over the source once and never over its own output, so the ampersand of an inserted entity
// is not escaped again. `run` is the start of the text not yet copied: for a<b, position 1 appends
// "a" and the entity and sets `run` to 2, and the end appends "b".
void append_html_escaped(QString& out, QStringView text)
{
    // Each character the pages escape, with its entity; all of them lie at or below '>'.
    static constexpr std::pair<char16_t, QLatin1StringView> ENTITIES[] = {
        {u'&', QLatin1StringView("&amp;")},   {u'<', QLatin1StringView("&lt;")},
        {u'>', QLatin1StringView("&gt;")},    {u'"', QLatin1StringView("&quot;")},
        {u'\'', QLatin1StringView("&#x27;")},
    };
    // The runs between them go in whole.
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // Letters all lie above this bound and skip the search; digits and spaces lie below it and
        // are looked up in vain.
        if (u > u'>')
            continue;
        const auto* entity = std::find_if(std::begin(ENTITIES), std::end(ENTITIES),
                                          [u](const auto& e) { return e.first == u; });
        if (entity == std::end(ENTITIES))
            continue;
        out += text.sliced(run, i - run);
        out += entity->second;
        run = i + 1;
    }
    // The rest after the last entity, or the whole text when nothing was escaped.
    out += text.sliced(run);
}

QString html_escape(const QString& text)
{
    QString out;
    // Leaves an eighth of spare room for entities, 90 characters for a text of 80; a longer result
    // just grows the string.
    out.reserve(text.size() + text.size() / 8);
    append_html_escaped(out, text);
    return out;
}

// Escapes the title and the headers, but puts `code` and `extra_style` in as they are, so the
// caller must pass text that fits an attribute and a style sheet. The table body stays open for
// the caller to fill and close.
QString html_report_head(const QString& code, const QString& title, const QStringList& headers,
                         const QString& extra_style)
{
    const QString escaped = html_escape(title);
    QString out = QLatin1String("<!doctype html><html lang=\"") + code +
                  QLatin1String("\"><meta charset=\"utf-8\"><title>") + escaped +
                  QLatin1String("</title><style>body{font:14px Tahoma,Arial,sans-serif;margin:24px}"
                                "table{border-collapse:collapse;width:100%;table-layout:fixed}"
                                "th,td{border:1px solid #999;padding:6px;vertical-align:top;"
                                "overflow-wrap:anywhere}th{position:sticky;top:0;background:#d6d3ce}") +
                  extra_style + QLatin1String("</style><h1>") + escaped +
                  QLatin1String("</h1><table><thead><tr>");
    for (const QString& header : headers)
        out += QLatin1String("<th>") + html_escape(header) + QLatin1String("</th>");
    out += QLatin1String("</tr></thead><tbody>");
    return out;
}

QByteArray audit_html(const QList<AuditRow>& rows, const QString& lang)
{
    // Any language but "de" becomes "en", in step with the title and headers, which fall back to
    // English in the same way.
    const QString code = lang == QLatin1String("de") ? QStringLiteral("de") : QStringLiteral("en");
    QString out = html_report_head(code, audit_title(lang), audit_headers(lang));
    bool first = true;
    for (const AuditRow& row : rows) {
        // The line break goes between rows only, so none follows the last one.
        if (!first)
            out += QLatin1Char('\n');
        first = false;
        out += QLatin1String("<tr>");
        const QStringList cells = {row.source,
                                   row.project,
                                   row.title,
                                   row.review,
                                   to_text(row.ampel),
                                   QString::number(row.coverage),
                                   QString::number(row.critical),
                                   QString::number(row.right_only),
                                   row.path};
        for (const QString& cell : cells)
            out += QLatin1String("<td>") + html_escape(cell) + QLatin1String("</td>");
        out += QLatin1String("</tr>");
    }
    out += QLatin1String("</tbody></table></html>");
    return encode_text(out);
}

// The format is matched exactly, so "JSON" in capitals gives the HTML page. `lang` should be the
// one the rows were built with, or the headers and the review values will differ in language.
QByteArray audit_report(const QList<AuditRow>& rows, const QString& format, const QString& lang)
{
    if (format == QLatin1String("json"))
        return audit_json(rows);
    if (format == QLatin1String("csv"))
        return audit_csv(rows);
    return audit_html(rows, lang);
}

}  // namespace leitkern
