/*
 * Tests the audit: how catalogue records become rows with review status and metrics, and how rows
 * become JSON, CSV or HTML. The golden test goes the whole way from a copied fixture folder to
 * report bytes and compares them with stored files, in which a mark replaces the root path. The
 * other tests take single stages, such as rows against metrics computed here, the review column
 * per language, empty reports and the quoting rules. Review statuses must be saved before the rows
 * are computed, because the rows read them from the root.
 */
#include "app/json_io.h"
#include "app/platform.h"
#include "catalogue/catalogue.h"
#include "catalogue/text.h"
#include "contrast/audit.h"
#include "contrast/contrast.h"
#include "contrast/review_status_store.h"
#include "support/temp_root.h"

#include <QDirIterator>
#include <QFile>
#include <QtTest>

using namespace leitkern;

namespace QTest {
// QCOMPARE calls this to print the two values when rows differ, which needs the specialization to
// stand in namespace QTest ahead of its first use. Text fields are parted by bars and numbers by
// slashes, so sample_row ends in 38/8/3/0/5/14/1: coverage, original, covered, critical,
// left_only, right_only, code_rows.
template <> char* toString(const AuditRow& row)
{
    const QString text =
        QStringLiteral("%1|%2|%3|%4|%5|%6|%7/%8/%9/%10/%11/%12/%13")
            .arg(row.source, row.project, row.title, row.path, row.review, to_text(row.ampel))
            .arg(row.coverage)
            .arg(row.original)
            .arg(row.covered)
            .arg(row.critical)
            .arg(row.left_only)
            .arg(row.right_only)
            .arg(row.code_rows);
    // QTest frees the returned text with delete[], so it has to be allocated by qstrdup and must
    // not point into the temporary byte array.
    return qstrdup(text.toUtf8().constData());
}
}  // namespace QTest

namespace {

const QString FIXTURE = QStringLiteral(LEITKERN_TEST_DATA "/audit-root");
const QString GOLDEN_DIR = QStringLiteral(LEITKERN_TEST_DATA "/audit-golden");
const QByteArray ROOT_MARK = "@ROOT@";

// Copies the fixture, hidden files and subfolders included, with its relative paths. Tests work on
// the copy, so the status file that the golden test saves does not end up in the source tree.
void copy_fixture(const TempRoot& root)
{
    QDirIterator it(FIXTURE, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString source = it.next();
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadOnly));
        root.write(QDir(FIXTURE).relativeFilePath(source), file.readAll());
    }
}

// Gives text as it appears between the quotes of a JSON string. dump() returns the quoted form,
// and cutting its first and last character leaves the escaped body: E:\codex becomes E:\\codex.
QByteArray json_string_body(const QString& text)
{
    const std::string quoted = ordered_json(to_std(text)).dump();
    return QByteArray::fromStdString(quoted.substr(1, quoted.size() - 2));
}

// The root folder differs per run; golden files hold a mark in its place.
QByteArray root_text_for(const QString& format, const QString& root)
{
    // Spells the root as the given format writes it. A search for the raw path would miss it in
    // JSON when it holds backslashes, and in HTML when it holds a character such as an ampersand;
    // CSV carries it unescaped.
    const QString native = path_to_json(root);
    if (format == QLatin1String("json"))
        return json_string_body(native);
    if (format == QLatin1String("html"))
        return html_escape(native).toUtf8();
    return native.toUtf8();
}

// A file that cannot be opened reads as empty; the caller checks for that and names the file in
// its message.
QByteArray read_golden(const QString& name)
{
    QFile file(GOLDEN_DIR + QLatin1Char('/') + name);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Fixed values whose numbers agree with one another: 3 of 8 covered is 37.5 percent, given as 38,
// and 8 - 3 leaves the 5 of left_only. Backslashes and an umlaut are there for the escaping and
// encoding checks.
AuditRow sample_row()
{
    AuditRow row;
    row.source = QStringLiteral("Leitkerne");
    row.project = QStringLiteral("Leitkerne");
    row.title = QStringLiteral("AGENTS.md");
    row.path = QStringLiteral("E:\\codex\\AGENTS.md");
    row.review = QStringLiteral("ungeprüft");
    row.ampel = Light::Yellow;
    row.coverage = 38;
    row.original = 8;
    row.covered = 3;
    row.critical = 0;
    row.left_only = 5;
    row.right_only = 14;
    row.code_rows = 1;
    return row;
}

}  // namespace

