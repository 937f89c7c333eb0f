/*
 * Covers the list command together with the general handling of the command line. Usage errors,
 * help and version run through the real executable, since exit statuses and streams matter there,
 * while the record output is checked in-process against a small root with known text. The usage
 * test is table-driven: a row gives the arguments, the exit code and the start of the error
 * message. A last test counts the records of the example root and checks both ends of their order.
 */
#include "support/cli_in_process.h"
#include "support/cli_runner.h"
#include "support/temp_root.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

// The slots share settings_ because Qt Test runs them on one instance. Its folder is handed to the
// real program and is also searched for a stray settings file.
class TestCliList : public QObject {
    Q_OBJECT

    TempSettings settings_;

    CliResult cli(const QStringList& args) { return run_in_process(args); }
    // Exit statuses and the standard streams of the real program.
    CliResult process(const QStringList& args) { return run_cli(LEITKERN_CLI_PATH, args, settings_.dir()); }

private Q_SLOTS:
    // Every row expects exit code 2; the rows differ in the message, which is compared by its
    // start so that the wording behind it stays free.
    void usage_and_exit_codes_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err_start");
        QTest::newRow("no subcommand") << QStringList{} << 2 << "leitkern-cli:";
        QTest::newRow("unknown subcommand")
            << QStringList{"zaubern"} << 2 << "leitkern-cli: unbekannter Befehl";
        QTest::newRow("unknown option")
            << QStringList{"list", "--bunt"} << 2 << "leitkern-cli: unbekannte Option";
        QTest::newRow("option without value") << QStringList{"list", "--root"} << 2 << "leitkern-cli: --root";
        QTest::newRow("bad language") << QStringList{"list", "--lang", "fr"} << 2 << "leitkern-cli: --lang";
        QTest::newRow("extra argument") << QStringList{"list", "zuviel"} << 2 << "leitkern-cli: list";
        // A well-formed call whose folder does not exist. Its message names the path and lacks the
        // program name in front, yet the code is the same as for a usage error.
        QTest::newRow("missing root") << QStringList{"list", "--root", "/gibt/es/nicht"} << 2
                                      << "Anweisungsordner nicht gefunden: /gibt/es/nicht";
    }
    void usage_and_exit_codes()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, err_start);
        const CliResult r = process(args);
        QCOMPARE(r.exit_code, code);
        QVERIFY2(QString::fromUtf8(r.err).startsWith(err_start), r.err.constData());
        // Errors must stay off standard output, where a caller expects JSON.
        QVERIFY(r.out.isEmpty());
    }

    void help_and_version()
    {
        const CliResult version = process({"--version"});
        QCOMPARE(version.exit_code, 0);
        // Written out as a literal, so it has to be changed together with the program's version.
        QCOMPARE(version.out, QByteArray("2026.06.05.1\n"));
        const CliResult help = process({"--help"});
        QCOMPARE(help.exit_code, 0);
        QVERIFY(help.out.contains("list"));
    }

    void list_prints_records_in_catalogue_order()
    {
        TempRoot root;
        // The two central rules differ in the case of their first letter, and the project line is
        // still expected as "same": true, so the comparison ignores case. The semicolon in the
        // folder name has to reach the project field unchanged.
        root.write("AGENTS.md", "- Nutze immer die zentrale Regel hier\n");
        root.write("p;q/AGENTS.md",
                   "- nutze immer die zentrale Regel hier\n- lokale Regel für dieses Projekt\n");
        const CliResult r = cli({"list", "--root", root.path()});
        QCOMPARE(r.exit_code, 0);
        // The central file has nothing to be compared with, so its compare is null and not an
        // empty array. In the project file the line numbers count from 1, the text keeps its own
        // spelling, and the "ü" is printed as UTF-8 instead of an escape.
        const QByteArray expected = "[\n"
                                    "  {\n"
                                    "    \"path\": \"" +
                                    root.file("AGENTS.md").toUtf8() +
                                    "\",\n"
                                    "    \"title\": \"AGENTS.md\",\n"
                                    "    \"project\": \"Leitkerne\",\n"
                                    "    \"group\": \"Globale Arbeitsregeln\",\n"
                                    "    \"compare\": null\n"
                                    "  },\n"
                                    "  {\n"
                                    "    \"path\": \"" +
                                    root.file("p;q/AGENTS.md").toUtf8() +
                                    "\",\n"
                                    "    \"title\": \"AGENTS.md\",\n"
                                    "    \"project\": \"p;q\",\n"
                                    "    \"group\": \"Projekt-AGENTS\",\n"
                                    "    \"compare\": [\n"
                                    "      {\n"
                                    "        \"same\": true,\n"
                                    "        \"number\": 1,\n"
                                    "        \"text\": \"- nutze immer die zentrale Regel hier\"\n"
                                    "      },\n"
                                    "      {\n"
                                    "        \"same\": false,\n"
                                    "        \"number\": 2,\n"
                                    "        \"text\": \"- lokale Regel für dieses Projekt\"\n"
                                    "      }\n"
                                    "    ]\n"
                                    "  }\n"
                                    "]\n";
        // Compared as bytes, so indentation, key order and the final line feed are fixed too.
        QCOMPARE(r.out, expected);
        // Nothing is ever stored by the command line.
        QVERIFY(!QFile::exists(settings_.dir() + "/RuvurAvuridoroDuzudividuz/config.json"));
    }

    void list_on_example_root()
    {
        const CliResult r = cli({"list", "--root", LEITKERN_SOURCE_DIR "/examples/instruction-root"});
        QCOMPARE(r.exit_code, 0);
        const QJsonArray records = QJsonDocument::fromJson(r.out).array();
        // An exact count, so adding or removing an instruction file in the example root means
        // changing it here.
        QCOMPARE(records.size(), 19);
        QCOMPARE(records.first().toObject().value("title").toString(), QStringLiteral("AGENTS.md"));
        // By character code the capital T would come before every lower-case name, such as
        // kassenbuch, and this project could not be last.
        QCOMPARE(records.last().toObject().value("project").toString(),
                 QStringLiteral("TrayUhr"));  // sorted lower-cased
    }
};

QTEST_GUILESS_MAIN(TestCliList)
#include "tst_cli_list.moc"
