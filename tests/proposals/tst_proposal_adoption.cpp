/*
 * Tests how a memory proposal from the catalogue is appended to Markdown target files, recorded as
 * a correction and undone again. Each test builds its own temporary root and passes a
 * CorrectionStore on it, together with a scripted prompter, to the adoption functions. It then
 * compares the outcome, the logged dialogs, the target bytes and the files below versionierung.
 * The clock is replaced before each test because correction IDs and history timestamps derive from
 * it. Refused, cancelled and failed adoptions are held to a stricter rule than successful ones:
 * the target files must keep their bytes.
 */
#include "app/clock.h"
#include "catalogue/text.h"
#include "corrections/corrections.h"
#include "proposals/proposal_adoption.h"
#include "support/scripted_prompter.h"
#include "support/temp_root.h"
#include "support/unwritable.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace leitkern;

namespace {

// Gives every ID made at this time the prefix 20260605-143012-, which the tests below spell out
// literally.
const QDateTime NOW(QDate(2026, 6, 5), QTime(14, 30, 12));
// Lies more than a year before NOW, so a modification time left over from a write during the test
// cannot be mistaken for a restored one.
const QDateTime OLD_TIME(QDate(2025, 3, 4), QTime(5, 6, 7));
const QString HISTORY = QStringLiteral("versionierung/leitkerne-korrekturen/korrekturen.json");
// The order counts: the history lists the operations for entry 4 in this order, and the last name
// decides where the JSON commas stop.
const QStringList TARGETS = {"AGENTS.md", "APP-BAUEN.md", "WEBSEITE-BAUEN.md"};

// The three files cover different endings: CRLF lines, surplus blank lines with spaces, and no
// content at all. The expected texts in the first test depend on exactly these bytes. The function
// returns void because a failing QVERIFY leaves it with a plain return.
void write_targets(const TempRoot& root)
{
    root.write("AGENTS.md", "# Agents\r\n\r\nRegeln.\r\n");
    root.write("APP-BAUEN.md", "# App\n\n\n   \n");
    root.write("WEBSEITE-BAUEN.md", "");
    for (const QString& name : TARGETS) {
        QFile f(root.file(name));
        // setFileTime needs an open file. ReadWrite keeps the bytes just written, whereas
        // WriteOnly alone would truncate them.
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(OLD_TIME, QFileDevice::FileModificationTime));
    }
}

// Takes a snapshot as raw bytes, so a changed line ending counts as a difference too.
QMap<QString, QByteArray> contents(const TempRoot& root)
{
    QMap<QString, QByteArray> out;
    for (const QString& name : TARGETS)
        out[name] = root.read(name);
    return out;
}

}  // namespace

