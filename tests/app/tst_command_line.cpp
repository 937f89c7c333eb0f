/*
 * Checks the command line parser, its help text and the choice of the interface language. The
 * parser rows give arguments and the expected action, exit code and output; each runs with its own
 * temporary settings and root folder. The language is tested in two steps: first the order in
 * which the environment variables count, then the mapping of a single locale code to "de" or "en".
 */
#include "support/env_var.h"
#include "support/temp_root.h"

#include "app/command_line.h"
#include "app/settings.h"

#include <QTest>

using namespace leitkern;

namespace {

// Sets (or, with an empty value, removes) one environment variable for the lifetime of the

}  // namespace

class TestCommandLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Column 22 counts from one, so the description starts at index 21, right after a blank at
    // index 20. In the --root line, 17 characters of option text and 4 blanks make up the 21
    // before it.
    void help_lines_have_descriptions_at_column_22()
    {
        const QStringList lines = gui_help_text().split('\n');
        // The last line end leaves an empty ninth entry after the split.
        QCOMPARE(lines.size(), 9);  // eight lines, each with a line end
        QCOMPARE(lines[0], QStringLiteral("Ruvur-Avuridoro Duzudividuz"));
        QCOMPARE(lines[1], QStringLiteral("Version: 2026.06.05.1"));
        QCOMPARE(lines[2], QString());
        QCOMPARE(lines[3], QStringLiteral("Aufruf ohne Parameter startet die Windows-GUI."));
        QCOMPARE(lines[4], QStringLiteral("Parameter:"));
        // Entries 5 to 7 are the three option lines. The failing line itself is printed as the
        // message.
        for (int i = 5; i < 8; ++i)
            QVERIFY2(lines[i].at(21) != ' ' && lines[i].at(20) == ' ', qPrintable(lines[i]));
        QCOMPARE(lines[7], QStringLiteral("  --root <Ordner>    Anweisungsordner fuer diesen Start setzen."));
    }

    // @ROOT@ stands for the temporary folder, whose path is known only when the row runs. Rows
    // that run the program expect code 0 and no output; wrong arguments expect code 2 and a text
    // in err.
    void arguments_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("action");  // 0 run, 1 exit
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        const QString unknown = QStringLiteral("Unbekannter Parameter. Mit --help die Hilfe anzeigen.\n");
        QTest::newRow("no arguments") << QStringList{} << 0 << 0 << QString() << QString();
        QTest::newRow("version") << QStringList{"--version"} << 1 << 0 << QStringLiteral("2026.06.05.1\n")
                                 << QString();
        // The first argument decides: after --version the rest is not looked at, and the same
        // holds for the "x" after /? below.
        QTest::newRow("version then root") << QStringList{"--version", "--root", "@ROOT@"} << 1 << 0
                                           << QStringLiteral("2026.06.05.1\n") << QString();
        QTest::newRow("help short") << QStringList{"-h"} << 1 << 0 << gui_help_text() << QString();
        QTest::newRow("help slash") << QStringList{"/?", "x"} << 1 << 0 << gui_help_text() << QString();
        QTest::newRow("root without folder") << QStringList{"--root"} << 1 << 2 << QString()
                                             << QStringLiteral("--root benoetigt einen Ordnerpfad.\n");
        QTest::newRow("root missing folder")
            << QStringList{"--root", "@ROOT@/gibtsnicht"} << 1 << 2 << QString()
            << QStringLiteral("Anweisungsordner nicht gefunden: @ROOT@/gibtsnicht\n");
        // An existing path is not enough, it has to be a folder. The test writes this file before
        // parsing, so the row differs from the missing folder above.
        QTest::newRow("root names a file")
            << QStringList{"--root", "@ROOT@/AGENTS.md"} << 1 << 2 << QString()
            << QStringLiteral("Anweisungsordner nicht gefunden: @ROOT@/AGENTS.md\n");
        // The order matters: once --root has its folder, anything further is an error, even an
        // option that is valid on its own.
        QTest::newRow("root then version")
            << QStringList{"--root", "@ROOT@", "--version"} << 1 << 2 << QString() << unknown;
        QTest::newRow("unknown") << QStringList{"--bunt"} << 1 << 2 << QString() << unknown;
        QTest::newRow("valid root") << QStringList{"--root", "@ROOT@"} << 0 << 0 << QString() << QString();
    }
    void arguments()
    {
        QFETCH(QStringList, args);
        QFETCH(int, action);
        QFETCH(int, code);
        QFETCH(QString, out);
        QFETCH(QString, err);
        TempSettings settings;
        TempRoot root;
        root.write("AGENTS.md", "x");
        // The placeholder is replaced in the arguments and in the expected error alike, since the
        // error quotes the path as it was given.
        for (QString& a : args)
            a.replace("@ROOT@", root.path());
        err.replace("@ROOT@", root.path());
        // Every row starts from false, so the check for the valid root cannot pass on a value left
        // by an earlier row.
        set_root_from_cli(false);
        const GuiCommandLine result = parse_gui_command_line(args);
        QCOMPARE(int(result.action), action);
        QCOMPARE(result.exit_code, code);
        QCOMPARE(result.out, out);
        QCOMPARE(result.err, err);
        // The command line never stores a root.
        QVERIFY(!QFile::exists(APP_CONFIG_FILE()));
        // Only this row hands over a usable folder, so only here must the root in effect be the
        // given one and be marked as coming from the command line.
        if (QTest::currentDataTag() == QByteArray("valid root")) {
            QCOMPARE(ROOT(), root.path());
            QVERIFY(ROOT_FROM_CLI());
        }
    }

    // The variables count in the order LC_ALL, LC_MESSAGES, LANG, and the first one with a value
    // decides alone. An empty array means that the variable takes no part.
    void language_from_environment_data()
    {
        QTest::addColumn<QByteArray>("lc_all");
        QTest::addColumn<QByteArray>("lc_messages");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QString>("expected");
        QTest::newRow("LANG alone") << QByteArray() << QByteArray() << QByteArray("de_CH.UTF-8") << "de";
        QTest::newRow("LC_MESSAGES before LANG")
            << QByteArray() << QByteArray("de_AT") << QByteArray("en_US") << "de";
        QTest::newRow("LC_MESSAGES English")
            << QByteArray() << QByteArray("en_GB") << QByteArray("de_DE") << "en";
        QTest::newRow("LC_ALL before all")
            << QByteArray("de_DE@euro") << QByteArray("en_US") << QByteArray("en_US") << "de";
        // "C" is a value like others: it ends the search and gives English instead of passing on
        // to the German LANG. The next two rows expect the same of "C.UTF-8" and of POSIX in
        // LC_MESSAGES.
        QTest::newRow("LC_ALL=C overrides a German LANG")
            << QByteArray("C") << QByteArray() << QByteArray("de_DE") << "en";
        QTest::newRow("LC_ALL=C.UTF-8 overrides too")
            << QByteArray("C.UTF-8") << QByteArray() << QByteArray("de_DE.UTF-8") << "en";
        QTest::newRow("POSIX messages") << QByteArray() << QByteArray("POSIX") << QByteArray("de_DE") << "en";
    }
    void language_from_environment()
    {
        QFETCH(QByteArray, lc_all);
        QFETCH(QByteArray, lc_messages);
        QFETCH(QByteArray, lang);
        QFETCH(QString, expected);
#ifdef Q_OS_WIN
        QSKIP("Windows takes the language from the system, not from the environment");
#endif
        // The three objects must stay alive until the comparison, as each holds its variable only
        // for its own lifetime.
        EnvVar a("LC_ALL", lc_all);
        EnvVar b("LC_MESSAGES", lc_messages);
        EnvVar c("LANG", lang);
        QCOMPARE(detect_ui_language(), expected);
    }

    void locale_codes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("lang");
        QTest::newRow("de_DE") << "de_DE"
                               << "de";
        // Upper and lower case make no difference in the language part.
        QTest::newRow("DE_at upper") << "DE_at"
                                     << "de";
        QTest::newRow("en_US") << "en_US"
                               << "en";
        QTest::newRow("empty") << ""
                               << "en";
        // Lower Sorbian shares the first letter and the country with de_DE. The row fails if the
        // code is judged by its country or by a loose match.
        QTest::newRow("dsb is not German") << "dsb_DE"
                                           << "en";
    }
    void locale_codes()
    {
        QFETCH(QString, code);
        QFETCH(QString, lang);
        QCOMPARE(language_from_locale_code(code), lang);
    }
};

// Runs without an application object, so tests added here must not need one.
QTEST_APPLESS_MAIN(TestCommandLine)
#include "tst_command_line.moc"
