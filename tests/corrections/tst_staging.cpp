/*
 * Runs stage_perfect_record, and the undo of what it staged, against a temporary root folder and
 * then checks what lies on disk. Staging is expected to leave the instruction file alone and to
 * produce three things under one id: a backup, a note with the proposed text and a history entry.
 * The id is built from the clock, so each test sets the clock before it stages, and the expected
 * paths follow from that time. A ScriptedPrompter records the messages, which shows whether a
 * failure was reported or a cancelled call stayed silent.
 */
#include "app/clock.h"
#include "catalogue/text.h"
#include "corrections/corrections.h"
#include "corrections/staging.h"
#include "support/scripted_prompter.h"
#include "support/temp_root.h"

#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace leitkern;

namespace {

// Inside an id this time reads 20260605-143012. The expected paths and the JSON below spell that
// out, so a change here has to be repeated there.
const QDateTime NOW(QDate(2026, 6, 5), QTime(14, 30, 12));
const QDateTime OLD_TIME(QDate(2025, 3, 4), QTime(5, 6, 7));
const QString HISTORY = QStringLiteral("versionierung/leitkerne-korrekturen/korrekturen.json");
const QString PERFECT = QStringLiteral("# Perfekt\n\n- Regel eins.\n");

// Builds the record from its arguments without looking at the disk. The text may therefore differ
// from the file's bytes, and the file need not even exist; tests below use both cases.
InstructionRecord record_of(const QString& path, const QString& text)
{
    InstructionRecord r;
    r.path = path;
    r.title = QFileInfo(path).fileName();
    r.project = CENTRAL_PROJECT;
    r.text = text;
    return r;
}

}  // namespace

