/*
 * Checks the issues command in-process by its JSON output. One test builds a small root that
 * triggers three issues and compares the complete text, so key order, indentation and escaping
 * count as well as content. Another runs over the example root and checks rules that hold for any
 * result: the field order, unique ids, central issues ahead of project issues, and target paths
 * that exist. The remaining two cover a root without conflicts and a surplus argument.
 */
#include "catalogue/text.h"
#include "support/cli_in_process.h"
#include "support/temp_root.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

namespace {

// The order is part of the contract. keys_in_order returns one flat list for the whole output,
// which is cut into pieces of this length and compared with this list.
const QStringList ISSUE_KEYS{"id",       "kind",         "scope",           "title",
                             "side_a",   "side_b",       "evidence",        "recommendation",
                             "action",   "target_paths", "section_heading", "section_body",
                             "note_body"};

// The key order of an object as printed (QJsonObject sorts its keys, so read the text).
QStringList keys_in_order(const QByteArray& json_object_text)
{
    QStringList keys;
    const QStringList lines = QString::fromUtf8(json_object_text).split(QLatin1Char('\n'));
    // In the line '    "kind": "central",' the opening quote has index 4, the key starts at 5 and
    // the closing quote is at 9, so 9 - 5 = 4 characters are taken. Array elements are indented by
    // six blanks and do not match.
    for (const QString& line : lines) {
        // Keys of the issue objects sit at an indentation of four blanks.
        if (line.startsWith(QLatin1String("    \"")) && !line.startsWith(QLatin1String("     ")))
            keys << line.mid(5, line.indexOf(QLatin1Char('"'), 5) - 5);
    }
    return keys;
}

}  // namespace

// Qt Test uses one instance for the slots, so they share settings_; the roots are made per test.
class TestCliIssues : public QObject {
    Q_OBJECT

    TempSettings settings_;

    // Adds no root of its own, so callers pass --root themselves.
    CliResult cli(const QStringList& args) { return run_in_process(args); }

private Q_SLOTS:
    void prints_issues_byte_for_byte();
    void empty_root_prints_empty_array();
    void example_root_issues_in_rule_order();
    void takes_no_arguments();
};