// The slots ending in _data feed the test of the same name, one run per row. Tests that touch the
// disk create their own root and share no state.
class TestAudit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void golden_reports_data();
    void golden_reports();
    void rows_follow_catalogue_and_metrics();
    void review_column_per_language_data();
    void review_column_per_language();
    void empty_reports_data();
    void empty_reports();
    void csv_quoting_data();
    void csv_quoting();
    void html_escaping_data();
    void html_escaping();
    void json_doubles_backslashes();
    void unknown_format_is_html();
};

// Each row belongs to one stored file, named by language and format: the first one is compared
// with audit-de.json.
void TestAudit::golden_reports_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("lang");

    QTest::newRow("json de") << "json"
                             << "de";
    QTest::newRow("csv de") << "csv"
                            << "de";
    QTest::newRow("html de") << "html"
                             << "de";
    QTest::newRow("json en") << "json"
                             << "en";
    QTest::newRow("csv en") << "csv"
                            << "en";
    QTest::newRow("html en") << "html"
                             << "en";
}

void TestAudit::golden_reports()
{
    QFETCH(QString, format);
    QFETCH(QString, lang);

    TempRoot root;
    copy_fixture(root);
    const ReviewStatusStore store(root.path());
    // Keys are paths in the form path_to_json gives, the same form the rows carry in their path
    // field; another spelling of the path would not be a matching key.
    store.save_review_statuses({
        {path_to_json(root.file(QStringLiteral("Kunde;Nord/AGENTS.md"))), QStringLiteral("rejected")},
        {path_to_json(root.file(QStringLiteral("AGENTS.md"))), QStringLiteral("reviewed")},
        // Stored values are read like display values: any letter case, either language.
        {path_to_json(root.file(QStringLiteral("Team&Süd/anweisung & regeln.md"))),
         QStringLiteral("ANGENOMMEN")},
        {path_to_json(root.file(QStringLiteral("nicht-im-katalog.md"))), QStringLiteral("accepted")},
    });

    // Comes after the statuses are saved, so catalogue and rows are both taken from the finished
    // root.
    const Catalogue catalogue = build_catalogue(root.path());
    const QList<AuditRow> rows = audit_rows(catalogue.records, root.path(), lang);
    // The command line reads the root and computes the rows as it goes, keeping no texts.
    QCOMPARE(audit_rows_of_root(root.path(), lang), rows);
    const QByteArray actual = audit_report(rows, format, lang);

    // JSON and HTML go through write_text (platform line ends); CSV always uses CR LF.
    QByteArray expected_native = actual;
    // Golden files hold plain line feeds for JSON and HTML, so one file serves all platforms. CSV
    // is left alone because its CR LF belongs to the format and has to be stored as it is.
    if (format != QLatin1String("csv"))
        expected_native.replace(platform::native_line_end().toUtf8(), "\n");
    QByteArray generic = expected_native;
    generic.replace(root_text_for(format, root.path()), ROOT_MARK);

    const QString name = QStringLiteral("audit-%1.%2").arg(lang, format);
    // With this variable set, the run writes the golden file from the current output and ends as
    // skipped, since nothing was compared. The new files need to be read before they are kept,
    // because later runs take them as the truth.
    if (qEnvironmentVariableIsSet("LEITKERN_UPDATE_GOLDEN")) {
        QFile out(GOLDEN_DIR + QLatin1Char('/') + name);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(generic);
        QSKIP("golden file written");
    }
    QByteArray expected = read_golden(name);
    QVERIFY2(!expected.isEmpty(), qPrintable(name));
    // The way back from the stored form: the mark becomes this run's root and line feeds become
    // native ones. The report itself stays untouched, so the comparison also covers its real line
    // ends and path escaping.
    expected.replace(ROOT_MARK, root_text_for(format, root.path()));
    if (format != QLatin1String("csv"))
        expected.replace("\n", platform::native_line_end().toUtf8());
    QCOMPARE(actual, expected);
}