class TestStaging : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function, also when a failed check has returned from it
    // early. The hook has to go because the first test's lambda refers to a local counter that is
    // gone after the return.
    void cleanup() { set_clock_for_tests({}); }

    void staging_writes_backup_note_and_entry()
    {
        // Each reading of the clock moves it on by a second, so the entry's time is seen to be
        // read after the id's.
        int ticks = 0;
        // The first reading gives 14:30:12, which goes into the id, and the second gives 14:30:13,
        // which becomes created_at. An extra reading ahead of these would shift the expected
        // strings.
        set_clock_for_tests([&ticks] { return NOW.addSecs(ticks++); });
        TempRoot root;
        // CRLF on disk, but plain LF in the record's text. The backup is compared with these
        // bytes, so it has to come from the file and not from the record.
        const QByteArray original = "# Agents\r\n- eins\r\n";
        const QString agents = root.write("AGENTS.md", original);
        // setFileTime needs an open file. With the time set far back, even a rewrite with
        // identical bytes would show up in the lastModified check below.
        QFile f(agents);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(OLD_TIME, QFileDevice::FileModificationTime));
        f.close();
        const InstructionRecord record = record_of(agents, "# Agents\n- eins\n");
        const CorrectionStore store(root.path());
        ScriptedPrompter prompter;

        const ActionOutcome outcome = stage_perfect_record(store, &record, PERFECT, prompter);
        QCOMPARE(outcome.kind, ActionOutcome::Kind::Done);
        // The time to the second, then the file name in lower case with its dot turned into a
        // hyphen: AGENTS.md becomes agents-md.
        const QString id = "20260605-143012-agents-md";
        QCOMPARE(outcome.correction_id, id);
        QVERIFY(!outcome.refresh);
        QVERIFY(outcome.history_changed);
        QCOMPARE(outcome.status_text, "Perfekte Fassung vorgemerkt: " + id);
        const QString note =
            root.file("versionierung/leitkerne-korrekturen/notizen/" + id + "-perfekte-fassung.md");
        QCOMPARE(outcome.info_title, QStringLiteral("Vorgemerkt"));
        QCOMPARE(outcome.info_text, "Die perfekte Fassung wurde als Vorschlag gespeichert.\n\n" + note);
        QVERIFY(prompter.log.isEmpty());

        QCOMPARE(root.read("AGENTS.md"), original);
        QCOMPARE(QFileInfo(agents).lastModified(), OLD_TIME);
        const QString backup = root.file("versionierung/leitkerne-korrekturen/backups/" + id + "/AGENTS.md");
        QCOMPARE(root.read("versionierung/leitkerne-korrekturen/backups/" + id + "/AGENTS.md"), original);
        QCOMPARE(root.read("versionierung/leitkerne-korrekturen/notizen/" + id + "-perfekte-fassung.md"),
                 "# Perfekte Fassung vorgemerkt\n\nQuelle: " + agents.toUtf8() +
                     "\n\nStatus: Vorschau/Vormerkung. Die Originaldatei wurde nicht geaendert.\n\n"
                     "## Perfekte Fassung\n\n# Perfekt\n\n- Regel eins.\n");
        // Compared as raw bytes, so key order, two-space indentation and the lack of a newline
        // after the last bracket are all fixed here. The paths are inserted unescaped, which holds
        // only while the root's path has no character that JSON must escape, such as a quote or a
        // backslash.
        const QByteArray expected =
            "[\n"
            "  {\n"
            "    \"id\": \"20260605-143012-agents-md\",\n"
            "    \"created_at\": \"2026-06-05T14:30:13\",\n"
            "    \"status\": \"applied\",\n"
            "    \"title\": \"Perfekte Fassung: AGENTS.md\",\n"
            "    \"recommendation\": \"Perfekte Fassung als Aenderungsvorschlag vorgemerkt.\",\n"
            "    \"issue_id\": \"perfect:" +
            agents.toUtf8() +
            "\",\n"
            "    \"backup_dir\": \"" +
            root.file("versionierung/leitkerne-korrekturen/backups/" + id).toUtf8() +
            "\",\n"
            "    \"operations\": [\n"
            "      {\n"
            "        \"type\": \"backup_only\",\n"
            "        \"target\": \"" +
            agents.toUtf8() +
            "\",\n"
            "        \"backup\": \"" +
            backup.toUtf8() +
            "\",\n"
            "        \"changed\": false\n"
            "      }\n"
            "    ],\n"
            "    \"created_files\": [\n"
            "      \"" +
            note.toUtf8() +
            "\"\n"
            "    ]\n"
            "  }\n"
            "]";
        QCOMPARE(root.read(HISTORY), expected);
    }

    // The id uses the bare file name, anweisung-md, while the backup keeps the path relative to
    // the root, Webapp/docs/anweisung.md. Both land in the root's own store, and the project
    // folder must not gain a store of its own.
    void project_file_note_goes_to_the_root_notes()
    {
        set_clock_for_tests([] { return NOW; });
        TempRoot root;
        const QString path = root.write("Webapp/docs/anweisung.md", "x\n");
        const InstructionRecord record = record_of(path, "x\n");
        ScriptedPrompter prompter;
        QCOMPARE(stage_perfect_record(CorrectionStore(root.path()), &record, PERFECT, prompter).kind,
                 ActionOutcome::Kind::Done);
        QVERIFY(root.exists(
            "versionierung/leitkerne-korrekturen/notizen/20260605-143012-anweisung-md-perfekte-fassung.md"));
        QVERIFY(root.exists("versionierung/leitkerne-korrekturen/backups/20260605-143012-anweisung-md/Webapp/"
                            "docs/anweisung.md"));
        QVERIFY(!root.exists("Webapp/versionierung"));
    }

    void undo_of_staging_removes_only_the_note()
    {
        set_clock_for_tests([] { return NOW; });
        TempRoot root;
        const QString agents = root.write("AGENTS.md", "a\n");
        const CorrectionStore store(root.path());
        ScriptedPrompter prompter;
        // An earlier correction that the second undo must reach.
        ContradictionIssue issue;
        issue.title = "Vorher";
        issue.action = ACTION_APPEND_SECTION;
        issue.target_paths = {agents};
        issue.section_heading = "Abschnitt";
        issue.section_body = "Text";
        QCOMPARE(apply_selected_issue(store, &issue, false, prompter).kind, ActionOutcome::Kind::Done);
        const QByteArray appended = root.read("AGENTS.md");

        // Five seconds on, the staging gets an id that differs from the first correction's in its
        // time part as well.
        set_clock_for_tests([] { return NOW.addSecs(5); });
        const InstructionRecord record = record_of(agents, QString::fromUtf8(appended));
        const ActionOutcome staged = stage_perfect_record(store, &record, PERFECT, prompter);
        const QString note =
            "versionierung/leitkerne-korrekturen/notizen/" + staged.correction_id + "-perfekte-fassung.md";
        const QString backup =
            "versionierung/leitkerne-korrekturen/backups/" + staged.correction_id + "/AGENTS.md";
        QVERIFY(root.exists(note));

        // The newest applied entry is undone first. For a staging that means removing the note
        // listed in created_files; the backup stays, and AGENTS.md keeps the section appended by
        // the earlier correction.
        QCOMPARE(undo_last_correction(store, prompter).correction_id, staged.correction_id);
        QVERIFY(!root.exists(note));
        QVERIFY(root.exists(backup));
        QCOMPARE(root.read("AGENTS.md"), appended);
        const QList<CorrectionEntry> history = store.load_history();
        QCOMPARE(history[0].status, QStringLiteral("applied"));
        QCOMPARE(history[1].status, QStringLiteral("undone"));

        // The staging is now marked undone, so this call has to pass over it and reach the older
        // entry at index 0, which really changed AGENTS.md.
        QCOMPARE(undo_last_correction(store, prompter).kind, ActionOutcome::Kind::Done);
        QCOMPARE(root.read("AGENTS.md"), QByteArray("a\n"));
    }

    void two_stagings_in_one_second_get_their_own_ids()
    {
        set_clock_for_tests([] { return NOW; });
        TempRoot root;
        const QString agents = root.write("AGENTS.md", "a\n");
        const CorrectionStore store(root.path());
        const InstructionRecord record = record_of(agents, "a\n");
        ScriptedPrompter prompter;
        stage_perfect_record(store, &record, "erste\n", prompter);
        // Changes the file between the two stagings while the record still says "a". The second
        // backup must then hold "b", which shows that each backup is taken from the disk at its
        // own time and that the second does not overwrite the first.
        root.write("AGENTS.md", "b\n");
        const ActionOutcome second = stage_perfect_record(store, &record, "zweite\n", prompter);
        QCOMPARE(second.kind, ActionOutcome::Kind::Done);
        QCOMPARE(second.correction_id, QStringLiteral("20260605-143012-agents-md-2"));
        QVERIFY(root.read("versionierung/leitkerne-korrekturen/notizen/"
                          "20260605-143012-agents-md-perfekte-fassung.md")
                    .endsWith("erste\n"));
        QVERIFY(root.read("versionierung/leitkerne-korrekturen/notizen/"
                          "20260605-143012-agents-md-2-perfekte-fassung.md")
                    .endsWith("zweite\n"));
        QCOMPARE(root.read("versionierung/leitkerne-korrekturen/backups/20260605-143012-agents-md/AGENTS.md"),
                 QByteArray("a\n"));
        QCOMPARE(
            root.read("versionierung/leitkerne-korrekturen/backups/20260605-143012-agents-md-2/AGENTS.md"),
            QByteArray("b\n"));
        const QList<CorrectionEntry> history = store.load_history();
        QCOMPARE(history.size(), 2);
        QVERIFY(history[0].id != history[1].id);
    }

    void failures_leave_no_backup_behind()
    {
        set_clock_for_tests([] { return NOW; });
        TempRoot root;
        const QString agents = root.write("AGENTS.md", "a\n");
        // A file where the notes folder belongs makes writing the note fail.
        root.write("versionierung/leitkerne-korrekturen/notizen", "im Weg");
        const InstructionRecord record = record_of(agents, "a\n");
        ScriptedPrompter prompter;
        const ActionOutcome outcome =
            stage_perfect_record(CorrectionStore(root.path()), &record, PERFECT, prompter);
        QCOMPARE(outcome.kind, ActionOutcome::Kind::Failed);
        // Exactly one message, of kind error. Whatever was created before the note failed must be
        // gone again, and the history file must not have come into being.
        QCOMPARE(prompter.kinds(), QStringList{"error"});
        QCOMPARE(prompter.log[0].title, QStringLiteral("Vormerken fehlgeschlagen"));
        QVERIFY(!root.exists("versionierung/leitkerne-korrekturen/backups/20260605-143012-agents-md"));
        QVERIFY(!root.exists(HISTORY));
    }

    void missing_file_or_no_record()
    {
        set_clock_for_tests([] { return NOW; });
        TempRoot root;
        const CorrectionStore store(root.path());
        ScriptedPrompter prompter;
        // A null record means nothing was selected: the call is cancelled without a message. A
        // record whose file does not exist is a failure instead and is reported, as the second
        // half shows.
        QCOMPARE(stage_perfect_record(store, nullptr, PERFECT, prompter).kind,
                 ActionOutcome::Kind::Cancelled);
        QVERIFY(prompter.log.isEmpty());
        const InstructionRecord gone = record_of(root.file("AGENTS.md"), "a\n");
        QCOMPARE(stage_perfect_record(store, &gone, PERFECT, prompter).kind, ActionOutcome::Kind::Failed);
        QCOMPARE(prompter.log[0].title, QStringLiteral("Vormerken fehlgeschlagen"));
        QVERIFY(!root.exists(HISTORY));
    }
};

// Runs the tests without creating an application object. The moc file is included because a class
// with Q_OBJECT is defined in this source file and not in a header.
QTEST_APPLESS_MAIN(TestStaging)
#include "tst_staging.moc"