void TestCliIssues::prints_issues_byte_for_byte()
{
    TempRoot root;
    // The texts are chosen for the rules they trigger: the first lines of AGENTS.md and
    // APP-BAUEN.md give the central issue, and web/AGENTS.md gives two project issues. Its empty
    // second line is counted, which is why the last evidence reads "Zeile 3".
    root.write("AGENTS.md", "Keine Daten unter %LOCALAPPDATA%.\nRueckfragen nur bei Risiko.\n");
    root.write("APP-BAUEN.md", "Runtime in %LOCALAPPDATA%\\App.\n");
    root.write("web/AGENTS.md", "Daten in %APPDATA%.\n\n- keine Nachfragen\n");
    // Used solely for the check further down that the temporary path needs no escaping.
    const QString base = QDir::toNativeSeparators(root.path());
    const QString agents = QDir::toNativeSeparators(root.file("AGENTS.md"));
    const QString project_file = QDir::toNativeSeparators(root.file("web/AGENTS.md"));

    const CliResult r = cli({"issues", "--root", root.path()});
    QCOMPARE(r.exit_code, 0);
    QVERIFY2(r.err.isEmpty(), r.err.constData());

    // The id of a project issue is the slug of kind, scope, title and file path joined by "|". The
    // path contains the temporary folder, so the id is computed here, while the central id has no
    // path in it and can stand as a literal below.
    const QString id1 =
        leitkern::slugify(QStringLiteral("project|web|web: %APPDATA% vs. %LOCALAPPDATA%|") + project_file);
    const QString id2 = leitkern::slugify(
        QStringLiteral("project|web|web: keine Nachfragen vs. Rueckfragen bei Risiko|") + project_file);
    // Backslashes are escaped twice, once for C++ and once for JSON: four in this source are two
    // in the output and one in the text itself. Fields that do not apply to an action are still
    // printed as empty strings: note_body for append_section, the two section fields for
    // create_note.
    QString expected = QStringLiteral(
        "[\n"
        "  {\n"
        "    \"id\": \"central-leitkerne-leitkern-codex-artefakte-auf-e-vs-app-runtime-in-localappdata\",\n"
        "    \"kind\": \"central\",\n"
        "    \"scope\": \"Leitkerne\",\n"
        "    \"title\": \"Leitkern: Codex-Artefakte auf E: vs. App-Runtime in %LOCALAPPDATA%\",\n"
        "    \"side_a\": \"AGENTS.md verbietet Codex-Projektdaten dauerhaft in C:-User-/Temp-Pfaden.\",\n"
        "    \"side_b\": \"APP-BAUEN.md legt installierte App-Runtime unter %LOCALAPPDATA% ab.\",\n"
        "    \"evidence\": [\n"
        "      \"Zeile 1: Keine Daten unter %LOCALAPPDATA%.\",\n"
        "      \"Zeile 1: Runtime in %LOCALAPPDATA%\\\\App.\"\n"
        "    ],\n"
        "    \"recommendation\": \"Explizit trennen: Codex-Arbeitsdaten nach E:\\\\codex; installierte "
        "Endnutzer-App-Runtime darf nach Windows-Standard in %LOCALAPPDATA%.\",\n"
        "    \"action\": \"append_section\",\n"
        "    \"target_paths\": [\n"
        "      \"@AGENTS@\"\n"
        "    ],\n"
        "    \"section_heading\": \"Abgrenzung zu App-Laufzeitdaten\",\n"
        "    \"section_body\": \"Codex-created Arbeits-, Build-, Diagnose-, Reparatur-, Log-, Report- und "
        "Handoff-Artefakte gehoeren in den aktiven E:\\\\codex-Projektordner. Davon getrennt duerfen "
        "installierte Endnutzer-Apps ihre normale Laufzeitkonfiguration nach Windows-Standard unter "
        "%LOCALAPPDATA%\\\\<AppName> und HKCU\\\\Software\\\\BrisvaldSoftware\\\\<AppName> ablegen, sofern "
        "die Projektanweisung nichts Abweichendes verlangt.\",\n"
        "    \"note_body\": \"\"\n"
        "  },\n"
        "  {\n"
        "    \"id\": \"@ID1@\",\n"
        "    \"kind\": \"project\",\n"
        "    \"scope\": \"web\",\n"
        "    \"title\": \"web: %APPDATA% vs. %LOCALAPPDATA%\",\n"
        "    \"side_a\": \"@FILE@\",\n"
        "    \"side_b\": \"APP-BAUEN.md nennt %LOCALAPPDATA% als stabilen Runtime-Ort.\",\n"
        "    \"evidence\": [\n"
        "      \"Zeile 1: Daten in %APPDATA%.\"\n"
        "    ],\n"
        "    \"recommendation\": \"Pruefen, ob %APPDATA% bewusst fuer Secrets/Kompatibilitaet genutzt wird "
        "oder harmonisiert werden soll.\",\n"
        "    \"action\": \"create_note\",\n"
        "    \"target_paths\": [\n"
        "      \"@FILE@\"\n"
        "    ],\n"
        "    \"section_heading\": \"\",\n"
        "    \"section_body\": \"\",\n"
        "    \"note_body\": \"Projektanweisung nutzt %APPDATA%, waehrend die Leitkerne %LOCALAPPDATA% als "
        "normalen Runtime-Ort nennt. Bitte pruefen, ob %APPDATA% wegen Secrets, Kompatibilitaet oder "
        "Altbestand bewusst bleibt.\"\n"
        "  },\n"
        "  {\n"
        "    \"id\": \"@ID2@\",\n"
        "    \"kind\": \"project\",\n"
        "    \"scope\": \"web\",\n"
        "    \"title\": \"web: keine Nachfragen vs. Rueckfragen bei Risiko\",\n"
        "    \"side_a\": \"@FILE@\",\n"
        "    \"side_b\": \"Leitkerne erlaubt Rueckfragen bei gefaehrlichen oder fachlich nicht ableitbaren "
        "Entscheidungen.\",\n"
        "    \"evidence\": [\n"
        "      \"Zeile 3: - keine Nachfragen\"\n"
        "    ],\n"
        "    \"recommendation\": \"Projektregel fuer normale Arbeit priorisieren; "
        "Sicherheits-/Release-/Loeschrisiken weiter abfragen.\",\n"
        "    \"action\": \"create_note\",\n"
        "    \"target_paths\": [\n"
        "      \"@FILE@\"\n"
        "    ],\n"
        "    \"section_heading\": \"\",\n"
        "    \"section_body\": \"\",\n"
        "    \"note_body\": \"Projektregel fordert keine Nachfragen. Empfehlung: fuer normale Arbeit "
        "priorisieren, aber Sicherheits-, Release-, Loesch- und fachlich nicht ableitbare Risiken "
        "weiterhin rueckfragen.\"\n"
        "  }\n"
        "]\n");
    // Temporary folders need no JSON escaping on the platforms we test on.
    QVERIFY(!base.contains(QLatin1Char('\\')) && !base.contains(QLatin1Char('"')));
    // QString::replace changes every occurrence, so one call for @FILE@ fills side_a and
    // target_paths in both project issues.
    expected.replace(QStringLiteral("@AGENTS@"), agents)
        .replace(QStringLiteral("@FILE@"), project_file)
        .replace(QStringLiteral("@ID1@"), id1)
        .replace(QStringLiteral("@ID2@"), id2);
    QCOMPARE(QString::fromUtf8(r.out), expected);
}