// Rebuilds each row from its catalogue record and contrast_metrics and expects the same values in
// the same order. Sizes are compared first, so index i is valid in both lists.
void TestAudit::rows_follow_catalogue_and_metrics()
{
    TempRoot root;
    copy_fixture(root);
    const Catalogue catalogue = build_catalogue(root.path());
    const QList<AuditRow> rows = audit_rows(catalogue.records, root.path(), QStringLiteral("en"));
    QCOMPARE(rows.size(), catalogue.records.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const InstructionRecord& record = catalogue.records[i];
        const ContrastMetrics metrics = contrast_metrics(semantic_contrast_rows(record));
        AuditRow expected;
        // Source and project both come from the record's project field.
        expected.source = record.project;
        expected.project = record.project;
        expected.title = record.title;
        expected.path = path_to_json(record.path);
        // No status was saved in this root, so the column shows the English word for an open
        // review.
        expected.review = QStringLiteral("unreviewed");
        expected.ampel = metrics.ampel;
        expected.coverage = metrics.coverage;
        expected.original = metrics.original;
        expected.covered = metrics.covered;
        expected.critical = metrics.critical;
        expected.left_only = metrics.left_only;
        expected.right_only = metrics.right_only;
        expected.code_rows = metrics.code_rows;
        QCOMPARE(rows[i], expected);
    }
    // Auditing reads the statuses but never creates the status file.
    QVERIFY(!root.exists(QStringLiteral("versionierung")));
}

// The stored value is not echoed but mapped to a status and shown in the report's language:
// Geprüft in the file gives geprüft or reviewed. An unknown value such as ok counts as not
// reviewed.
void TestAudit::review_column_per_language_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("de");
    QTest::addColumn<QString>("en");

    QTest::newRow("no entry") << QString() << QStringLiteral("ungeprüft") << "unreviewed";
    QTest::newRow("reviewed") << "reviewed" << QStringLiteral("geprüft") << "reviewed";
    QTest::newRow("accepted") << "accepted"
                              << "angenommen"
                              << "accepted";
    QTest::newRow("rejected") << "rejected"
                              << "verworfen"
                              << "rejected";
    QTest::newRow("german value in file")
        << QStringLiteral("Geprüft") << QStringLiteral("geprüft") << "reviewed";
    QTest::newRow("unknown value") << "ok" << QStringLiteral("ungeprüft") << "unreviewed";
}

void TestAudit::review_column_per_language()
{
    QFETCH(QString, stored);
    QFETCH(QString, de);
    QFETCH(QString, en);

    TempRoot root;
    const QString path = root.write(QStringLiteral("AGENTS.md"), "- Regel eins.\n");
    // A null string stands for no entry, so that case saves nothing and the rows are computed
    // without a status for the file.
    if (!stored.isNull())
        ReviewStatusStore(root.path()).save_review_statuses({{path_to_json(path), stored}});
    const Catalogue catalogue = build_catalogue(root.path());
    // value(0) gives a default row if the list is empty, so a missing row fails the comparison
    // instead of reading past the end.
    QCOMPARE(audit_rows(catalogue.records, root.path(), QStringLiteral("de")).value(0).review, de);
    QCOMPARE(audit_rows(catalogue.records, root.path(), QStringLiteral("en")).value(0).review, en);
}

// Without rows the frame of each format remains: an empty array with no line end, the CSV header
// with CR LF, and an HTML page with an empty table body. CSV names 13 columns, one per field of
// AuditRow, while the HTML table shows 9.
void TestAudit::empty_reports_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("json") << "json"
                          << "de" << QByteArray("[]");
    QTest::newRow("csv header only")
        << "csv"
        << "de"
        << QByteArray("source;project;title;path;review;ampel;coverage;original;covered;critical;"
                      "left_only;right_only;code_rows\r\n");
    QTest::newRow("html en empty body")
        << "html"
        << "en"
        << QByteArray("<!doctype html><html lang=\"en\"><meta charset=\"utf-8\"><title>Codex Leitkern "
                      "audit report</title><style>body{font:14px Tahoma,Arial,sans-serif;margin:24px}"
                      "table{border-collapse:collapse;width:100%;table-layout:fixed}th,td{border:1px "
                      "solid #999;padding:6px;vertical-align:top;overflow-wrap:anywhere}th{position:"
                      "sticky;top:0;background:#d6d3ce}</style><h1>Codex Leitkern audit report</h1>"
                      "<table><thead><tr><th>Source</th><th>Project</th><th>File</th><th>Review</th>"
                      "<th>Traffic light</th><th>Coverage</th><th>Critical</th><th>Additions</th>"
                      "<th>Path</th></tr></thead><tbody></tbody></table></html>");
    QTest::newRow("html de empty body")
        << "html"
        << "de"
        << QStringLiteral("<!doctype html><html lang=\"de\"><meta charset=\"utf-8\"><title>Zuded-Evozorora "
                          "Prüfbericht</title><style>body{font:14px Tahoma,Arial,sans-serif;margin:24px}"
                          "table{border-collapse:collapse;width:100%;table-layout:fixed}th,td{border:1px "
                          "solid #999;padding:6px;vertical-align:top;overflow-wrap:anywhere}th{position:"
                          "sticky;top:0;background:#d6d3ce}</style><h1>Zuded-Evozorora Prüfbericht</h1>"
                          "<table><thead><tr><th>Quelle</th><th>Projekt</th><th>Datei</th><th>Review</th>"
                          "<th>Ampel</th><th>Abdeckung</th><th>Kritisch</th><th>Zusätze</th>"
                          "<th>Pfad</th></tr></thead><tbody></tbody></table></html>")
               .toUtf8();
}

