/*
 * Checks the SARIF output of the issues and audit commands, run inside the test process on
 * temporary roots. A test writes instruction files, runs the command, parses the log and compares
 * results, levels and locations with what the files must yield. check_log_structure covers the
 * parts that hold for both commands, and validate_with_multitool adds an outside validator where
 * one is installed. That validator comes last in the tests that use it, because it may skip and
 * the test's own checks have to be done by then.
 */
#include "support/cli_in_process.h"
#include "support/temp_root.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// Plain rules: the perfect text adds its own lines, so the light is "gelb".
const QByteArray YELLOW_FILE = "# Regeln\n\n- Antworte immer auf Deutsch.\n";
// A numbered item keeps a number the perfect text lacks: "rot".
const QByteArray RED_FILE = "1. Tests vor jedem Commit ausführen.\n";

// Central rule 1 (evidence from AGENTS.md and APP-BAUEN.md) and project rules 1 and 2 in one
// project file.
void write_conflicts(const TempRoot& root)
{
    root.write("AGENTS.md", "# Agents\n\nKeine Daten unter %LOCALAPPDATA%.\nRueckfragen nur bei Risiko.\n");
    root.write("APP-BAUEN.md", "Runtime in %LOCALAPPDATA%\\App.\n");
    root.write("Web Shop/AGENTS.md", "Daten in %APPDATA%.\n\n- keine Nachfragen\n");
}

// Bytes that are not valid JSON give a warning with the parser's message and an empty object, so
// the caller fails on the first field it looks for and the log shows why.
QJsonObject parse(const QByteArray& bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("%s", qPrintable(error.errorString()));
    return document.object();
}

// A log without runs gives an empty object, because reading past the end of a QJsonArray yields an
// undefined value and not a crash.
QJsonObject run_of(const QJsonObject& log)
{
    return log["runs"].toArray().at(0).toObject();
}

// Flattens a location into one comparable string, such as %SRCROOT%/Web%20Shop/AGENTS.md:3. The
// path is left percent-encoded so that tests can check the encoding, and the line number is added
// only if the location has a region.
QString location_text(const QJsonValue& location)
{
    const QJsonObject physical = location.toObject()["physicalLocation"].toObject();
    const QJsonObject artifact = physical["artifactLocation"].toObject();
    QString text = artifact["uriBaseId"].toString() + QLatin1Char('/') + artifact["uri"].toString();
    if (physical.contains("region"))
        text += QLatin1Char(':') + QString::number(physical["region"].toObject()["startLine"].toInt());
    return text;
}

