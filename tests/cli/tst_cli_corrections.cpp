/*
 * Runs the commands that change an instruction root and checks both their output and the files
 * they leave behind. A slot builds its own TempRoot, fills it with write_root and sends a sequence
 * of command lines through cli; later steps build on the state left by earlier ones, so the order
 * inside a slot matters. A changing command called without --yes is expected to print its question
 * and exit with 1, with --yes to act and exit with 0, and a usage error to exit with 2. The
 * history JSON is the record most checks come back to.
 */
#include "support/cli_in_process.h"
#include "support/temp_root.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTest>

namespace {

// Selects the central issue that write_root provokes, and must also turn up unchanged as issue_id
// in the history entry.
const QString ISSUE_ID =
    QStringLiteral("central-leitkerne-leitkern-codex-artefakte-auf-e-vs-app-runtime-in-localappdata");
const QString HISTORY = QStringLiteral("versionierung/leitkerne-korrekturen/korrekturen.json");

// AGENTS.md forbids %LOCALAPPDATA% while APP-BAUEN.md uses it, which gives the central issue;
// %APPDATA% in the Webapp file gives a project issue. AGENTS.md has CR LF line ends, so the byte
// comparisons after undo would notice a restore that normalises them.
void write_root(const TempRoot& root)
{
    root.write("AGENTS.md", "# Agents\r\n\r\n- Keine Projektdaten unter %LOCALAPPDATA%.\r\n");
    root.write("APP-BAUEN.md", "# App\n\n- Runtime unter %LOCALAPPDATA%\\App.\n");
    root.write("WEBSEITE-BAUEN.md", "# Web\n");
    root.write("Webapp/AGENTS.md", "# Webapp\n\n- Daten in %APPDATA%.\n");
}

// Text that does not parse, or whose top level is no array, comes back as an empty array, so a
// damaged history shows up as a failed size or field check.
QJsonArray history_of(const TempRoot& root)
{
    return QJsonDocument::fromJson(root.read(HISTORY)).array();
}

}  // namespace

// Qt Test runs the slots on one instance, so settings_ is shared between them while the roots are
// not.
class TestCliCorrections : public QObject {
    Q_OBJECT

    TempSettings settings_;

    CliResult cli(const TempRoot& root, const QStringList& args) { return run_in_root(root.path(), args); }

private Q_SLOTS:
    void apply_and_undo()
    {
        TempRoot root;
        write_root(root);
        const QByteArray original = root.read("AGENTS.md");

        CliResult r = cli(root, {"apply", ISSUE_ID});
        QCOMPARE(r.exit_code, 1);
        QVERIFY(r.out.startsWith("Soll diese Empfehlung wirklich ausgefuehrt werden?\n\nExplizit trennen:"));
        QVERIFY(r.out.endsWith("Vor jeder Datei-Aenderung wird eine Rueckgaengig-Sicherung gespeichert.\n"));
        // The question alone must leave no trace: the file keeps its bytes and not even the backup
        // folder exists yet.
        QCOMPARE(root.read("AGENTS.md"), original);
        QVERIFY(!root.exists("versionierung"));

        // Here --yes stands before the id, in the project note test behind it, so both positions
        // are covered.
        r = cli(root, {"apply", "--yes", ISSUE_ID});
        QCOMPARE(r.exit_code, 0);
        const QString id = QString::fromUtf8(r.out).trimmed();
        // The id is eight digits, six digits and a fixed tail. The tail is 32 characters long and
        // stops inside the word "vs", hence the lone "v" at the end.
        QVERIFY2(
            QRegularExpression("^[0-9]{8}-[0-9]{6}-leitkern-codex-artefakte-auf-e-v$").match(id).hasMatch(),
            r.out.constData());
        // The new section is set off with plain LF although the file uses CR LF, so undo has to
        // bring back the saved bytes and cannot just cut text off.
        QVERIFY(root.read("AGENTS.md").contains("\n\n## Abgrenzung zu App-Laufzeitdaten\n"));

        r = cli(root, {"history"});
        QCOMPARE(r.exit_code, 0);
        QVERIFY(r.out.endsWith("]\n"));
        // The output is the stored file plus one line feed. Together with the check above this
        // means the file itself ends in "]" without a line end.
        QCOMPARE(r.out, root.read(HISTORY) + "\n");
        const QJsonObject entry = history_of(root)[0].toObject();
        QCOMPARE(entry["id"].toString(), id);
        QCOMPARE(entry["issue_id"].toString(), ISSUE_ID);
        QCOMPARE(entry["operations"].toArray()[0].toObject()["changed"].toBool(), true);

        r = cli(root, {"undo"});
        QCOMPARE(r.exit_code, 1);
        QVERIFY(
            r.out.startsWith("Letzte Korrektur wirklich rueckgaengig machen?\n\nLeitkern: Codex-Artefakte"));
        // The question must not have undone anything yet.
        QVERIFY(root.read("AGENTS.md") != original);

        r = cli(root, {"undo", "--yes"});
        QCOMPARE(r.exit_code, 0);
        QCOMPARE(r.out, id.toUtf8() + "\n");
        QCOMPARE(root.read("AGENTS.md"), original);
        // Undo keeps the entry and marks it, which is what makes the next undo find nothing left
        // to revert.
        QCOMPARE(history_of(root)[0].toObject()["status"].toString(), QStringLiteral("undone"));

        // Exit code 1 also stands for an unanswered question, so the message on standard error is
        // what tells this failure apart.
        r = cli(root, {"undo", "--yes"});
        QCOMPARE(r.exit_code, 1);
        QCOMPARE(r.err, QByteArray("Keine gespeicherte Korrektur zum Rueckgaengigmachen gefunden.\n"));
    }