void TestAudit::empty_reports()
{
    QFETCH(QString, format);
    QFETCH(QString, lang);
    QFETCH(QByteArray, expected);
    QCOMPARE(audit_report({}, format, lang), expected);
}

// The separator is a semicolon, so a field needs quotes only if it holds a semicolon, a double
// quote, CR or LF. Commas, blanks and apostrophes stay bare. Quotes inside are doubled: Build "x"
// becomes "Build ""x""".
void TestAudit::csv_quoting_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("field");

    QTest::newRow("plain") << "Leitkerne"
                           << "Leitkerne";
    QTest::newRow("empty stays bare") << ""
                                      << "";
    QTest::newRow("comma stays bare") << "a,b"
                                      << "a,b";
    QTest::newRow("space stays bare") << " a b "
                                      << " a b ";
    QTest::newRow("semicolon") << "Kunde;Nord"
                               << "\"Kunde;Nord\"";
    QTest::newRow("double quote doubled") << "Build \"x\""
                                          << "\"Build \"\"x\"\"\"";
    QTest::newRow("line feed") << "a\nb"
                               << "\"a\nb\"";
    QTest::newRow("carriage return") << "a\rb"
                                     << "\"a\rb\"";
    QTest::newRow("apostrophe stays bare") << "Bob's"
                                           << "Bob's";
}

void TestAudit::csv_quoting()
{
    QFETCH(QString, value);
    QFETCH(QString, field);
    QCOMPARE(csv_field(value), field);
}

// The ampersand has to be handled before the other characters or in the same pass; replaced last,
// it would turn the &lt; made from an angle bracket into &amp;lt;. Input is taken as plain text,
// so an existing &amp; is escaped once more.
void TestAudit::html_escaping_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("escaped");

    QTest::newRow("ampersand") << "a & b"
                               << "a &amp; b";
    QTest::newRow("angle brackets") << "<b>"
                                    << "&lt;b&gt;";
    QTest::newRow("double quote") << "\"x\""
                                  << "&quot;x&quot;";
    QTest::newRow("apostrophe") << "Bob's"
                                << "Bob&#x27;s";
    QTest::newRow("existing reference escaped again") << "&amp;"
                                                      << "&amp;amp;";
    QTest::newRow("umlaut untouched") << QStringLiteral("Zusätze") << QStringLiteral("Zusätze");
}

void TestAudit::html_escaping()
{
    QFETCH(QString, value);
    QFETCH(QString, escaped);
    QCOMPARE(html_escape(value), escaped);
}

// The same path is written in two ways: JSON doubles its backslashes, CSV keeps them single. The
// literals here double them once more for C++, so four in the source are two in the report.
void TestAudit::json_doubles_backslashes()
{
    const QByteArray json = audit_json({sample_row()});
    QVERIFY(json.contains("\"path\": \"E:\\\\codex\\\\AGENTS.md\""));
    const QByteArray csv = audit_csv({sample_row()});
    QVERIFY(csv.endsWith(QStringLiteral("Leitkerne;Leitkerne;AGENTS.md;E:\\codex\\AGENTS.md;ungeprüft;"
                                        "gelb;38;8;3;0;5;14;1\r\n")
                             .toUtf8()));
}

// An unknown name falls back to HTML without an error at this level. The command line has its own
// check and refuses such a format before a report is made.
void TestAudit::unknown_format_is_html()
{
    const QList<AuditRow> rows = {sample_row()};
    QCOMPARE(audit_report(rows, QStringLiteral("xml"), QStringLiteral("en")),
             audit_html(rows, QStringLiteral("en")));
}

// Runs without an application object, so code tested here must not depend on an event loop.
QTEST_APPLESS_MAIN(TestAudit)
#include "tst_audit.moc"