// The structure code-scanning views rely on, checked here whether or not the validator is
// installed.
void check_log_structure(const QJsonObject& log, const QString& root)
{
    QCOMPARE(log["version"].toString(), QStringLiteral("2.1.0"));
    QVERIFY(log["$schema"].toString().contains("sarif-2.1.0"));
    QCOMPARE(log["runs"].toArray().size(), 1);
    const QJsonObject run = run_of(log);
    const QJsonObject driver = run["tool"].toObject()["driver"].toObject();
    QCOMPARE(driver["name"].toString(), QStringLiteral("leitkern-cli"));
    QVERIFY(!driver["version"].toString().isEmpty());
    const QString base = run["originalUriBaseIds"].toObject()["%SRCROOT%"].toObject()["uri"].toString();
    // The base must end with a slash: relative paths resolve against it, and without the slash the
    // last folder of the root would be dropped when they are joined.
    QCOMPARE(base, QUrl::fromLocalFile(QDir(root).absolutePath() + "/").toString(QUrl::FullyEncoded));

    const QJsonArray rules = driver["rules"].toArray();
    QStringList rule_ids;
    for (const QJsonValue& rule : rules) {
        QVERIFY(!rule.toObject()["shortDescription"].toObject()["text"].toString().isEmpty());
        QVERIFY(!rule.toObject()["help"].toObject()["text"].toString().isEmpty());
        rule_ids << rule.toObject()["id"].toString();
    }
    // Rule ids must be unique. A set drops duplicates, so three ids of which two are equal would
    // give a set of 2 against a list of 3.
    QCOMPARE(QSet<QString>(rule_ids.cbegin(), rule_ids.cend()).size(), rule_ids.size());
    for (const QJsonValue& value : run["results"].toArray()) {
        const QJsonObject result = value.toObject();
        // A missing index reads as -1 and fails the range check; with the usual default of 0 it
        // would pass as a reference to the first rule.
        const int index = result["ruleIndex"].toInt(-1);
        QVERIFY(index >= 0 && index < rule_ids.size());
        // A result names its rule twice, by id and by position in the rule list, and both have to
        // point to the same entry.
        QCOMPARE(result["ruleId"].toString(), rule_ids[index]);
        QVERIFY(!result["message"].toObject()["text"].toString().isEmpty());
        for (const QJsonValue& location : result["locations"].toArray()) {
            const QJsonObject artifact =
                location.toObject()["physicalLocation"].toObject()["artifactLocation"].toObject();
            QCOMPARE(artifact["uriBaseId"].toString(), QStringLiteral("%SRCROOT%"));
            // Strict mode refuses characters that should have been encoded, such as a raw blank,
            // where the tolerant mode would quietly repair them.
            const QUrl uri(artifact["uri"].toString(), QUrl::StrictMode);
            QVERIFY2(uri.isValid() && uri.isRelative(), qPrintable(artifact["uri"].toString()));
            // Decoding leads back to the name on disk: Web%20Shop/AGENTS.md becomes Web
            // Shop/AGENTS.md, which must exist under the root. This catches paths that are well
            // formed but point nowhere.
            QVERIFY2(QFileInfo::exists(root + "/" + uri.path(QUrl::FullyDecoded)),
                     qPrintable(artifact["uri"].toString()));
        }
    }
}

// The SARIF Multitool's own validation, where it is installed (scripts/install-deps.sh --optional).
void validate_with_multitool(const QByteArray& sarif)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("sarif-multitool"));
    // QSKIP returns from this helper and marks the running test as skipped, so an absent tool does
    // not count as a failure.
    if (tool.isEmpty())
        QSKIP("sarif-multitool is not installed (scripts/install-deps.sh --optional installs it)");
    QTemporaryDir dir;
    QFile file(dir.filePath("log.sarif"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(sarif);
    // Closing writes out buffered data, so the tool started next reads the complete log.
    file.close();
    QProcess process;
    // Both output channels go into one report, which becomes the failure message if the tool ends
    // badly.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, {"validate", file.fileName(), "--output", dir.filePath("validation.sarif")});
    // Waits up to 120000 ms, that is two minutes; a tool that is still running then fails the
    // test.
    QVERIFY(process.waitForFinished(120000));
    const QByteArray report = process.readAll();
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, report.constData());
    // The validator reports its findings as a SARIF log of its own: no errors or warnings.
    QFile validation(dir.filePath("validation.sarif"));
    QVERIFY(validation.open(QIODevice::ReadOnly));
    for (const QJsonValue& value : run_of(parse(validation.readAll()))["results"].toArray()) {
        // SARIF lets a result leave out its level and then counts it as a warning, so the same
        // default is used here. Findings with a milder level, such as note, are accepted.
        const QString level = value.toObject()["level"].toString(QStringLiteral("warning"));
        QVERIFY2(level != "error" && level != "warning",
                 qPrintable(QJsonDocument(value.toObject()).toJson()));
    }
}

}  // namespace

class TestCliSarif : public QObject {
    Q_OBJECT

