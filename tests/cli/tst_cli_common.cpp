/*
 * Checks the behaviour that subcommands have in common, using list, audit and review as samples:
 * empty option values, unusable roots, the ways to name a file, and the position of options. Each
 * test builds a temporary root, runs the command in-process and compares exit code and streams.
 * Usage errors must give code 2 and leave standard output empty. Tests with relative paths switch
 * the working folder for the length of one run.
 */
#include "support/cli_in_process.h"
#include "support/temp_root.h"

#include <QDir>
#include <QTest>

// The rules every subcommand shares: options, FILE arguments, the root, exit statuses.
class TestCliCommon : public QObject {
    Q_OBJECT

    TempSettings settings_;

    // The working folder belongs to the whole process, so it is put back after the run; otherwise
    // later relative paths would resolve against a temporary root, and Windows could not delete
    // that folder while it is current. With no folder given, the run stays where it is.
    CliResult cli(const QStringList& args, const QString& working_dir = QString())
    {
        const QString old = QDir::currentPath();
        if (!working_dir.isEmpty())
            QDir::setCurrent(working_dir);
        const CliResult r = run_in_process(args);
        QDir::setCurrent(old);
        return r;
    }

private Q_SLOTS:
    void empty_option_values_are_usage_errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("option");
        // The empty string is passed as an argument of its own, so the option does have a value,
        // just an empty one.
        QTest::newRow("empty language") << QStringList{"list", "--lang", ""} << "--lang";
        QTest::newRow("empty format") << QStringList{"audit", "--format", ""} << "--format";
        QTest::newRow("empty light") << QStringList{"audit", "--fail-on", ""} << "--fail-on";
        QTest::newRow("empty output") << QStringList{"audit", "--output", ""} << "--output";
    }
    void empty_option_values_are_usage_errors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, option);
        TempRoot root;
        root.write("AGENTS.md", "- Nutze immer die zentrale Regel hier\n");
        const CliResult r = cli(args << "--root" << root.path());
        QCOMPARE(r.exit_code, 2);
        QCOMPARE(QString::fromUtf8(r.err), QStringLiteral("leitkern-cli: %1 braucht einen Wert.\n"
                                                          "Mit leitkern-cli --help die Hilfe anzeigen.\n")
                                               .arg(option));
        QVERIFY(r.out.isEmpty());
    }

    void root_errors_data()
    {
        QTest::addColumn<QString>("root");
        // Unlike the options above, an empty root is reported as a folder that was not found, with
        // nothing after the colon.
        QTest::newRow("empty") << QString();
        QTest::newRow("missing folder") << "@ROOT@/fehlt";
        QTest::newRow("a file") << "@ROOT@/AGENTS.md";
    }
    void root_errors()
    {
        QFETCH(QString, root);
        TempRoot base;
        base.write("AGENTS.md", "x");
        root.replace("@ROOT@", base.path());
        const CliResult r = cli({"list", "--root", root});
        QCOMPARE(r.exit_code, 2);
        QCOMPARE(QString::fromUtf8(r.err), "Anweisungsordner nicht gefunden: " + root + "\n");
        QVERIFY(r.out.isEmpty());
    }

    void file_arguments_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("found");
        QTest::newRow("absolute") << "@ROOT@/proj/AGENTS.md" << true;
        QTest::newRow("relative to the working folder") << "proj/AGENTS.md" << true;
        QTest::newRow("with dot components") << "./proj/../proj/./AGENTS.md" << true;
        QTest::newRow("doubled separators") << "@ROOT@//proj//AGENTS.md" << true;
        QTest::newRow("central file") << "AGENTS.md" << true;
        // This file exists on disk, as does the folder in the next row, so existence alone does
        // not make a valid FILE.
        QTest::newRow("not in the catalogue") << "proj/README.md" << false;
        QTest::newRow("project folder") << "proj" << false;
#ifdef Q_OS_WIN
        // Letter case is ignored when matching on Windows only; elsewhere the differing name is an
        // unknown file.
        QTest::newRow("other letter case") << "proj/agents.md" << true;
#else
        QTest::newRow("other letter case") << "proj/agents.md" << false;
#endif
    }
    void file_arguments()
    {
        QFETCH(QString, file);
        QFETCH(bool, found);
        TempRoot root;
        root.write("AGENTS.md", "- Nutze immer die zentrale Regel hier\n");
        root.write("proj/AGENTS.md", "- lokale Regel für dieses Projekt\n");
        root.write("proj/README.md", "x");
        file.replace("@ROOT@", root.path());
        // The root is given relative to the working folder, the FILE in several forms.
        const CliResult r = cli({"review", file, "--root", "."}, root.path());
        if (found) {
            QCOMPARE(r.exit_code, 0);
            QCOMPARE(r.out, QByteArray("unreviewed\n"));
            QVERIFY(r.err.isEmpty());
        } else {
            QCOMPARE(r.exit_code, 2);
            QVERIFY(r.out.isEmpty());
            // Two lines that each end in a newline split into three parts, the last one empty. The
            // first must repeat the path as it was typed, not a resolved form.
            const QList<QByteArray> lines = r.err.split('\n');
            QCOMPARE(lines.size(), 3);
            QVERIFY2(lines[0].contains(file.toUtf8()), r.err.constData());
            QCOMPARE(lines[1], QByteArray("Mit leitkern-cli --help die Hilfe anzeigen."));
        }
    }

    void options_stand_anywhere_after_the_subcommand()
    {
        TempRoot root;
        root.write("AGENTS.md", "- Nutze immer die zentrale Regel hier\n");
        // Here both options precede the FILE, in the next run they follow it; the output must not
        // differ.
        const CliResult before =
            cli({"review", "--root", root.path(), "--lang", "de", root.file("AGENTS.md")});
        const CliResult after =
            cli({"review", root.file("AGENTS.md"), "--lang", "de", "--root", root.path()});
        QCOMPARE(before.exit_code, 0);
        QCOMPARE(before.out, QByteArray("unreviewed\n"));
        QCOMPARE(after.out, before.out);
        // Before the subcommand an option is taken for an unknown subcommand.
        const CliResult first = cli({"--root", root.path(), "list"});
        QCOMPARE(first.exit_code, 2);
        QVERIFY(first.err.startsWith("leitkern-cli: unbekannter Befehl: --root\n"));
    }
};

QTEST_GUILESS_MAIN(TestCliCommon)
#include "tst_cli_common.moc"
