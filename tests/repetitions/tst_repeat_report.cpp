/*
 * Checks the CSV, HTML and JSON reports made from repeat rows. Two small hand-made rows are
 * compared with literal text, so layout, quoting, escaping and number format are pinned down.
 * Larger generated inputs are then compared with an expectation built inside the test, to show
 * that output made in pieces or in runs reads the same as output made in one go. The tests share
 * no state; sample_rows hands out fresh rows on every call.
 */
#include "repetitions/repeat_report.h"

#include "app/json_io.h"
#include "app/platform.h"
#include "catalogue/text.h"
#include "contrast/audit.h"

#include <QStringDecoder>
#include <QTest>

using namespace leitkern;

namespace {

// The order of the two rows matters: the tests expect the repeated row first, and
// json_of_many_rows_is_the_document picks them by index. Only the meaning row has members, and
// their occurrences are the same two as the row's own.
QList<RepeatRow> sample_rows()
{
    // The "&" in the wording must be escaped in HTML and the ";" forces quotes in CSV, so this one
    // row exercises both.
    RepeatRow repeated{"aaaaaaaaaaaa",
                       RepeatKind::Repeated,
                       "tests & commit; immer",
                       2,
                       {{"alpha", "/r/alpha/AGENTS.md", 3, "- Tests & Commit; immer", 1.0},
                        {"beta", "/r/beta/AGENTS.md", 1, "- Tests & Commit; immer", 1.0}},
                       {}};
    RepeatOccurrence centre{"alpha", "/r/alpha/AGENTS.md", 4, "- Version erhöhen und prüfen.", 1.0};
    // 0.759 tells the formats apart: JSON must keep it whole, while CSV and HTML are expected to
    // show 0.75, which is cut after two decimals and not rounded to 0.76.
    RepeatOccurrence other{"gamma", "/r/gamma/AGENTS.md", 2, "- Version erhöhen und testen.", 0.759};
    RepeatRow meaning{"bbbbbbbbbbbb",
                      RepeatKind::Meaning,
                      "version erhöhen und prüfen.",
                      2,
                      {centre, other},
                      {{"version erhöhen und prüfen.", 1.0, 1, {centre}},
                       {"version erhöhen und testen.", 0.759, 1, {other}}}};
    return {repeated, meaning};
}

}  // namespace