class TestProposalAdoption : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        set_clock_for_tests([] { return NOW; });
    }
    // Qt Test runs this after a failed test as well, so the clocks that a test moves forward do
    // not outlive it.
    void cleanup() { set_clock_for_tests({}); }

    void entry_four_adopts_into_three_targets_and_undoes()
    {
        TempRoot root;
        write_targets(root);
        const QMap<QString, QByteArray> before = contents(root);
        const CorrectionStore store(root.path());
        // Deliberately differs from the 7 days expected below: a proposal is recorded with its own
        // retention, whatever the stored setting says.
        store.save_retention_days(30);
        // No answer is queued, and the question still leads to Done; a refusal has to be queued
        // explicitly, as in german_question.
        ScriptedPrompter prompter;

        const ActionOutcome outcome = apply_selected_proposal(store, 4, "en", QString(), prompter);
        QCOMPARE(outcome.kind, ActionOutcome::Kind::Done);
        // The slug comes from the German title although the language is English. "Logo zuerst bei
        // neuen Apps und Webseiten" is lowered, joined with hyphens and cut after 32 characters,
        // which leaves only the w of the last word.
        const QString id = "20260605-143012-logo-zuerst-bei-neuen-apps-und-w";
        QCOMPARE(outcome.correction_id, id);
        QVERIFY(outcome.refresh);
        QCOMPARE(outcome.status_text, "Memory proposal applied. Backup retention: 7 days. ID: " + id);
        QCOMPARE(outcome.info_title, QStringLiteral("Applied"));
        QCOMPARE(outcome.info_text, "The proposal was applied.\n\nBackup retention: 7 days\nID: " + id);
        QCOMPARE(prompter.kinds(), QStringList{"question"});
        QCOMPARE(prompter.log[0].title, QStringLiteral("Apply proposal?"));
        QCOMPARE(
            prompter.log[0].text,
            "Really add this memory proposal to the target file(s)?\n\nLogo first for new apps and "
            "websites\n\n" +
                root.file("AGENTS.md") + "\n" + root.file("APP-BAUEN.md") + "\n" +
                root.file("WEBSEITE-BAUEN.md") +
                "\n\nA backup is stored before each change. This backup is recorded with 7 days retention.");

        // The expected section comes from the same function the adoption relies on, so this test
        // checks where and how it is inserted, not its wording.
        const auto [heading, body] = proposal_section(MEMORY_PROPOSAL_SETS()[4], "en", NOW);
        const QByteArray section = "## " + heading.toUtf8() + "\n" + body.toUtf8();
        QVERIFY(body.endsWith("\n"));
        // Trailing whitespace is dropped and two line feeds go before the section, with CRLF
        // turned into LF. "# App\n\n\n   \n" thus becomes "# App" plus "\n\n", and the empty file
        // starts with the two line feeds alone.
        QCOMPARE(root.read("AGENTS.md"), "# Agents\n\nRegeln.\n\n" + section);
        QCOMPARE(root.read("APP-BAUEN.md"), "# App\n\n" + section);
        QCOMPARE(root.read("WEBSEITE-BAUEN.md"), "\n\n" + section);

        QByteArray ops;
        for (const QString& name : TARGETS) {
            // The two-argument form of arg replaces both markers in one pass, so a percent sign in
            // a path cannot be taken for a marker.
            ops += QStringLiteral("      {\n"
                                  "        \"type\": \"append_memory_proposal\",\n"
                                  "        \"target\": \"%1\",\n"
                                  "        \"backup\": \"%2\",\n"
                                  "        \"changed\": true\n"
                                  "      }")
                       .arg(root.file(name),
                            root.file("versionierung/leitkerne-korrekturen/backups/" + id + "/" + name))
                       .toUtf8();
            ops += name == TARGETS.last() ? "\n" : ",\n";
            // The backup holds the bytes from before the line endings were normalised, which is
            // what lets undo bring back the CRLF file exactly.
            QCOMPARE(root.read("versionierung/leitkerne-korrekturen/backups/" + id + "/" + name),
                     before[name]);
        }
        // Compared byte by byte, so key order, indentation and the missing final line feed are
        // part of the format. The title stays German while the recommendation follows the chosen
        // language.
        const QByteArray expected =
            "[\n"
            "  {\n"
            "    \"id\": \"" +
            id.toUtf8() +
            "\",\n"
            "    \"created_at\": \"2026-06-05T14:30:12\",\n"
            "    \"status\": \"applied\",\n"
            "    \"title\": \"Erinnerungsvorschlag: Logo zuerst bei neuen Apps und Webseiten\",\n"
            "    \"recommendation\": \"Memory proposal: Logo first for new apps and websites\",\n"
            "    \"issue_id\": \"memory-proposal:4\",\n"
            "    \"backup_dir\": \"" +
            root.file("versionierung/leitkerne-korrekturen/backups/" + id).toUtf8() +
            "\",\n"
            "    \"retention_days\": 7,\n"
            "    \"operations\": [\n" +
            ops +
            "    ],\n"
            "    \"created_files\": []\n"
            "  }\n"
            "]";
        QCOMPARE(root.read(HISTORY), expected);

        QCOMPARE(undo_last_correction(store, prompter).correction_id, id);
        QCOMPARE(contents(root), before);
        // Undo has to restore the modification time as well as the content.
        for (const QString& name : TARGETS)
            QCOMPARE(QFileInfo(root.file(name)).lastModified(), OLD_TIME);
    }

    void second_adoption_changes_nothing_other_language_appends()
    {
        TempRoot root;
        write_targets(root);
        const CorrectionStore store(root.path());
        ScriptedPrompter prompter;
        QCOMPARE(apply_selected_proposal(store, 1, "de", QString(), prompter).kind,
                 ActionOutcome::Kind::Done);
        const QByteArray once = root.read("APP-BAUEN.md");
        QVERIFY(once.contains("## Vorschlag aus Erinnerungen: Windows-App, Setup und Release\n"));

        // IDs resolve to seconds, so moving on to 14:31:12 gives the second adoption an ID of its
        // own.
        set_clock_for_tests([] { return NOW.addSecs(60); });
        const ActionOutcome again = apply_selected_proposal(store, 1, "de", QString(), prompter);
        QCOMPARE(again.kind, ActionOutcome::Kind::Done);
        QCOMPARE(again.info_text, "Der Vorschlag wurde übernommen.\n\nBackup-Aufbewahrung: 7 Tage\nID: " +
                                      again.correction_id);
        QCOMPARE(again.status_text,
                 "Erinnerungsvorschlag übernommen. Backup-Aufbewahrung: 7 Tage. ID: " + again.correction_id);
        QCOMPARE(root.read("APP-BAUEN.md"), once);
        // An adoption that finds its section already present still makes a backup and a history
        // entry; only the changed flag tells it apart.
        QVERIFY(root.exists("versionierung/leitkerne-korrekturen/backups/" + again.correction_id +
                            "/APP-BAUEN.md"));
        QCOMPARE(store.load_history().last().operations.first().changed, false);

        set_clock_for_tests([] { return NOW.addSecs(120); });
        QCOMPARE(apply_selected_proposal(store, 1, "en", QString(), prompter).kind,
                 ActionOutcome::Kind::Done);
        // The English section has another heading, so it does not count as present and is added
        // behind the German one, which stays intact.
        QVERIFY(root.read("APP-BAUEN.md").startsWith(once));
        QVERIFY(root.read("APP-BAUEN.md").contains("## Memory proposal: Windows app, setup, and release\n"));
        QCOMPARE(store.load_history().size(), 3);
    }

    void german_question()
    {
        TempRoot root;
        write_targets(root);
        ScriptedPrompter prompter;
        prompter.answers.enqueue(false);
        const QMap<QString, QByteArray> before = contents(root);
        const ActionOutcome outcome =
            apply_selected_proposal(CorrectionStore(root.path()), 5, "de", QString(), prompter);
        QCOMPARE(outcome.kind, ActionOutcome::Kind::Cancelled);
        QCOMPARE(prompter.log[0].title, QStringLiteral("Vorschlag übernehmen?"));
        QCOMPARE(prompter.log[0].text, "Diesen Erinnerungsvorschlag wirklich in die Ziel-Datei(en) "
                                       "übernehmen?\n\nSitzungsabschluss: Beende alles\n\n" +
                                           root.file("AGENTS.md") +
                                           "\n\nVor jeder Änderung wird ein Backup gespeichert. Dieses "
                                           "Backup wird mit 7 Tagen Aufbewahrung eingetragen.");
        // Declining must leave no trace, not even the versionierung folder, so nothing may be
        // written before the question is answered.
        QCOMPARE(contents(root), before);
        QVERIFY(!root.exists("versionierung"));
    }

    void refusals_touch_nothing_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("missing");  // target file removed before adopting
        // Holds a name relative to the root; the test turns it into a full path, and an empty cell
        // means no file is unsaved.
        QTest::addColumn<QString>("unsaved");  // file open with unsaved changes
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");  // "{missing}" stands for the missing path
        QTest::newRow("missing target listed alone") << 3 << "de"
                                                     << "WEBSEITE-BAUEN.md"
                                                     << ""
                                                     << "Ziel-Datei fehlt"
                                                     << "{missing}";
        QTest::newRow("missing target in English") << 0 << "en"
                                                   << "AGENTS.md"
                                                   << ""
                                                   << "Target file missing"
                                                   << "{missing}";
        // Entry 4 has three targets, and a single unsaved one is enough to refuse the whole
        // adoption.
        QTest::newRow("unsaved target")
            << 4 << "de"
            << ""
            << "AGENTS.md"
            << "Ungespeichert"
            << "Die Ziel-Datei ist gerade mit ungespeicherten Änderungen geöffnet. Bitte zuerst "
               "speichern oder neu laden.";
        QTest::newRow("unsaved target in English")
            << 5 << "en"
            << ""
            << "AGENTS.md"
            << "Unsaved"
            << "The target file is currently open with unsaved changes. Please save or reload first.";
    }
    void refusals_touch_nothing()
    {
        QFETCH(int, index);
        QFETCH(QString, lang);
        QFETCH(QString, missing);
        QFETCH(QString, unsaved);
        QFETCH(QString, title);
        QFETCH(QString, text);
        TempRoot root;
        write_targets(root);
        if (!missing.isEmpty())
            QVERIFY(QFile::remove(root.file(missing)));
        // Taken after the removal, so it describes the state the adoption actually meets.
        const QMap<QString, QByteArray> before = contents(root);
        ScriptedPrompter prompter;
        const ActionOutcome outcome =
            apply_selected_proposal(CorrectionStore(root.path()), index, lang,
                                    unsaved.isEmpty() ? QString() : root.file(unsaved), prompter);
        QCOMPARE(outcome.kind, ActionOutcome::Kind::Refused);
        // A lone error entry shows that the checks run before the question: the user is never
        // asked to confirm something that cannot be done.
        QCOMPARE(prompter.kinds(), QStringList{"error"});
        QCOMPARE(prompter.log[0].title, title);
        QCOMPARE(prompter.log[0].text, QString(text).replace("{missing}", root.file(missing)));
        QCOMPARE(contents(root), before);
        QVERIFY(!root.exists("versionierung"));
    }

    void unsaved_file_that_is_no_target_does_not_block()
    {
        TempRoot root;
        write_targets(root);
        ScriptedPrompter prompter;
        // Entry 1 writes to APP-BAUEN.md only, so unsaved changes in AGENTS.md do not matter to
        // it.
        QCOMPARE(
            apply_selected_proposal(CorrectionStore(root.path()), 1, "de", root.file("AGENTS.md"), prompter)
                .kind,
            ActionOutcome::Kind::Done);
    }

    void proposal_without_usable_target()
    {
        TempRoot root;
        // Works on a copy with a changed target and calls adopt_memory_proposal directly, since
        // apply_selected_proposal accepts only a catalogue index.
        MemoryProposal proposal = MEMORY_PROPOSAL_SETS()[0];
        proposal.target = "AGENTS / Handbuch.txt";
        ScriptedPrompter prompter;
        QCOMPARE(
            adopt_memory_proposal(CorrectionStore(root.path()), proposal, 0, "de", QString(), prompter).kind,
            ActionOutcome::Kind::Refused);
        QCOMPARE(prompter.log[0].title, QStringLiteral("Erinnerungs-Vorschlag"));
        QCOMPARE(prompter.log[0].text, QStringLiteral("Keine gültige Ziel-Datei erkannt."));
    }

    void index_outside_the_catalogue_does_nothing()
    {
        TempRoot root;
        write_targets(root);
        ScriptedPrompter prompter;
        // Valid indexes run from 0 to 5, so 6 and -1 are the nearest values outside. Both end as
        // Cancelled without any dialog.
        QCOMPARE(apply_selected_proposal(CorrectionStore(root.path()), 6, "de", QString(), prompter).kind,
                 ActionOutcome::Kind::Cancelled);
        QCOMPARE(apply_selected_proposal(CorrectionStore(root.path()), -1, "de", QString(), prompter).kind,
                 ActionOutcome::Kind::Cancelled);
        QVERIFY(prompter.log.isEmpty());
    }

    void adoption_runs_the_cleanup()
    {
        TempRoot root;
        write_targets(root);
        // This entry is 155 days old at NOW and names no retention of its own. After the adoption
        // only the new entry may remain.
        root.write(HISTORY, R"([{"id": "alt", "created_at": "2026-01-01T00:00:00", "status": "applied"}])");
        const CorrectionStore store(root.path());
        ScriptedPrompter prompter;
        QCOMPARE(apply_selected_proposal(store, 0, "de", QString(), prompter).kind,
                 ActionOutcome::Kind::Done);
        const QList<CorrectionEntry> history = store.load_history();
        QCOMPARE(history.size(), 1);
        QCOMPARE(history[0].issue_id, QStringLiteral("memory-proposal:0"));
    }

    void failure_takes_back_earlier_targets()
    {
        TempRoot root;
        write_targets(root);
        const QMap<QString, QByteArray> before = contents(root);
        // Locks the second of three targets, so AGENTS.md has its turn before the failure and must
        // be put back. Being declared after root, the lock is destroyed before it.
        Unwritable lock(root.file("APP-BAUEN.md"));
        if (!lock.ok())
            QSKIP("cannot make a file unwritable here");
        ScriptedPrompter prompter;
        const ActionOutcome outcome =
            apply_selected_proposal(CorrectionStore(root.path()), 4, "en", QString(), prompter);
        QCOMPARE(outcome.kind, ActionOutcome::Kind::Failed);
        QVERIFY(!outcome.refresh);
        // Looks at the last entry because the confirmation question is logged before the error.
        QCOMPARE(prompter.log.last().title, QStringLiteral("Apply failed"));
        // Nothing is changed without an entry that could undo it, and no backup stays behind.
        QCOMPARE(contents(root), before);
        QVERIFY(!root.exists("versionierung/leitkerne-korrekturen/backups/"
                             "20260605-143012-logo-zuerst-bei-neuen-apps-und-w"));
        QVERIFY(!root.exists(HISTORY));
    }

    // Pins the slug of each catalogue entry, since IDs also name the backup folders. Entries 0, 3
    // and 4 reach the limit of 32 characters; the others are shorter and stay whole. The test runs
    // in English, yet the slugs remain German.
    void id_slugs_of_all_entries_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("slug");
        QTest::newRow("0") << 0 << "arbeitsweise-f-r-e-codex-projekt";
        QTest::newRow("1") << 1 << "windows-app-setup-und-release";
        QTest::newRow("2") << 2 << "webseiten-berichte-und-tabellen";
        QTest::newRow("3") << 3 << "exportpflichten-abgestuft-anwend";
        QTest::newRow("4") << 4 << "logo-zuerst-bei-neuen-apps-und-w";
        QTest::newRow("5") << 5 << "sitzungsabschluss-beende-alles";
    }
    void id_slugs_of_all_entries()
    {
        QFETCH(int, index);
        QFETCH(QString, slug);
        TempRoot root;
        write_targets(root);
        ScriptedPrompter prompter;
        QCOMPARE(apply_selected_proposal(CorrectionStore(root.path()), index, "en", QString(), prompter)
                     .correction_id,
                 "20260605-143012-" + slug);
    }
};

// Runs the tests without creating an application object. The moc include has to follow the class
// because Q_OBJECT is used in a source file here.
QTEST_APPLESS_MAIN(TestProposalAdoption)
#include "tst_proposal_adoption.moc"