    void apply_of_a_project_note()
    {
        TempRoot root;
        write_root(root);
        // The id of a project issue depends on the path of its file, which differs with each
        // temporary root, so it is looked up instead of written down.
        const CliResult issues = cli(root, {"issues"});
        QString id;
        for (const QJsonValue v : QJsonDocument::fromJson(issues.out).array())
            if (v.toObject()["kind"].toString() == "project")
                id = v.toObject()["id"].toString();
        QVERIFY(!id.isEmpty());
        const CliResult r = cli(root, {"apply", id, "--yes"});
        QCOMPARE(r.exit_code, 0);
        const QStringList notes =
            QDir(root.file("Webapp/versionierung/leitkerne-korrekturen")).entryList(QDir::Files);
        // The name of the note is not known beforehand. This check also guards notes[0] below,
        // because a failed QCOMPARE leaves the slot.
        QCOMPARE(notes.size(), 1);
        QCOMPARE(history_of(root)[0].toObject()["created_files"].toArray()[0].toString(),
                 root.file("Webapp/versionierung/leitkerne-korrekturen/" + notes[0]));
    }

    void adopt_and_stage()
    {
        TempRoot root;
        write_root(root);
        CliResult r = cli(root, {"adopt", "2", "--lang", "en"});
        QCOMPARE(r.exit_code, 1);
        QVERIFY(r.out.startsWith(
            "Really add this memory proposal to the target file(s)?\n\nWebsites, reports, and tables\n\n"));

        r = cli(root, {"adopt", "2", "--lang", "en", "--yes"});
        QCOMPARE(r.exit_code, 0);
        // The tail of the id is German although the command ran with --lang en; the language shows
        // in the inserted heading.
        QVERIFY(r.out.endsWith("-webseiten-berichte-und-tabellen\n"));
        QVERIFY(root.read("WEBSEITE-BAUEN.md")
                    .startsWith("# Web\n\n## Memory proposal: Websites, reports, and tables\n"));
        // Nothing has set a retention in this root, so the entry carries the default of 7 days.
        QCOMPARE(history_of(root)[0].toObject()["retention_days"].toInt(), 7);

        r = cli(root, {"stage", root.file("Webapp/AGENTS.md")});
        QCOMPARE(r.exit_code, 1);
        QVERIFY(!r.out.isEmpty());
        // Still the one entry from adopt: stage without --yes records nothing.
        QCOMPARE(history_of(root).size(), 1);

        r = cli(root, {"stage", root.file("Webapp/AGENTS.md"), "--yes"});
        QCOMPARE(r.exit_code, 0);
        const QString id = QString::fromUtf8(r.out).trimmed();
        QVERIFY(id.endsWith("-agents-md"));
        // The printed id is also the stem of the file that holds the staged text.
        QVERIFY(root.exists("versionierung/leitkerne-korrekturen/notizen/" + id + "-perfekte-fassung.md"));
        QCOMPARE(history_of(root).size(), 2);
    }