// Qt Test runs the private slots; a slot whose name ends in _data fills the table for the slot of
// the same name, which then runs once for each table row.
class TestRepeatReport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void json_rows()
    {
        const QString json = QString::fromUtf8(repeats_json(sample_rows()));
        QVERIFY(json.startsWith("[\n  {\n    \"id\": \"aaaaaaaaaaaa\",\n    \"kind\": \"repeated\",\n"
                                "    \"wording\": \"tests & commit; immer\",\n    \"projects\": 2,\n"
                                "    \"occurrences\": [\n      {\n        \"path\": \"/r/alpha/AGENTS.md\",\n"
                                "        \"line\": 3\n      },"));
        QVERIFY(json.contains("\"kind\": \"meaning\""));
        QVERIFY(json.contains("\"members\": ["));
        QVERIFY(
            json.contains("\"wording\": \"version erhöhen und testen.\",\n        \"similarity\": 0.759"));
        QVERIFY(!json.endsWith('\n'));
        QCOMPARE(repeats_json({}), QByteArray("[]"));
    }

    void csv_lines()
    {
        const QByteArray csv = repeats_csv(sample_rows());
        // Splitting at LF leaves the CR at the end of each line, which is why the expected lines
        // below end in "\r".
        const QList<QByteArray> lines = csv.split('\n');
        QCOMPARE(lines.size(), 6);  // header, four occurrences, empty tail after the last CR LF
        QCOMPARE(lines[0], QByteArray("id;kind;wording;projects;project;path;line;text;similarity\r"));
        // Only the two fields that hold a semicolon are quoted; the "&" stays as it is in CSV.
        QCOMPARE(lines[1],
                 QByteArray("aaaaaaaaaaaa;repeated;\"tests & commit; immer\";2;alpha;/r/alpha/AGENTS.md;3;"
                            "\"- Tests & Commit; immer\";1.00\r"));
        // Index 4 is the last occurrence: the header is 0, the repeated row fills 1 and 2, and the
        // centre of the meaning row is 3.
        QCOMPARE(QString::fromUtf8(lines[4]),
                 QString("bbbbbbbbbbbb;meaning;version erhöhen und prüfen.;2;gamma;/r/gamma/AGENTS.md;2;"
                         "- Version erhöhen und testen.;0.75\r"));
        // Without rows the header is still written, so an empty report remains a valid table.
        QCOMPARE(repeats_csv({}),
                 QByteArray("id;kind;wording;projects;project;path;line;text;similarity\r\n"));
    }

    void html_page_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("label");
        QTest::newRow("german") << "de"
                                << "Zuded-Evozorora Wiederholungen"
                                << "wiederholt, nicht zentral";
        QTest::newRow("english") << "en"
                                 << "Codex Leitkern repetitions"
                                 << "repeated, not central";
    }
    void html_page()
    {
        QFETCH(QString, lang);
        QFETCH(QString, title);
        QFETCH(QString, label);
        const QString html = QString::fromUtf8(repeats_html(sample_rows(), lang));
        QVERIFY(html.startsWith("<!doctype html><html lang=\"" + lang + "\"><meta charset=\"utf-8\"><title>" +
                                title + "</title>"));
        // The cells come in the order label, projects, wording, and only the label depends on the
        // language.
        QVERIFY(html.contains("<tr><td>" + label + "</td><td>2</td><td>tests &amp; commit; immer</td>"));
        // The similarity follows the line number here, whereas the occurrence of the repeated row
        // below is expected without one.
        QVERIFY(html.contains("/r/gamma/AGENTS.md:2 (0.75)<br>- Version erhöhen und testen.</li>"));
        QVERIFY(html.contains("<li>/r/alpha/AGENTS.md:3<br>- Tests &amp; Commit; immer</li>"));
        // Path and text together hold all five characters that HTML needs escaped, so a field
        // written raw would show up here.
        const RepeatOccurrence marked{"o", "/r/o&'x'/AGENTS.md", 1, "<b>\"a\" & 'b'</b>", 1.0};
        QVERIFY(QString::fromUtf8(
                    repeats_html({RepeatRow{"d", RepeatKind::Repeated, "w", 1, {marked}, {}}}, lang))
                    .contains("<li>/r/o&amp;&#x27;x&#x27;/AGENTS.md:1<br>&lt;b&gt;&quot;a&quot; &amp; "
                              "&#x27;b&#x27;&lt;/b&gt;</li>"));
        QVERIFY(html.endsWith("</tbody></table></html>"));
        // One header row and one row for each of the two sample rows; occurrences and members must
        // not open table rows of their own.
        QCOMPARE(html.count("<tr>"), 3);
    }

    // A large report arrives in several pieces, each whole characters (a character beyond
    // U+FFFF sits on every line), and together they are the report as made in one go: each
    // line the fields of its occurrence, quoted where they hold a separator.
    void large_reports_come_in_whole_pieces_data()
    {
        QTest::addColumn<QString>("format");
        QTest::newRow("csv") << "csv";
        QTest::newRow("html") << "html";
        QTest::newRow("json") << "json";
    }
    void large_reports_come_in_whole_pieces()
    {
        QFETCH(QString, format);
        // Four bytes in UTF-8, so a piece cut at an arbitrary byte could split it.
        const QString astral = QString::fromUcs4(U"\U0001F600");
        RepeatRow row{"cccccccccccc", RepeatKind::Meaning, "regel " + astral, 3, {}, {}};
        QString expected_csv = "id;kind;wording;projects;project;path;line;text;similarity\r\n";
        for (int k = 0; k < 30000; ++k) {
            // Every third text holds quotes and a semicolon and needs CSV quoting, the others do
            // not: k = 3 gives - Regel "3"; and the astral character, k = 4 gives - Regel 4 and
            // the character.
            const QString text = k % 3 == 0 ? QString("- Regel \"" + QString::number(k) + "\"; " + astral)
                                            : QString("- Regel " + QString::number(k) + astral);
            const RepeatOccurrence o{"p" + QString::number(k % 7), "/r/p/AGENTS.md", k + 1, text,
                                     k % 2 ? 0.8 : 1.0};
            row.occurrences << o;
            expected_csv +=
                QStringList{
                    "cccccccccccc",          "meaning",       "regel " + astral,      "3", o.project, o.path,
                    QString::number(o.line), csv_field(text), k % 2 ? "0.80" : "1.00"}
                    .join(';') +
                "\r\n";
        }
        QList<QByteArray> pieces;
        write_repeats_report({row}, format, "de", [&](const QByteArray& piece) { pieces << piece; });
        QVERIFY(pieces.size() > 1);
        QByteArray whole;
        for (const QByteArray& piece : pieces) {
            // A fresh decoder for each piece carries nothing over: if a character were split, the
            // next piece would start with stray continuation bytes and report an error. Decoding
            // runs on conversion to QString, so hasError is asked afterwards.
            QStringDecoder utf8(QStringDecoder::Utf8);
            const QString text = utf8(piece);
            QVERIFY(!utf8.hasError());
            whole += piece;
        }
        QCOMPARE(whole, repeats_report({row}, format, "de"));
        if (format == "csv")
            QCOMPARE(QString::fromUtf8(whole), expected_csv);
        if (format == "html")
            QCOMPARE(QString::fromUtf8(whole).count("<li>"), 30000);
    }

    // Rows are written in runs on several threads and joined: however many rows there are
    // (none, fewer than a run, several runs and a part), the report is the document the
    // JSON library writes of them.
    void json_of_many_rows_is_the_document_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("none") << 0;
        QTest::newRow("one") << 1;
        QTest::newRow("several runs and a part") << 1000;
    }
    void json_of_many_rows_is_the_document()
    {
        QFETCH(int, count);
        const QList<RepeatRow> sample = sample_rows();
        QList<RepeatRow> rows;
        for (int k = 0; k < count; ++k) {
            // Alternates repeated and meaning rows; k = 3 gives the meaning row with "3" appended
            // to its wording and 3 % 5 + 2 = 5 projects.
            RepeatRow row = sample[k % 2];
            row.wording += QString::number(k);
            row.projects = k % 5 + 2;
            rows << row;
        }
        // ordered_json keeps keys in the order of insertion, so the assignments below also fix the
        // key order the report must have.
        ordered_json document = ordered_json::array();
        for (const RepeatRow& row : rows) {
            ordered_json item = ordered_json::object();
            item["id"] = to_std(row.id);
            item["kind"] = to_std(repeat_kind_name(row.kind));
            item["wording"] = to_std(row.wording);
            item["projects"] = row.projects;
            item["occurrences"] = ordered_json::array();
            for (const RepeatOccurrence& o : row.occurrences)
                item["occurrences"].push_back({{"path", to_std(path_to_json(o.path))}, {"line", o.line}});
            // A repeated row has no "members" key at all, not an empty array.
            if (row.kind == RepeatKind::Meaning) {
                item["members"] = ordered_json::array();
                for (const RepeatMember& m : row.members)
                    item["members"].push_back({{"wording", to_std(m.wording)},
                                               {"similarity", m.similarity},
                                               {"projects", m.projects}});
            }
            document.push_back(std::move(item));
        }
        // dump_json breaks lines with LF, so they are turned into the platform's line ends before
        // the comparison.
        QCOMPARE(QString::fromUtf8(repeats_json(rows)),
                 dump_json(document).replace(QLatin1Char('\n'), platform::native_line_end()));
    }
};

// Makes a main without an application object. The moc include after it is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestRepeatReport)
#include "tst_repeat_report.moc"
