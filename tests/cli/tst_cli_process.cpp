/*
 * Runs a command line against one root twice, as a child process and in-process, and requires
 * equal results from both. Because the runs share the root, with the child going first, the rows
 * are commands that leave it unchanged; a row that wrote to it would give the second run a
 * different starting point. A separate test sends the child's output to a device that refuses
 * writes and expects the failure to be reported.
 */
#include "support/cli_in_process.h"
#include "support/cli_runner.h"
#include "support/temp_root.h"

#include <QFileInfo>
#include <QProcess>
#include <QTest>

// The real program: exit statuses and what reaches standard output and error, byte for byte
// the same as the commands give in-process.
class TestCliProcess : public QObject {
    Q_OBJECT

    TempSettings settings_;

    CliResult process(const QStringList& args) { return run_cli(LEITKERN_CLI_PATH, args, settings_.dir()); }

private Q_SLOTS:
    void streams_and_exit_status_match_in_process_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        // CR LF is a sensitive case: a standard output stream in text mode could rewrite the line
        // ends on the way out.
        QTest::newRow("csv report with CR LF")
            << QStringList{"audit", "--format", "csv", "--lang", "de"} << 0;
        QTest::newRow("failing light") << QStringList{"audit", "--fail-on", "gelb", "--lang", "en"} << 1;
        // The rows are built before the test creates its root, so @ROOT@ holds its place until
        // then.
        QTest::newRow("perfect text") << QStringList{"perfect", "@ROOT@/p/AGENTS.md"} << 0;
        QTest::newRow("sarif") << QStringList{"issues", "--format", "sarif"} << 0;
        QTest::newRow("question without --yes") << QStringList{"undo"} << 1;
        QTest::newRow("refused action") << QStringList{"undo", "--yes"} << 1;
        // fremd.md is never written to the root, which makes the argument invalid.
        QTest::newRow("usage error") << QStringList{"review", "@ROOT@/fremd.md"} << 2;
        QTest::newRow("help") << QStringList{"--help"} << 0;
    }
    void streams_and_exit_status_match_in_process()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        TempRoot root;
        root.write("AGENTS.md", "# Regeln\r\n\r\n- Antworte immer auf Deutsch.\r\n");
        root.write("p/AGENTS.md", "1. Daten in %APPDATA%.\n");
        args.replaceInStrings("@ROOT@", root.path());
        // Help has to work without an instruction root, so that row runs with the bare option.
        if (!args.contains("--help"))
            args << "--root" << root.path();
        const CliResult real = process(args);
        const CliResult inner = run_in_process(args);
        QCOMPARE(real.exit_code, code);
        QCOMPARE(inner.exit_code, code);
        QCOMPARE(real.out, inner.out);
        QCOMPARE(real.err, inner.err);
        // Two silent runs would be equal as well; this makes sure there was something to compare.
        QVERIFY(!real.out.isEmpty() || !real.err.isEmpty());
    }

    void failed_write_to_standard_output_is_a_failure()
    {
        // Linux provides this device, on which writes fail as if the disk were full.
        if (!QFileInfo::exists("/dev/full"))
            QSKIP("no /dev/full on this system");
        TempRoot root;
        root.write("AGENTS.md", "- Antworte immer auf Deutsch.\n");
        // Started directly instead of through run_cli, because standard output has to be
        // redirected to the device.
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("APPDATA", settings_.dir());
        p.setProcessEnvironment(env);
        p.setStandardOutputFile("/dev/full");
        p.start(LEITKERN_CLI_PATH, {"list", "--root", root.path()});
        QVERIFY(p.waitForFinished(120000));
        // Checked before the exit code, which QProcess defines for a normal exit only.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 1);
        QVERIFY2(p.readAllStandardError().startsWith("Ausgabe nicht geschrieben: "), "no message");
    }
};

QTEST_GUILESS_MAIN(TestCliProcess)
#include "tst_cli_process.moc"
