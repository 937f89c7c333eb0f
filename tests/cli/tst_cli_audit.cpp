/*
 * Runs the audit and review subcommands on temporary instruction roots and checks exit codes, both
 * output streams and the files left on disk. Table functions ending in _data feed the slot of the
 * same name, which runs once per row and builds a fresh root, so rows share no files. Expected
 * reports come either from the library's own catalogue and audit functions or from literal text.
 * Statuses stored by review are followed through to the audit output.
 */
#include "app/settings.h"
#include "catalogue/catalogue.h"
#include "catalogue/text.h"
#include "contrast/audit.h"
#include "contrast/review_status_store.h"
#include "corrections/correction_store.h"
#include "support/cli_in_process.h"
#include "support/temp_root.h"

#include <QFile>
#include <QTest>

using namespace leitkern;

namespace {

// Plain rules: the perfect text adds its own lines, so the light is "gelb".
const QByteArray YELLOW_FILE = "# Regeln\n\n- Antworte immer auf Deutsch.\n";
// A numbered item keeps a number the perfect text lacks: "kritische Details prüfen", "rot".
const QByteArray RED_FILE = "1. Tests vor jedem Commit ausführen.\n";

}  // namespace

// The settings member lives as long as the test object, so all slots here run against the same
// settings location.
class TestCliAudit : public QObject {
    Q_OBJECT

    TempSettings settings_;