void TestCliIssues::empty_root_prints_empty_array()
{
    TempRoot root;
    // The root is not empty as such; it holds a rule that conflicts with nothing.
    root.write("AGENTS.md", "Nur eine Regel ohne Widerspruch.\n");
    const CliResult r = cli({"issues", "--root", root.path()});
    QCOMPARE(r.exit_code, 0);
    // No findings still give a valid JSON document and exit code 0, so a script can parse the
    // output without a special case.
    QCOMPARE(r.out, QByteArray("[]\n"));
}

void TestCliIssues::example_root_issues_in_rule_order()
{
    const QString example = QStringLiteral(LEITKERN_SOURCE_DIR "/examples/instruction-root");
    // The examples may be absent from the source tree; the test is then skipped, not failed.
    if (!QFileInfo(example).isDir())
        QSKIP("example root not present");
    const CliResult r = cli({"issues", "--root", example});
    QCOMPARE(r.exit_code, 0);

    QJsonParseError error;
    const QJsonArray issues = QJsonDocument::fromJson(r.out, &error).array();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // A lower bound, so that further example files do not break the test.
    QVERIFY(issues.size() >= 5);

    // Every object carries the thirteen fields in their order.
    const QStringList keys = keys_in_order(r.out);
    // The total is checked first because the loop below slices by position. With thirteen fields,
    // issue 1 owns the keys 13 to 25, and one missing key would shift every later slice.
    QCOMPARE(keys.size(), ISSUE_KEYS.size() * issues.size());
    for (qsizetype i = 0; i < issues.size(); ++i)
        QCOMPARE(keys.mid(i * ISSUE_KEYS.size(), ISSUE_KEYS.size()), ISSUE_KEYS);

    QSet<QString> ids;
    bool in_projects = false;
    QString previous_scope;
    for (const QJsonValue& value : issues) {
        const QJsonObject issue = value.toObject();
        // Ids are what apply takes to select an issue, so two issues must not share one.
        QVERIFY2(!ids.contains(issue["id"].toString()), qPrintable(issue["id"].toString()));
        ids.insert(issue["id"].toString());
        // Works as a latch: after the first project issue, any issue of another kind fails the
        // test.
        if (issue["kind"].toString() == QLatin1String("project"))
            in_projects = true;
        else
            QVERIFY2(!in_projects, "a central issue after a project issue");
        for (const QJsonValue& entry : issue["evidence"].toArray())
            QVERIFY(entry.toString().startsWith(QLatin1String("Zeile ")));
        // Holds for both actions: a create_note issue also names an existing file, the one its
        // note is about.
        for (const QJsonValue& target : issue["target_paths"].toArray())
            QVERIFY2(QFileInfo::exists(target.toString()), qPrintable(target.toString()));
    }
    // Without a project issue the order check above would pass without having tested anything.
    QVERIFY(in_projects);

    // Two kassenbuch files fire the PowerShell rule; their natural ids are equal, so the
    // second one carries a suffix.
    QStringList kassenbuch;
    for (const QJsonValue& value : issues) {
        const QJsonObject issue = value.toObject();
        if (issue["title"].toString() ==
            QLatin1String("kassenbuch: PowerShell-Erwaehnung vs. Installer-Verbot"))
            kassenbuch << issue["id"].toString();
    }
    // Must come before the indexing in the next check; a failed QCOMPARE leaves the function.
    QCOMPARE(kassenbuch.size(), 2);
    // The first id stays bare and the numbering starts at 2, so "x" is followed by "x-2".
    QCOMPARE(kassenbuch[1], kassenbuch[0] + QStringLiteral("-2"));
}

void TestCliIssues::takes_no_arguments()
{
    TempRoot root;
    // A root is given as well, so the exit code is down to the surplus word.
    const CliResult r = cli({"issues", "extra", "--root", root.path()});
    QCOMPARE(r.exit_code, 2);
    QVERIFY(r.out.isEmpty());
}

QTEST_GUILESS_MAIN(TestCliIssues)
#include "tst_cli_issues.moc"
