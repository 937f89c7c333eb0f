/*
 * Runs the repeats, lift and undo commands inside the test process against a small temporary root
 * and checks exit code, output and the files left on disk. write_root lays down one central file
 * and three project files that yield one row of each kind; id_of builds the catalogue itself to
 * find the id that a lift needs. Ids are read before the command runs, while the files still hold
 * the repeated lines. Each test makes its own root, so no test depends on what another has
 * changed.
 */
#include "support/cli_in_process.h"
#include "support/temp_root.h"

#include "catalogue/catalogue.h"
#include "repetitions/repeat_report.h"
#include "repetitions/repetitions.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace leitkern;

namespace {

const QString HISTORY = QStringLiteral("versionierung/leitkerne-korrekturen/korrekturen.json");
// CENTRAL and ALPHA end their lines with CR LF, BETA and GAMMA with LF alone. The lift tests
// compare bytes, so this mix shows that an edit keeps the line ends of the file it touches.
const QByteArray CENTRAL = "# Regeln\r\n\r\n- Jede Aenderung im Projekt kurz begruenden.\r\n";
const QByteArray ALPHA = "# Alpha\r\n- Immer die Tests vor dem Commit ausfuehren.\r\n"
                         "- Vor jedem Release die Versionsnummer erhoehen und pruefen.\r\n";
// Shares the test line with ALPHA and GAMMA, differs from ALPHA in the last word of the release
// line (testen, not pruefen) and repeats the line of CENTRAL. There is no final line end, and undo
// has to bring the file back without one.
const QByteArray BETA = "- Immer die Tests vor dem Commit ausfuehren.\n"
                        "- Vor jedem Release die Versionsnummer erhoehen und testen.\n"
                        "- Jede Aenderung im Projekt kurz begruenden.";
const QByteArray GAMMA = "# Gamma\n- Immer die Tests vor dem Commit ausfuehren.\n";

// Rows of every kind: a line in three projects, a group by meaning over two, a line equal
// to a central line in one project.
void write_root(const TempRoot& root)
{
    root.write("AGENTS.md", CENTRAL);
    root.write("alpha/AGENTS.md", ALPHA);
    root.write("beta/AGENTS.md", BETA);
    root.write("gamma/AGENTS.md", GAMMA);
}

// Reads the root from disk on each call and returns the id of the first row of that kind, or a
// null string if there is none. The fixture yields one row per kind, so the first is also the only
// one.
QString id_of(const TempRoot& root, RepeatKind kind)
{
    for (const RepeatRow& row : repeat_rows(build_catalogue(root.path())))
        if (row.kind == kind)
            return row.id;
    return {};
}

}  // namespace

class TestCliRepeats : public QObject {
    Q_OBJECT

    TempSettings settings_;