    TempSettings settings_;

private Q_SLOTS:
    // Runs the command as JSON and as SARIF on the same root and uses the JSON issues as the
    // reference. Both outputs must be in the same order, since issues and results are compared by
    // index.
    void issues_as_sarif()
    {
        TempRoot root;
        write_conflicts(root);
        const CliResult json = run_in_process({"issues", "--root", root.path()});
        const CliResult r = run_in_process({"issues", "--format", "sarif", "--root", root.path()});
        QCOMPARE(r.exit_code, 0);
        QVERIFY2(r.err.isEmpty(), r.err.constData());
        QVERIFY(r.out.endsWith("}\n"));
        const QJsonObject log = parse(r.out);
        check_log_structure(log, root.path());

        const QJsonArray issues = QJsonDocument::fromJson(json.out).array();
        const QJsonObject run = run_of(log);
        const QJsonArray rules = run["tool"].toObject()["driver"].toObject()["rules"].toArray();
        const QJsonArray results = run["results"].toArray();
        QCOMPARE(results.size(), issues.size());
        QCOMPARE(results.size(), 3);

        // One rule per contradiction rule: the project's title without its project name.
        QCOMPARE(rules.size(), 3);
        QCOMPARE(rules[0].toObject()["shortDescription"].toObject()["text"].toString(),
                 QStringLiteral("Leitkern: Codex-Artefakte auf E: vs. App-Runtime in %LOCALAPPDATA%"));
        QCOMPARE(rules[1].toObject()["id"].toString(), QStringLiteral("project/appdata-vs-localappdata"));
        QCOMPARE(rules[1].toObject()["shortDescription"].toObject()["text"].toString(),
                 QStringLiteral("%APPDATA% vs. %LOCALAPPDATA%"));
        QCOMPARE(rules[2].toObject()["help"].toObject()["text"].toString(),
                 issues[2].toObject()["recommendation"].toString());

        QStringList locations;
        for (int i = 0; i < results.size(); ++i) {
            const QJsonObject result = results[i].toObject();
            QCOMPARE(result["level"].toString(), QStringLiteral("warning"));
            QCOMPARE(result["properties"].toObject()["issue_id"].toString(),
                     issues[i].toObject()["id"].toString());
            // Only the start is fixed: the message opens with the issue's title and may go on with
            // further text.
            QVERIFY(result["message"].toObject()["text"].toString().startsWith(
                issues[i].toObject()["title"].toString()));
            QStringList here;
            for (const QJsonValue& location : result["locations"].toArray())
                here << location_text(location);
            // One string per result, its locations joined by a blank. Blanks inside paths are
            // encoded as %20, so the separator cannot be confused with part of a path.
            locations << here.join(" ");
        }
        // A location per evidence line, in the file the line is from; blanks percent-encoded.
        QCOMPARE(locations,
                 (QStringList{"%SRCROOT%/AGENTS.md:3 %SRCROOT%/APP-BAUEN.md:1",
                              "%SRCROOT%/Web%20Shop/AGENTS.md:1", "%SRCROOT%/Web%20Shop/AGENTS.md:3"}));
        validate_with_multitool(r.out);
    }

    void evidence_lines_found_in_either_central_file()
    {
        // Central rule 2 lists WEBSEITE-BAUEN.md's lines, then those of AGENTS.md. The same
        // line at the same number in both files is located in each of them once.
        TempRoot root;
        root.write("WEBSEITE-BAUEN.md", "Echte deutsche Umlaute fuer alle Seiten.\n");
        root.write("AGENTS.md", "Echte deutsche Umlaute fuer alle Seiten.\nGilt fuer alles.\n");
        const CliResult r = run_in_process({"issues", "--format", "sarif", "--root", root.path()});
        QCOMPARE(r.exit_code, 0);
        const QJsonArray results = run_of(parse(r.out))["results"].toArray();
        QCOMPARE(results.size(), 1);
        QStringList here;
        for (const QJsonValue& location : results[0].toObject()["locations"].toArray())
            here << location_text(location);
        // Sorted because this test is about which locations are found, not about their order.
        here.sort();
        QCOMPARE(here, (QStringList{"%SRCROOT%/AGENTS.md:1", "%SRCROOT%/AGENTS.md:2",
                                    "%SRCROOT%/WEBSEITE-BAUEN.md:1"}));
    }

    // Without a contradiction the log still needs its run, tool and base folder, so the structure
    // check applies in full and only the results are empty.
    void no_issues_is_an_empty_run()
    {
        TempRoot root;
        root.write("AGENTS.md", "Nur eine Regel ohne Widerspruch.\n");
        const CliResult r = run_in_process({"issues", "--format", "sarif", "--root", root.path()});
        QCOMPARE(r.exit_code, 0);
        const QJsonObject log = parse(r.out);
        check_log_structure(log, root.path());
        QVERIFY(run_of(log)["results"].toArray().isEmpty());
        validate_with_multitool(r.out);
    }