    CliResult cli(const QStringList& args) { return run_in_process(args); }

private Q_SLOTS:
    void audit_prints_the_export_bytes_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("lang");
        // A null format means the option is left out, which must give the same bytes as json.
        QTest::newRow("default is json") << QString() << "de";
        QTest::newRow("json en") << "json"
                                 << "en";
        QTest::newRow("csv de") << "csv"
                                << "de";
        QTest::newRow("html de") << "html"
                                 << "de";
        QTest::newRow("html en") << "html"
                                 << "en";
    }
    void audit_prints_the_export_bytes()
    {
        QFETCH(QString, format);
        QFETCH(QString, lang);
        TempRoot root;
        root.write("AGENTS.md", YELLOW_FILE);
        // The semicolon is the CSV field separator and the ampersand in the next folder is special
        // in HTML, so these names make the report formats quote or escape them.
        root.write("Kunde;Nord/AGENTS.md", RED_FILE);
        root.write("Team&Co/anweisung.md", YELLOW_FILE);
        // Stored before the run, so the report has one file whose status differs from the default.
        ReviewStatusStore(root.path())
            .set_review_status(path_to_json(root.file("AGENTS.md")), QStringLiteral("accepted"));

        QStringList args = {"audit", "--root", root.path(), "--lang", lang};
        // The option is added only when there is a value, because an empty one is a usage error
        // rather than a request for the default.
        if (!format.isEmpty())
            args << "--format" << format;
        const CliResult printed = cli(args);
        QCOMPARE(printed.exit_code, 0);
        QVERIFY(printed.err.isEmpty());

        // The expected bytes come from the library's report functions on the same root. This pins
        // down that the command adds or drops nothing around the report, not that the report's
        // content is right.
        const Catalogue catalogue = build_catalogue(root.path());
        const QByteArray expected = audit_report(audit_rows(catalogue.records, root.path(), lang),
                                                 format.isEmpty() ? QStringLiteral("json") : format, lang);
        QCOMPARE(printed.out, expected);

        const QString target = root.file("bericht.out");
        // The same arguments with a target file must leave standard output empty and put identical
        // bytes in the file. The target lies inside the audited root, yet must not show up as a
        // further row.
        const CliResult written = cli(args << "--output" << target);
        QCOMPARE(written.exit_code, 0);
        QVERIFY(written.out.isEmpty());
        QCOMPARE(root.read("bericht.out"), printed.out);
    }

    // The option is a threshold: "rot" fails the run only when a red file is present, "gelb" on
    // yellow or red. Without the option the exit code stays 0 even with a red file, and an empty
    // catalogue passes "gelb".
    void fail_on_data()
    {
        QTest::addColumn<QByteArrayList>("files");
        QTest::addColumn<QString>("fail_on");
        QTest::addColumn<int>("code");
        QTest::newRow("no files, gelb") << QByteArrayList{} << "gelb" << 0;
        QTest::newRow("yellow only, no option") << QByteArrayList{YELLOW_FILE} << QString() << 0;
        QTest::newRow("yellow only, rot") << QByteArrayList{YELLOW_FILE} << "rot" << 0;
        QTest::newRow("yellow only, gelb") << QByteArrayList{YELLOW_FILE} << "gelb" << 1;
        QTest::newRow("red among yellow, no option")
            << QByteArrayList{YELLOW_FILE, RED_FILE} << QString() << 0;
        QTest::newRow("red among yellow, rot") << QByteArrayList{YELLOW_FILE, RED_FILE} << "rot" << 1;
        QTest::newRow("red among yellow, gelb") << QByteArrayList{YELLOW_FILE, RED_FILE} << "gelb" << 1;
    }
    void fail_on()
    {
        QFETCH(QByteArrayList, files);
        QFETCH(QString, fail_on);
        QFETCH(int, code);
        TempRoot root;
        // Gives the root a folder without instruction files, which is all the "no files" row has.
        root.mkdir("leer");
        // Each file gets its own project folder (projekt0, projekt1), so two files make two report
        // rows.
        for (int i = 0; i < files.size(); ++i)
            root.write(QStringLiteral("projekt%1/AGENTS.md").arg(i), files[i]);
        QStringList args = {"audit", "--root", root.path(), "--lang", "en", "--format", "csv"};
        if (!fail_on.isEmpty())
            args << "--fail-on" << fail_on;
        const CliResult r = cli(args);
        QCOMPARE(r.exit_code, code);
        // The report is printed whether or not the light fails the run.
        QVERIFY(r.out.startsWith("source;project;"));
        // One CRLF ends the header and one each file's row: two files give 3, no files give 1.
        QCOMPARE(r.out.count("\r\n"), files.size() + 1);
    }

    // Exit code 2 stands for a wrong command line, 1 for a report that could not be written. The
    // temporary path is unknown when the table is built, so @ROOT@ holds its place until the test
    // runs.
    void audit_errors_data()
    {
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err_start");
        QTest::newRow("unknown format") << QStringList{"--format", "xml"} << 2 << "leitkern-cli: --format";
        QTest::newRow("unknown light") << QStringList{"--fail-on", "gruen"} << 2 << "leitkern-cli: --fail-on";
        QTest::newRow("format without value") << QStringList{"--format"} << 2 << "leitkern-cli: --format";
        QTest::newRow("positional argument") << QStringList{"AGENTS.md"} << 2 << "leitkern-cli: audit";
        QTest::newRow("output folder missing")
            << QStringList{"--output", "@ROOT@/fehlt/bericht.json"} << 1 << "@ROOT@/fehlt/bericht.json";
    }
    void audit_errors()
    {
        QFETCH(QStringList, extra);
        QFETCH(int, code);
        QFETCH(QString, err_start);
        TempRoot root;
        root.write("AGENTS.md", YELLOW_FILE);
        // Replaces within each argument, so a path that merely begins with the placeholder is
        // completed too.
        extra.replaceInStrings("@ROOT@", root.path());
        err_start.replace("@ROOT@", root.path());
        const CliResult r = cli(QStringList{"audit", "--root", root.path()} + extra);
        QCOMPARE(r.exit_code, code);
        QVERIFY2(QString::fromUtf8(r.err).startsWith(err_start), r.err.constData());
        // Even when writing the target file fails, the report must not fall back to standard
        // output.
        QVERIFY(r.out.isEmpty());
    }

    // The steps build on one another: read the default, store a status, read it back, then find it
    // in the audit.
    void review_reads_and_stores()
    {
        TempRoot root;
        const QString file = root.write("Kunde;Nord/AGENTS.md", YELLOW_FILE);
        const QString status_file = root_paths(root.path()).review_status_file;

        CliResult r = cli({"review", file, "--root", root.path()});
        QCOMPARE(r.exit_code, 0);
        QCOMPARE(r.out, QByteArray("unreviewed\n"));
        // Reading a status must not create the status file.
        QVERIFY(!QFile::exists(status_file));

        // The German label is accepted in upper case, but the canonical name "reviewed" is printed
        // and stored.
        r = cli({"review", file, QStringLiteral("GEPRÜFT"), "--root", root.path()});
        QCOMPARE(r.exit_code, 0);
        QCOMPARE(r.out, QByteArray("reviewed\n"));
        QFile stored(status_file);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        // Fixes the exact file layout: two-space indent, the path in its JSON form as key, no
        // newline at the end.
        QCOMPARE(stored.readAll(), "{\n  \"" + path_to_json(file).toUtf8() + "\": \"reviewed\"\n}");

        r = cli({"review", file, "--root", root.path()});
        QCOMPARE(r.out, QByteArray("reviewed\n"));

        r = cli({"audit", "--root", root.path(), "--lang", "de", "--format", "csv"});
        QCOMPARE(r.exit_code, 0);
        // The path is quoted because its folder name contains the separator, and the status
        // appears under its German label since the report language is de.
        QVERIFY2(r.out.contains(QStringLiteral(";AGENTS.md;\"%1\";geprüft;").arg(file).toUtf8()),
                 r.out.constData());
    }

    // Both forms of review, with and without a status to store, must run the cleanup.
    void review_starts_with_retention_cleanup_data()
    {
        QTest::addColumn<QStringList>("status");
        QTest::newRow("reading") << QStringList{};
        QTest::newRow("storing") << QStringList{"accepted"};
    }
    void review_starts_with_retention_cleanup()
    {
        QFETCH(QStringList, status);
        TempRoot root;
        const QString file = root.write("AGENTS.md", YELLOW_FILE);
        root.write("versionierung/leitkerne-korrekturen/korrekturen.json",
                   "[{\"id\": \"20000101-000000-alt\", \"created_at\": \"2000-01-01T00:00:00\", "
                   "\"status\": \"applied\"}]");
        // Shows that loading alone keeps the old entry, so its absence after the run is the
        // command's doing.
        QCOMPARE(CorrectionStore(root.path()).load_history().size(), 1);
        const CliResult r = cli(QStringList{"review", file} + status + QStringList{"--root", root.path()});
        QCOMPARE(r.exit_code, 0);
        QVERIFY(CorrectionStore(root.path()).load_history().isEmpty());
    }

    void review_errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err_start");
        QTest::newRow("file missing") << QStringList{"review"} << 2 << "leitkern-cli: review";
        QTest::newRow("too many arguments")
            << QStringList{"review", "@FILE@", "reviewed", "x"} << 2 << "leitkern-cli: review";
        QTest::newRow("unknown status")
            << QStringList{"review", "@FILE@", "ok"} << 2 << "leitkern-cli: unbekannter Review-Status: ok";
        QTest::newRow("file not in catalogue")
            << QStringList{"review", "@ROOT@/fremd.md"} << 2
            << "leitkern-cli: Keine Anweisungsdatei im Katalog: @ROOT@/fremd.md";
        // @BLOCK@ is a switch for the test, not an argument for the command.
        QTest::newRow("status folder not writable") << QStringList{"review", "@FILE@", "accepted", "@BLOCK@"}
                                                    << 1 << "@ROOT@/versionierung/leitkerne-korrekturen";
    }
    void review_errors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, err_start);
        TempRoot root;
        const QString file = root.write("AGENTS.md", YELLOW_FILE);
        // The marker must be gone before the run, or it would count as an extra argument and give
        // exit code 2. A plain file is put where the status folder belongs, so storing fails with
        // code 1.
        if (args.removeAll("@BLOCK@") > 0)
            root.write("versionierung/leitkerne-korrekturen", "kein Ordner");
        args.replaceInStrings("@FILE@", file);
        args.replaceInStrings("@ROOT@", root.path());
        err_start.replace("@ROOT@", root.path());
        const CliResult r = cli(args << "--root" << root.path());
        QCOMPARE(r.exit_code, code);
        QVERIFY2(QString::fromUtf8(r.err).startsWith(err_start), r.err.constData());
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCliAudit)
#include "tst_cli_audit.moc"
