/*
 * Checks the perfect and contrast subcommands: the first prints the rewritten text of an
 * instruction file, the second a JSON comparison of the original with that text. Small files with
 * known headings and numbering make the output predictable, so it is compared with the library's
 * result, with literal excerpts and through parsed JSON. Bad FILE arguments must end in a usage
 * error with no output.
 */
#include "support/cli_in_process.h"
#include "support/temp_root.h"

#include "catalogue/catalogue.h"
#include "contrast/perfect.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace leitkern;

class TestCliContrast : public QObject {
    Q_OBJECT

    TempSettings settings_;

    CliResult cli(const QStringList& args) { return run_in_process(args); }

private Q_SLOTS:
    void perfect_prints_the_text_byte_for_byte()
    {
        TempRoot root;
        root.write("AGENTS.md", "- zentrale Regel\n");
        // CRLF line ends, a numbered item and trailing blank lines are the input features that
        // could disturb the output bytes.
        const QString path = root.write("demo/AGENTS.md", "# Titel\r\n1) Schritt 2\r\n\r\n\r\n");
        const CliResult r = cli({"perfect", path, "--root", root.path()});
        QCOMPARE(r.exit_code, 0);
        QVERIFY(r.err.isEmpty());

        // The record is filled by hand with what the catalogue should supply for this file: native
        // path separators, the folder as project, and text with plain LF although the file holds
        // CRLF.
        InstructionRecord record;
        record.path = QDir::toNativeSeparators(path);
        record.title = QStringLiteral("AGENTS.md");
        record.project = QStringLiteral("demo");
        record.group = QStringLiteral("Projekt-AGENTS");
        record.text = QStringLiteral("# Titel\n1) Schritt 2\n\n\n");
        QCOMPARE(r.out, perfect_instruction_text(record).toUtf8());
        // The heading moves down to level three to fit under the section, and the item's "1)"
        // becomes a dash while the 2 in its text stays.
        QVERIFY(
            r.out.contains("## Ausfuehrbare Regeln aus der Datei\n\n### Titel\n- Schritt 2\n\n## Umgang"));
        QVERIFY(r.out.endsWith("speichern.\n"));
    }

    void contrast_prints_rows_and_metrics()
    {
        TempRoot root;
        root.write("AGENTS.md", "- zentrale Regel\n");
        const QString path = root.write("demo/AGENTS.md", "# Titel\n1) Schritt 2\n");
        const CliResult r = cli({"contrast", path, "--root", root.path()});
        QCOMPARE(r.exit_code, 0);
        QVERIFY(
            r.out.startsWith("{\n  \"rows\": [\n    {\n      \"left\": \"\",\n      \"right\": \"PERFEKTE"));
        // The row counts as equal although the marker's number 1 is missing on the right; that
        // loss is what the check column flags. Line numbers are written as strings.
        QVERIFY(r.out.contains("    {\n"
                               "      \"left\": \"1) Schritt 2\",\n"
                               "      \"right\": \"- Schritt 2\",\n"
                               "      \"status\": \"equal\",\n"
                               "      \"kind\": \"rule\",\n"
                               "      \"check\": \"kritische Details prüfen\",\n"
                               "      \"left_line\": \"2\",\n"
                               "      \"right_line\": \"16\"\n"
                               "    },\n"));
        // Both original lines are covered, hence 2 of 2 or 100 percent. The light is still "rot",
        // because one critical row outweighs full coverage.
        QVERIFY(r.out.endsWith("  \"metrics\": {\n"
                               "    \"original\": 2,\n"
                               "    \"covered\": 2,\n"
                               "    \"coverage\": 100,\n"
                               "    \"left_only\": 0,\n"
                               "    \"right_only\": 14,\n"
                               "    \"code_rows\": 0,\n"
                               "    \"critical\": 1,\n"
                               "    \"ampel\": \"rot\"\n"
                               "  }\n"
                               "}\n"));
        const QJsonArray rows = QJsonDocument::fromJson(r.out).object().value("rows").toArray();
        // The 14 rows found only on the right plus the 2 paired ones.
        QCOMPARE(rows.size(), 16);
        // The tenth index is the heading pair: a changed heading level alone is rated equivalent,
        // so it does not add to the critical count.
        const QJsonObject heading = rows.at(10).toObject();
        QCOMPARE(heading.value("left").toString(), QStringLiteral("# Titel"));
        QCOMPARE(heading.value("right").toString(), QStringLiteral("### Titel"));
        QCOMPARE(heading.value("check").toString(), QStringLiteral("gleichwertig"));
    }

    // Missing, unknown and surplus files are all usage errors, so each row expects code 2.
    void file_arguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::newRow("perfect without FILE") << QStringList{"perfect"} << 2;
        QTest::newRow("contrast without FILE") << QStringList{"contrast"} << 2;
        QTest::newRow("perfect of a file outside the catalogue") << QStringList{"perfect", "README.md"} << 2;
        QTest::newRow("contrast of a file outside the catalogue")
            << QStringList{"contrast", "README.md"} << 2;
        QTest::newRow("contrast with two files") << QStringList{"contrast", "a.md", "b.md"} << 2;
    }

    void file_arguments()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        TempRoot root;
        root.write("AGENTS.md", "- zentrale Regel\n");
        root.write("README.md", "- keine Anweisung\n");
        const CliResult r = cli(args + QStringList{"--root", root.path()});
        QCOMPARE(r.exit_code, code);
        QVERIFY(r.out.isEmpty());
        // Only the presence of a message is required here, not its wording.
        QVERIFY(!r.err.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCliContrast)
#include "tst_cli_contrast.moc"