    CliResult cli(const TempRoot& root, const QStringList& args) { return run_in_root(root.path(), args); }

private Q_SLOTS:
    // The project counts 3, 2 and 1 follow from the fixture. --min-projects keeps rows at or above
    // its number: 3 leaves just the repeated row, and 4 leaves no row, which still counts as
    // success.
    void listing_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("kinds");  // of the rows, in order
        QTest::addColumn<QList<int>>("projects");
        QTest::newRow("every kind by default")
            << QStringList{} << QStringList{"repeated", "meaning", "central"} << QList<int>{3, 2, 1};
        QTest::newRow("only repeated")
            << QStringList{"--kind", "repeated"} << QStringList{"repeated"} << QList<int>{3};
        QTest::newRow("only central")
            << QStringList{"--kind", "central"} << QStringList{"central"} << QList<int>{1};
        QTest::newRow("only meaning")
            << QStringList{"--kind", "meaning"} << QStringList{"meaning"} << QList<int>{2};
        QTest::newRow("three projects at least")
            << QStringList{"--min-projects", "3"} << QStringList{"repeated"} << QList<int>{3};
        QTest::newRow("four projects at least")
            << QStringList{"--min-projects", "4"} << QStringList{} << QList<int>{};
    }
    void listing()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, kinds);
        QFETCH(QList<int>, projects);
        TempRoot root;
        write_root(root);
        const CliResult r = cli(root, QStringList{"repeats"} + options);
        QCOMPARE(r.exit_code, 0);
        QVERIFY(r.err.isEmpty());
        // Holds for the case without rows too: the output is then an empty array and a line end,
        // not empty output.
        QVERIFY(r.out.endsWith("]\n"));
        QStringList got_kinds;
        QList<int> got_projects;
        for (const QJsonValue v : QJsonDocument::fromJson(r.out).array()) {
            const QJsonObject row = v.toObject();
            got_kinds << row["kind"].toString();
            got_projects << row["projects"].toInt();
            QVERIFY(!row["occurrences"].toArray().isEmpty());
        }
        QCOMPARE(got_kinds, kinds);
        QCOMPARE(got_projects, projects);
    }

    void formats_are_the_report_bytes_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("lang");
        QTest::newRow("json") << "json"
                              << "de";
        QTest::newRow("csv") << "csv"
                             << "de";
        QTest::newRow("html in English") << "html"
                                         << "en";
        QTest::newRow("html in German") << "html"
                                        << "de";
    }
    // The command must print what repeats_report returns for the same root, format and language.
    // The expected bytes are computed here rather than stored, so a change to the report's layout
    // needs no change in this test.
    void formats_are_the_report_bytes()
    {
        QFETCH(QString, format);
        QFETCH(QString, lang);
        TempRoot root;
        write_root(root);
        const CliResult r = cli(root, {"repeats", "--format", format, "--lang", lang});
        QCOMPARE(r.exit_code, 0);
        QByteArray expected = repeats_report(repeat_rows(build_catalogue(root.path())), format, lang);
        // The report itself ends at the closing bracket; the command adds a line end for JSON
        // only, so CSV and HTML have to match without one.
        if (format == QLatin1String("json"))
            expected += '\n';
        QCOMPARE(r.out, expected);
    }

    void usage_errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("err_start");
        QTest::newRow("unknown kind") << QStringList{"repeats", "--kind", "alle"} << "leitkern-cli: --kind";
        QTest::newRow("unknown format")
            << QStringList{"repeats", "--format", "sarif"} << "leitkern-cli: --format";
        QTest::newRow("zero projects")
            << QStringList{"repeats", "--min-projects", "0"} << "leitkern-cli: --min-projects";
        QTest::newRow("projects not a number")
            << QStringList{"repeats", "--min-projects", "zwei"} << "leitkern-cli: --min-projects";
        QTest::newRow("positional argument") << QStringList{"repeats", "mehr"} << "leitkern-cli: repeats";
        QTest::newRow("lift option on repeats")
            << QStringList{"repeats", "--wording", "x"} << "leitkern-cli: unbekannte Option";
        QTest::newRow("unknown row") << QStringList{"lift", "000000000000", "--yes"}
                                     << "leitkern-cli: keine Wiederholung";
        QTest::newRow("lift without row") << QStringList{"lift", "--yes"} << "leitkern-cli: lift";
        // MEANING stands for the id of the group row, which is unknown here because the root is
        // created only in the test function. The id has to be a real one, or the case would end at
        // the unknown row error before the wording is looked at.
        QTest::newRow("wording of no member")
            << QStringList{"lift", "MEANING", "--wording", "- Etwas anderes.", "--yes"}
            << "leitkern-cli: --wording";
    }
    // A usage error gives exit code 2, a message on the error stream and nothing on standard
    // output. Only the start of the message is compared, so its remaining words may change.
    void usage_errors()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, err_start);
        TempRoot root;
        write_root(root);
        args.replaceInStrings("MEANING", id_of(root, RepeatKind::Meaning));
        const CliResult r = cli(root, args);
        QCOMPARE(r.exit_code, 2);
        QVERIFY2(QString::fromUtf8(r.err).startsWith(err_start), r.err.constData());
        QVERIFY(r.out.isEmpty());
        // Some of these cases pass --yes, so the test also makes sure that a rejected call has
        // edited no project line and started no history folder.
        QCOMPARE(root.read("alpha/AGENTS.md"), ALPHA);
        QVERIFY(!root.exists("versionierung"));
    }

    // Takes one rule through question, lift and undo on the same root. The steps build on each
    // other: undo can only take back the correction that the second call recorded.
    void lift_asks_then_lifts_and_undo_takes_it_back()
    {
        TempRoot root;
        write_root(root);
        const QString id = id_of(root, RepeatKind::Repeated);

        // Without --yes the command shows the question, the rule and the four files concerned,
        // then ends with 1 and leaves the files as they were.
        CliResult r = cli(root, {"lift", id, "--lang", "de"});
        QCOMPARE(r.exit_code, 1);
        QVERIFY(r.out.startsWith("Diese Regel in die zentrale Datei übernehmen und aus den Projektdateien "
                                 "entfernen?\n\n- Immer die Tests vor dem Commit ausfuehren.\n"));
        for (const char* file : {"AGENTS.md", "alpha/AGENTS.md", "beta/AGENTS.md", "gamma/AGENTS.md"})
            QVERIFY2(r.out.contains(QDir::toNativeSeparators(root.file(file)).toUtf8()), file);
        QCOMPARE(root.read("alpha/AGENTS.md"), ALPHA);
        QVERIFY(!root.exists(HISTORY));

        r = cli(root, {"lift", id, "--yes"});
        QCOMPARE(r.exit_code, 0);
        // With --yes the output is the name of the correction. It is kept because undo must print
        // the same name.
        const QByteArray correction = r.out.trimmed();
        QVERIFY2(correction.contains("-uebernommen-immer-die-tests"), r.out.constData());
        // The rule lands under a new heading at the end of the central file, with CR LF as in the
        // rest of that file, although beta and gamma hold it with LF.
        QCOMPARE(root.read("AGENTS.md"), CENTRAL + "\r\n## Aus Projekten übernommen\r\n\r\n"
                                                   "- Immer die Tests vor dem Commit ausfuehren.\r\n");
        QCOMPARE(root.read("alpha/AGENTS.md"),
                 QByteArray("# Alpha\r\n- Vor jedem Release die Versionsnummer erhoehen und pruefen.\r\n"));
        QCOMPARE(root.read("gamma/AGENTS.md"), QByteArray("# Gamma\n"));
        const QJsonArray history = QJsonDocument::fromJson(root.read(HISTORY)).array();
        QCOMPARE(history.size(), 1);
        // Four operations for four changed files: the central file gains the line and three
        // project files lose it.
        QCOMPARE(history[0].toObject()["operations"].toArray().size(), 4);

        r = cli(root, {"undo", "--yes"});
        QCOMPARE(r.exit_code, 0);
        QCOMPARE(r.out.trimmed(), correction);
        QCOMPARE(root.read("AGENTS.md"), CENTRAL);
        QCOMPARE(root.read("alpha/AGENTS.md"), ALPHA);
        // Undo restores bytes, not just lines: BETA comes back without a final line end, and ALPHA
        // with its rule in the old place before the release line.
        QCOMPARE(root.read("beta/AGENTS.md"), BETA);
        QCOMPARE(root.read("gamma/AGENTS.md"), GAMMA);
    }

    // Lifts the group by meaning with beta's wording. The central file gets that text, while both
    // variants leave their projects, including alpha's line ending in pruefen, which differs from
    // the chosen one.
    void lift_of_a_group_with_the_chosen_wording()
    {
        TempRoot root;
        write_root(root);
        const CliResult r =
            cli(root, {"lift", id_of(root, RepeatKind::Meaning), "--wording",
                       "- Vor jedem Release die Versionsnummer erhoehen und testen.", "--yes"});
        QCOMPARE(r.exit_code, 0);
        QVERIFY(root.read("AGENTS.md")
                    .endsWith("\r\n- Vor jedem Release die Versionsnummer erhoehen und testen.\r\n"));
        QVERIFY(!root.read("alpha/AGENTS.md").contains("Release"));
        QVERIFY(!root.read("beta/AGENTS.md").contains("Release"));
    }

    // The row exists and the call is well formed, so the refusal ends with 1, not with the 2 of a
    // usage error. Even with --yes, beta keeps its copy of the central line and no history is
    // written.
    void central_row_is_refused()
    {
        TempRoot root;
        write_root(root);
        const CliResult r = cli(root, {"lift", id_of(root, RepeatKind::Central), "--yes", "--lang", "en"});
        QCOMPARE(r.exit_code, 1);
        QCOMPARE(r.err,
                 QByteArray("This line is already in the central files (Leitkerne); there is nothing to "
                            "lift.\n"));
        QVERIFY(r.out.isEmpty());
        QCOMPARE(root.read("beta/AGENTS.md"), BETA);
        QVERIFY(!root.exists(HISTORY));
    }
};

// Runs with a QCoreApplication, so no display is needed. The moc file is included below because
// the Q_OBJECT class is declared in a source file and not in a header.
QTEST_GUILESS_MAIN(TestCliRepeats)
#include "tst_cli_repeats.moc"