    // One result per audited file: a yellow light becomes a warning and a red one an error. The
    // root holds names with an umlaut and a semicolon, which must appear in the paths as %C3%BC
    // and %3B.
    void audit_as_sarif()
    {
        TempRoot root;
        root.write("AGENTS.md", YELLOW_FILE);
        root.write("grün/AGENTS.md", YELLOW_FILE);
        root.write("Kunde;Nord/AGENTS.md", RED_FILE);
        const CliResult r =
            run_in_process({"audit", "--format", "sarif", "--lang", "en", "--root", root.path()});
        QCOMPARE(r.exit_code, 0);
        QVERIFY2(r.err.isEmpty(), r.err.constData());
        const QJsonObject log = parse(r.out);
        check_log_structure(log, root.path());

        QStringList found;
        for (const QJsonValue& value : run_of(log)["results"].toArray()) {
            const QJsonObject result = value.toObject();
            found << result["level"].toString() + " " + location_text(result["locations"].toArray().at(0)) +
                         " " + result["message"].toObject()["text"].toString();
        }
        // The message texts are German although the call asks for --lang en. The list also fixes
        // the order of the files.
        QCOMPARE(found, (QStringList{
                            "warning %SRCROOT%/AGENTS.md:1 Ampel gelb: Original abgedeckt 100%, kritisch 0.",
                            "warning %SRCROOT%/gr%C3%BCn/AGENTS.md:1 Ampel gelb: Original abgedeckt 100%, "
                            "kritisch 0.",
                            "error %SRCROOT%/Kunde%3BNord/AGENTS.md:1 Ampel rot: Original abgedeckt 100%, "
                            "kritisch 1.",
                        }));
        validate_with_multitool(r.out);
    }

    void audit_sarif_output_and_fail_on()
    {
        TempRoot root;
        root.write("projekt/AGENTS.md", RED_FILE);
        const QString target = root.file("audit.sarif");
        // The run that prints goes first, so it sees the root before audit.sarif is created in it.
        // Its output then serves as the expected file content.
        const CliResult printed = run_in_process({"audit", "--format", "sarif", "--root", root.path()});
        const CliResult written = run_in_process(
            {"audit", "--format", "sarif", "--output", target, "--fail-on", "rot", "--root", root.path()});
        // Exit code 1 comes from --fail-on rot meeting a red file. The report must still be
        // written in full, so a build that fails on it has the log to show, and nothing goes to
        // standard output.
        QCOMPARE(written.exit_code, 1);
        QVERIFY(written.out.isEmpty());
        QCOMPARE(root.read("audit.sarif"), printed.out);
    }

    // The two commands accept different formats: issues knows json and sarif, audit also csv and
    // html. That is why csv is an error for the first and not for the second.
    void unknown_formats_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("err");
        QTest::newRow("issues as csv") << QStringList{"issues", "--format", "csv"}
                                       << "leitkern-cli: --format erwartet json oder sarif, nicht csv.\n";
        QTest::newRow("audit as xml")
            << QStringList{"audit", "--format", "xml"}
            << "leitkern-cli: --format erwartet json, csv, html oder sarif, nicht xml.\n";
    }
    void unknown_formats()
    {
        QFETCH(QStringList, args);
        QFETCH(QString, err);
        TempRoot root;
        root.write("AGENTS.md", YELLOW_FILE);
        // QFETCH makes a local copy, so appending the root here leaves the stored data row
        // unchanged.
        const CliResult r = run_in_process(args << "--root" << root.path());
        QCOMPARE(r.exit_code, 2);
        // The whole error text is compared: the specific message from the data row, then the line
        // that points to the help.
        QCOMPARE(QString::fromUtf8(r.err), err + "Mit leitkern-cli --help die Hilfe anzeigen.\n");
        QVERIFY(r.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestCliSarif)
#include "tst_cli_sarif.moc"