    void refusals_and_usage_errors_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("err_start");
        QTest::newRow("unknown issue")
            << QStringList{"apply", "gibt-es-nicht", "--yes"} << 2 << "leitkern-cli: kein Widerspruch";
        QTest::newRow("apply without id") << QStringList{"apply", "--yes"} << 2 << "leitkern-cli: apply";
        // 6 is refused as an index while 5 gets as far as its target file in the last row, so 5 is
        // the upper end of the range.
        QTest::newRow("index too large") << QStringList{"adopt", "6", "--yes"} << 2 << "leitkern-cli: INDEX";
        QTest::newRow("index not a number")
            << QStringList{"adopt", "eins", "--yes"} << 2 << "leitkern-cli: INDEX";
        QTest::newRow("unknown file") << QStringList{"stage", "/nirgends/AGENTS.md", "--yes"} << 2
                                      << "leitkern-cli: Keine Anweisungsdatei";
        // A fraction is refused outright, whereas whole numbers outside 1 to 365 are clamped, as
        // retention_and_cleanup shows.
        QTest::newRow("retention with fraction")
            << QStringList{"retention", "12.5"} << 2
            << "leitkern-cli: Bitte eine ganze Zahl zwischen 1 und 365 eingeben.";
        QTest::newRow("yes on a command that asks nothing")
            << QStringList{"retention", "--yes"} << 2 << "leitkern-cli: unbekannte Option";
        // The call itself is well formed, so this row expects 1 and not 2. ZIEL stands for a path
        // that is known once the root exists.
        QTest::newRow("missing target") << QStringList{"adopt", "5", "--yes", "--lang", "de"} << 1 << "ZIEL";
    }
    void refusals_and_usage_errors()
    {
        QFETCH(QStringList, args);
        QFETCH(int, code);
        QFETCH(QString, err_start);
        TempRoot root;
        write_root(root);
        // Removed for every row, but it is the "missing target" row that expects the missing file
        // to be reported.
        QFile::remove(root.file("AGENTS.md"));
        err_start.replace("ZIEL", root.file("AGENTS.md"));
        const CliResult r = cli(root, args);
        QCOMPARE(r.exit_code, code);
        QVERIFY2(QString::fromUtf8(r.err).startsWith(err_start), r.err.constData());
        QVERIFY(r.out.isEmpty());
        // A refused call must not leave a history file behind.
        QVERIFY(!root.exists(HISTORY));
    }

    void retention_and_cleanup()
    {
        TempRoot root;
        write_root(root);
        CliResult r = cli(root, {"retention"});
        QCOMPARE(r.exit_code, 0);
        QCOMPARE(r.out, QByteArray("7\n"));

        // The first entry is far older than the 7 days just read; the second has no creation time,
        // so its age cannot be judged and it must survive.
        root.write(HISTORY, R"([{"id": "alt", "created_at": "2000-01-01T00:00:00", "status": "applied"},)"
                            R"({"id": "ohne-zeit", "status": "applied"}])");
        r = cli(root, {"history"});
        QCOMPARE(r.exit_code, 0);
        // Showing the history also cleans it up: the file on disk has shrunk to one entry, not
        // just the printed list.
        QCOMPARE(history_of(root).size(), 1);
        QCOMPARE(QJsonDocument::fromJson(r.out).array()[0].toObject()["id"].toString(),
                 QStringLiteral("ohne-zeit"));

        // Whole numbers are clamped into 1 to 365 and the stored value is printed: 0 and -2000
        // give 1, and " 400 " loses its blanks and gives 365.
        r = cli(root, {"retention", "0"});
        QCOMPARE(r.exit_code, 0);
        QCOMPARE(r.out, QByteArray("1\n"));
        QCOMPARE(root.read("versionierung/leitkerne-korrekturen/config.json"),
                 QByteArray("{\n  \"retention_days\": 1\n}"));
        r = cli(root, {"retention", "-2000"});
        QCOMPARE(r.out, QByteArray("1\n"));
        r = cli(root, {"retention", " 400 "});
        QCOMPARE(r.out, QByteArray("365\n"));
        // Without a value the command reads back what the call before it stored.
        QCOMPARE(cli(root, {"retention"}).out, QByteArray("365\n"));
    }
};

QTEST_GUILESS_MAIN(TestCliCorrections)
#include "tst_cli_corrections.moc"
