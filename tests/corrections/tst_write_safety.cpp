/*
 * Puts the code that writes to the correction store through faults and checks that it completes or
 * leaves the files as they were. Most tests follow one path: fill a temporary root, take a
 * snapshot with files_of, set a fault, start a writer through run_writer or directly, then compare
 * a second snapshot. The faults are injected write errors, an exception in place of a kill, locks
 * held or left behind, links out of the root, and damaged, oversized or special files. The hooks
 * for clock, faults, interruption and lock wait are global, so init and cleanup set and clear them
 * around each test.
 */
#include "app/clock.h"
#include "app/file_error.h"
#include "app/file_io.h"
#include "app/json_io.h"
#include "app/store_lock.h"
#include "catalogue/catalogue.h"
#include "catalogue/text.h"
#include "contrast/review_status_store.h"
#include "corrections/correction_journal.h"
#include "corrections/corrections.h"
#include "corrections/retention_setting.h"
#include "corrections/staging.h"
#include "proposals/proposal_adoption.h"
#include "support/fifo.h"
#include "support/scripted_prompter.h"
#include "support/temp_root.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QScopeGuard>
#include <QSysInfo>
#include <QTest>

#include <thread>

#ifndef _WIN32
#endif

using namespace leitkern;

namespace {

const QDateTime NOW(QDate(2026, 6, 5), QTime(14, 30, 12));
// Has to stay above the paths below: they are built from it, and globals in one source file are
// initialised in the order of their definition.
const QString DIR = QStringLiteral("versionierung/leitkerne-korrekturen");
const QString HISTORY = DIR + QStringLiteral("/korrekturen.json");
const QString CONFIG = DIR + QStringLiteral("/config.json");
const QString REVIEW = DIR + QStringLiteral("/review_status.json");
const QString LOCK = DIR + QStringLiteral("/korrekturen.lock");
const QString JOURNAL = DIR + QStringLiteral("/korrekturen-vorgang.json");
// Proposal 4 goes into these three central files.
const QStringList TARGETS = {"AGENTS.md", "APP-BAUEN.md", "WEBSEITE-BAUEN.md"};

// Thrown by the interruption hook in place of a kill. It has no base class, so a handler for
// std::exception does not catch it and it reaches the test. Unlike a real kill, the throw still
// runs destructors on its way out.
struct Interrupted {};

// Several tests compare restored files with these bytes as literals, so both have to change
// together. None of the three texts contains "## ", which lets a test recognise an appended
// section.
void write_targets(const TempRoot& root)
{
    root.write("AGENTS.md", "# Agents\n\nRegeln.\n");
    root.write("APP-BAUEN.md", "# App\n");
    root.write("WEBSEITE-BAUEN.md", "# Web\n");
}

// Every file below the root with its bytes; folders left empty are no change to the user.
QMap<QString, QByteArray> files_of(const TempRoot& root)
{
    QMap<QString, QByteArray> out;
    // Qt counts dangling links and FIFOs as system files, so without QDir::System they would be
    // absent from the snapshot; QDir::Hidden brings in dot files such as the temporaries.
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        QByteArray bytes = "<special>";
        // Asked before isFile, which follows a link and would report the target's type. Links and
        // special files get a marker and are not opened, since reading a FIFO could block for
        // good.
        if (info.isSymLink()) {
            bytes = "<link>";
        } else if (info.isFile()) {
            QFile f(path);
            f.open(QIODevice::ReadOnly);
            bytes = f.readAll();
        }
        // Keyed by the path relative to the root. QMap keeps its keys sorted, so two snapshots can
        // be compared directly, whatever order the iterator delivered.
        out[QDir(root.path()).relativeFilePath(path)] = bytes;
    }
    return out;
}

QStringList temporaries(const TempRoot& root)
{
    QStringList out;
    QDirIterator it(root.path(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (is_own_temporary(it.fileName()))
            out << it.filePath();
    }
    return out;
}

// Backup folders whose id has no history entry.
QStringList orphan_backups(const TempRoot& root, const CorrectionStore& store)
{
    // Collects the ids of all entries first, undone ones included, so the kept backup of an undone
    // correction is no orphan. A backups folder that does not exist lists as empty and yields no
    // orphans.
    QSet<QString> ids;
    for (const CorrectionEntry& e : store.load_history())
        ids.insert(e.id);
    QStringList out;
    for (const QString& name : QDir(root.file(DIR + "/backups")).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        if (!ids.contains(name))
            out << name;
    return out;
}

// The caller's QTemporaryDir owns the file and deletes it with the folder. The bytes are flushed
// when f goes out of scope, so they are on disk before the caller uses the path.
QString outside_file(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString p = QDir(dir.path()).filePath(name);
    QFile f(p);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return p;
}

// Passed through the data tables as an int and cast back in the test. Some row names print that
// number as well (Adopt is 0), so reordering the values renames those rows.
enum class Writer { Adopt, ApplyNote, Stage, Undo, Review, Retention };

// Gives the six writers one shape so that a data table can choose among them. Four return an
// ActionOutcome themselves; for Review and Retention one is assembled from their own result types,
// so that callers can check kind and error_text alike. Undo needs an applied correction in the
// store, which the caller has to provide.
ActionOutcome run_writer(Writer writer, const TempRoot& root, const CorrectionStore& store,
                         ScriptedPrompter& prompter)
{
    switch (writer) {
    case Writer::Adopt:
        return apply_selected_proposal(store, 4, "de", QString(), prompter);
    // The issue names no target paths, so this covers the case in which a correction creates a
    // note and edits no central file.
    case Writer::ApplyNote: {
        ContradictionIssue issue;
        issue.id = "note";
        issue.kind = ISSUE_KIND_CENTRAL;
        issue.title = "Projektregel im Root";
        issue.recommendation = "Pruefen.";
        issue.action = ACTION_CREATE_NOTE;
        return apply_selected_issue(store, &issue, false, prompter);
    }
    case Writer::Stage: {
        const InstructionRecord record =
            _record(root.file("AGENTS.md"), CENTRAL_PROJECT, "Leitkern", "# Agents\n");
        return stage_perfect_record(store, &record, QStringLiteral("# Perfekt\n"), prompter);
    }
    case Writer::Undo:
        return undo_last_correction(store, prompter);
    case Writer::Review: {
        ActionOutcome outcome;
        const Result<void> stored = ReviewStatusStore(root.path())
                                        .set_review_status(root.file("AGENTS.md"), QStringLiteral("geprüft"));
        outcome.kind = stored ? ActionOutcome::Kind::Done : ActionOutcome::Kind::Failed;
        outcome.error_text = stored.error();
        return outcome;
    }
    case Writer::Retention: {
        ActionOutcome outcome;
        const RetentionResult result = save_retention_days(store, QStringLiteral("30"), prompter);
        // Only Stored counts as done. Any other result, whatever its reason, is reported to the
        // tests as a failure.
        outcome.kind = result.kind == RetentionResult::Kind::Stored ? ActionOutcome::Kind::Done
                                                                    : ActionOutcome::Kind::Failed;
        outcome.error_text = result.error_text;
        return outcome;
    }
    }
    return {};
}

}  // namespace

class TestWriteSafety : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The frozen clock puts all corrections of a test into the same second, so a second one on the
    // same target gets an id ending in "-2". The short lock wait keeps the test in which another
    // holder does not let go from lasting long.
    void init()
    {
        set_clock_for_tests([] { return NOW; });
        StoreLock::set_wait_for_tests(300);
    }
    // Runs even when a failed check has left the test early. That matters for the interruption
    // hooks, whose lambdas refer to local counters of the test: left in place, the next writer
    // would call into variables that no longer exist.
    void cleanup()
    {
        set_clock_for_tests({});
        set_write_fault_for_tests({});
        set_interruption_for_tests({});
        StoreLock::set_wait_for_tests(-1);
    }

    // A full disk or a failing flush, sync or rename at any point of any writer: either the
    // action completes, or it fails with a message and leaves every file as it was.
    void full_disk_leaves_everything_as_it_was_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("at_byte");
        const QList<std::pair<const char*, Writer>> writers = {
            {"adopt", Writer::Adopt}, {"apply note", Writer::ApplyNote}, {"stage", Writer::Stage},
            {"undo", Writer::Undo},   {"review", Writer::Review},        {"retention", Writer::Retention},
        };
        // Six writers with seven byte positions and three other steps each make 60 rows. Position
        // 0 fails before anything is written, while the large ones may lie beyond what a small
        // writer produces. Flush, sync and rename have no position and carry -1.
        for (const auto& [name, writer] : writers) {
            for (const int at : {0, 1, 20, 200, 700, 1500, 3000}) {
                QTest::addRow("%s, disk full after %d bytes", name, at)
                    << int(writer) << int(WriteFault::Step::Write) << at;
            }
            QTest::addRow("%s, flush fails", name) << int(writer) << int(WriteFault::Step::Flush) << -1;
            QTest::addRow("%s, sync fails", name) << int(writer) << int(WriteFault::Step::Sync) << -1;
            QTest::addRow("%s, rename fails", name) << int(writer) << int(WriteFault::Step::Rename) << -1;
        }
    }

    void full_disk_leaves_everything_as_it_was()
    {
        QFETCH(int, writer);
        QFETCH(int, step);
        QFETCH(int, at_byte);
        TempRoot root;
        write_targets(root);
        const CorrectionStore store(root.path());
        ScriptedPrompter prompter;
        // Something to undo, and a history that already holds bytes worth keeping.
        QCOMPARE(apply_selected_proposal(store, 4, "de", QString(), prompter).kind,
                 ActionOutcome::Kind::Done);
        // Taken after the first adoption, so the snapshot holds the changed targets, the history
        // and a backup. The fault is set only afterwards, or it would hit the preparation instead
        // of the writer under test.
        const QMap<QString, QByteArray> before = files_of(root);

        set_write_fault_for_tests({WriteFault::Step(step), at_byte});
        prompter.log.clear();
        const ActionOutcome outcome = run_writer(Writer(writer), root, store, prompter);
        set_write_fault_for_tests({});

        // These four checks hold for success and failure alike: no temporary, no backup without an
        // entry, no journal and no lock may remain.
        QVERIFY2(temporaries(root).isEmpty(), qPrintable(temporaries(root).join(", ")));
        QVERIFY2(orphan_backups(root, store).isEmpty(), qPrintable(orphan_backups(root, store).join(", ")));
        QVERIFY(!root.exists(JOURNAL));
        QVERIFY(!root.exists(LOCK));
        // Success is accepted only for a positive byte position. With 0 or -1 the check inside
        // fails, so a disk that is full from the start, or a failing flush, sync or rename, must
        // make the writer fail.
        if (outcome.kind == ActionOutcome::Kind::Done) {
            // The fault lay beyond what this writer writes.
            QVERIFY(at_byte > 0);
            return;
        }
        QCOMPARE(outcome.kind, ActionOutcome::Kind::Failed);
        QVERIFY(!outcome.error_text.isEmpty());
        const QMap<QString, QByteArray> after = files_of(root);
        // The key lists are compared first, which catches added and vanished files. The loop then
        // compares the bytes file by file, so that a failure names the file concerned.
        QCOMPARE(after.keys(), before.keys());
        for (const QString& key : before.keys())
            QVERIFY2(after[key] == before[key], qPrintable(key));
    }

    // Killed at each step (the test seam throws where a kill would stop the process), the
    // next start settles the correction: all files as before and no entry, or all as after
    // with the entry; never a change without its entry, never a leftover.
    void kill_at_any_step_is_settled_at_the_next_start_data()
    {
        QTest::addColumn<int>("writer");
        QTest::addColumn<int>("kill_at");
        // The upper bounds 9, 5 and 4 may exceed the number of steps a writer has; rows past its
        // last step are skipped by the test.
        for (int k = 1; k <= 9; ++k)
            QTest::addRow("adopt, killed at step %d", k) << int(Writer::Adopt) << k;
        for (int k = 1; k <= 5; ++k)
            QTest::addRow("stage, killed at step %d", k) << int(Writer::Stage) << k;
        for (int k = 1; k <= 4; ++k)
            QTest::addRow("undo, killed at step %d", k) << int(Writer::Undo) << k;
    }

    void kill_at_any_step_is_settled_at_the_next_start()
    {
        QFETCH(int, writer);
        QFETCH(int, kill_at);
        TempRoot root;
        write_targets(root);
        const CorrectionStore store(root.path());
        ScriptedPrompter prompter;
        if (Writer(writer) == Writer::Undo)
            QCOMPARE(apply_selected_proposal(store, 4, "de", QString(), prompter).kind,
                     ActionOutcome::Kind::Done);
        const QMap<QString, QByteArray> before = files_of(root);
        const qsizetype entries_before = store.load_history().size();

        int calls = 0;
        set_interruption_for_tests([&](const QString&) {
            // Counts from 1 and matches once only. Steps that run after the throw push the counter
            // past kill_at, so they cannot raise a second exception.
            if (++calls == kill_at)
                throw Interrupted{};
        });
        bool killed = false;
        try {
            run_writer(Writer(writer), root, store, prompter);
        } catch (const Interrupted&) {
            killed = true;
        }
        set_interruption_for_tests({});
        // No throw means the writer finished before reaching step kill_at, so there is nothing to
        // settle and the row says nothing.
        if (!killed)
            QSKIP("the writer has fewer steps");

        // The next start: every command and the window begin with the retention cleanup.
        store.cleanup_old_corrections();
        QVERIFY(!root.exists(JOURNAL));
        QVERIFY2(temporaries(root).isEmpty(), qPrintable(temporaries(root).join(", ")));
        QVERIFY2(orphan_backups(root, store).isEmpty(), qPrintable(orphan_backups(root, store).join(", ")));
        const QList<CorrectionEntry> history = store.load_history();
        // An adoption or staging shows as one more entry. An undo adds none but changes the status
        // of the last entry, so it needs its own condition; its history holds one entry before and
        // after.
        const bool recorded = history.size() > entries_before ||
                              (Writer(writer) == Writer::Undo && history.last().status == "undone");
        // Without an entry the whole tree has to match the snapshot from before the writer ran,
        // which also rules out a half-written target.
        if (!recorded) {
            QCOMPARE(files_of(root), before);
            return;
        }
        // Completed: an undo restored every target; a correction can be undone.
        if (Writer(writer) == Writer::Undo) {
            QCOMPARE(root.read("AGENTS.md"), QByteArray("# Agents\n\nRegeln.\n"));
            QCOMPARE(root.read("APP-BAUEN.md"), QByteArray("# App\n"));
        } else {
            QCOMPARE(undo_last_correction(store, prompter).kind, ActionOutcome::Kind::Done);
            QCOMPARE(root.read("AGENTS.md"), QByteArray("# Agents\n\nRegeln.\n"));
        }
    }

    void a_file_changed_after_the_kill_keeps_its_entry()
    {
        TempRoot root;
        write_targets(root);
        const CorrectionStore store(root.path());
        ScriptedPrompter prompter;
        int calls = 0;
        // After the intent record, the three backups, the prepared files and the first rename.
        set_interruption_for_tests([&](const QString&) {
            // One intent record, three backups, one step for the prepared files and one rename
            // make six. If the writer gains or loses a step before the first rename, this number
            // has to follow.
            if (++calls == 6)
                throw Interrupted{};
        });
        QVERIFY_THROWS_EXCEPTION(Interrupted, apply_selected_proposal(store, 4, "de", QString(), prompter));
        set_interruption_for_tests({});
        // Shows that the kill came after AGENTS.md was replaced, as its original text has no "##
        // ". The added line then makes the file differ from both the text before and the text
        // after the correction.
        QVERIFY(root.read("AGENTS.md").contains("## "));
        root.write("AGENTS.md", root.read("AGENTS.md") + "Von Hand ergänzt.\n");

        store.cleanup_old_corrections();
        // Rolling back would lose the hand-made line; the entry is kept so undo stays possible.
        QCOMPARE(store.load_history().size(), 1);
        QVERIFY(root.read("AGENTS.md").endsWith("Von Hand ergänzt.\n"));
        // The undo puts the backed-up bytes in place, so the hand-made line goes too. The
        // difference is that the undo is asked for, while the settling at the start is not.
        QCOMPARE(undo_last_correction(store, prompter).kind, ActionOutcome::Kind::Done);
        QCOMPARE(root.read("AGENTS.md"), QByteArray("# Agents\n\nRegeln.\n"));
    }

    void second_writer_waits_then_fails_clearly()
    {
        TempRoot root;
        write_targets(root);
        // QLockFile cannot create its file in a folder that does not exist, and no correction has
        // created the store folder yet.
        root.mkdir(DIR);
        const CorrectionStore store(root.path());
        QLockFile other(root.file(LOCK));
        QVERIFY(other.tryLock(0));
        // Taken while the lock is held, so the lock file is part of the snapshot. The comparison
        // below thus also shows that the failed writer neither removed nor replaced the other
        // holder's lock.
        const QMap<QString, QByteArray> before = files_of(root);
        ScriptedPrompter prompter;
        const ActionOutcome outcome = apply_selected_proposal(store, 4, "de", QString(), prompter);
        QCOMPARE(outcome.kind, ActionOutcome::Kind::Failed);
        QVERIFY2(outcome.error_text.contains("anderer Vorgang"), qPrintable(outcome.error_text));
        QCOMPARE(files_of(root), before);
        other.unlock();
        QCOMPARE(apply_selected_proposal(store, 4, "de", QString(), prompter).kind,
                 ActionOutcome::Kind::Done);
    }

    // The lines are process id, program name and host name. The host has to be this machine,
    // because a process id says nothing about processes on another one.
    void lock_of_a_dead_process_is_taken_over()
    {
        TempRoot root;
        write_targets(root);
        // A lock file as a crashed process leaves it: its process no longer exists.
        root.write(LOCK,
                   QByteArray("999999999\nleitkern-cli\n") + QSysInfo::machineHostName().toUtf8() + "\n");
        const CorrectionStore store(root.path());
        ScriptedPrompter prompter;
        QCOMPARE(apply_selected_proposal(store, 4, "de", QString(), prompter).kind,
                 ActionOutcome::Kind::Done);
        QVERIFY(!root.exists(LOCK));
    }

    void empty_lock_file_of_a_killed_process_is_taken_over()
    {
        TempRoot root;
        write_targets(root);
        root.write(LOCK, QByteArray());
        // An empty file names no process, which leaves its age to judge by. The time comes from
        // the real clock and not from NOW, and 60 seconds keep the file from looking like a lock
        // that is just being created.
        QFile lock(root.file(LOCK));
        QVERIFY(lock.open(QIODevice::ReadWrite));
        QVERIFY(
            lock.setFileTime(QDateTime::currentDateTime().addSecs(-60), QFileDevice::FileModificationTime));
        lock.close();
        const CorrectionStore store(root.path());
        ScriptedPrompter prompter;
        QCOMPARE(apply_selected_proposal(store, 4, "de", QString(), prompter).kind,
                 ActionOutcome::Kind::Done);
    }

    void two_corrections_in_one_second_get_their_own_ids_and_backups()
    {
        TempRoot root;
        write_targets(root);
        const QByteArray original = root.read("AGENTS.md");
        const CorrectionStore store(root.path());
        ScriptedPrompter prompter;
        const ActionOutcome first = apply_selected_proposal(store, 4, "de", QString(), prompter);
        const QByteArray after_first = root.read("AGENTS.md");
        // Adopts the same proposal in the other language within the same frozen second. The second
        // backup has to hold the state after the first adoption, so undoing twice walks back one
        // step at a time: first to after_first, then to the original.
        const ActionOutcome second = apply_selected_proposal(store, 4, "en", QString(), prompter);
        QCOMPARE(first.kind, ActionOutcome::Kind::Done);
        QCOMPARE(second.kind, ActionOutcome::Kind::Done);
        QCOMPARE(second.correction_id, first.correction_id + "-2");
        QCOMPARE(root.read(DIR + "/backups/" + first.correction_id + "/AGENTS.md"), original);
        QCOMPARE(root.read(DIR + "/backups/" + second.correction_id + "/AGENTS.md"), after_first);

        QCOMPARE(undo_last_correction(store, prompter).correction_id, second.correction_id);
        QCOMPARE(root.read("AGENTS.md"), after_first);
        QCOMPARE(undo_last_correction(store, prompter).correction_id, first.correction_id);
        QCOMPARE(root.read("AGENTS.md"), original);
    }

    // Asks for a backup under an id whose folder already holds a file of that name. The call must
    // throw instead of overwriting, as the old bytes may be the only copy an earlier correction
    // can be restored from.
    void backup_never_replaces_another()
    {
        TempRoot root;
        root.write("AGENTS.md", "neu");
        root.write(DIR + "/backups/X/AGENTS.md", "alt");
        const CorrectionStore store(root.path());
        QVERIFY_THROWS_EXCEPTION(FileError, store.make_correction_backup("X", root.file("AGENTS.md")));
        QCOMPARE(root.read(DIR + "/backups/X/AGENTS.md"), QByteArray("alt"));
    }

    // A link below the root in place of a store folder or file, pointing outside (or
    // nowhere): no writer writes through it, and nothing outside changes.
    void links_out_of_the_root_are_refused_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("dangling");
        QTest::addColumn<int>("writer");
        const QList<std::tuple<const char*, QString, QList<Writer>>> cases = {
            {"versionierung", "versionierung", {Writer::Adopt, Writer::Review, Writer::Retention}},
            {"correction folder", DIR, {Writer::Adopt, Writer::Stage, Writer::Review}},
            {"backups folder", DIR + "/backups", {Writer::Adopt, Writer::Stage}},
            {"notes folder", DIR + "/notizen", {Writer::Stage, Writer::ApplyNote}},
            {"history file", HISTORY, {Writer::Adopt, Writer::Stage}},
            {"retention file", CONFIG, {Writer::Retention}},
            {"review file", REVIEW, {Writer::Review}},
        };
        // The lists hold 14 pairs of link and writer, and each pair runs once with an existing and
        // once with a dangling target, which makes 28 rows. Undo is in no list, since these roots
        // start without a correction to undo.
        for (const auto& [name, link, writers] : cases) {
            for (const Writer w : writers) {
                QTest::addRow("%s, writer %d", name, int(w)) << link << false << int(w);
                QTest::addRow("%s dangling, writer %d", name, int(w)) << link << true << int(w);
            }
        }
    }

    void links_out_of_the_root_are_refused()
    {
        QFETCH(QString, link);
        QFETCH(bool, dangling);
        QFETCH(int, writer);
        TempRoot root;
        write_targets(root);
        QTemporaryDir outside;
        // The three linked store files end in .json and the folders do not, so the suffix decides
        // whether the link needs a file or a folder as its target.
        const bool is_file = link.endsWith(".json");
        const QString target = dangling
                                   ? QDir(outside.path()).filePath("gibt-es-nicht")
                                   : (is_file ? outside_file(outside, "fremd.json", "{}") : outside.path());
        // A link can only be created in an existing folder, so its parents are made first. For
        // "versionierung" the parent is the root itself.
        QDir().mkpath(QFileInfo(root.file(link)).path());
        QVERIFY(QFile::link(target, root.file(link)));
        const QMap<QString, QByteArray> before = files_of(root);
        const CorrectionStore store(root.path());
        ScriptedPrompter prompter;

        const ActionOutcome outcome = run_writer(Writer(writer), root, store, prompter);
        QVERIFY(outcome.kind != ActionOutcome::Kind::Done);
        QVERIFY(!outcome.error_text.isEmpty());
        QCOMPARE(files_of(root), before);
        // The outside folder must list exactly what was put there: one planted file, or nothing.
        // Writing through a dangling link would create "gibt-es-nicht", and a temporary with a
        // leading dot would show up through QDir::Hidden.
        QDir out(outside.path());
        if (dangling)
            QCOMPARE(out.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        else if (is_file)
            QCOMPARE(out.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                     QStringList{"fremd.json"});
        else
            QCOMPARE(out.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    }

    void undo_that_cannot_restore_names_the_files_and_keeps_the_entry_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("backup missing") << "missing";
        QTest::newRow("backup folder moved") << "moved";
        QTest::newRow("target replaced by a link") << "link";
    }

    void undo_that_cannot_restore_names_the_files_and_keeps_the_entry()
    {
        QFETCH(QString, damage);
        TempRoot root;
        write_targets(root);
        const CorrectionStore store(root.path());
        ScriptedPrompter prompter;
        const ActionOutcome applied = apply_selected_proposal(store, 4, "de", QString(), prompter);
        QCOMPARE(applied.kind, ActionOutcome::Kind::Done);
        const QString backups = DIR + "/backups/" + applied.correction_id;
        // Declared out here because QTemporaryDir deletes its folder when destroyed. Inside the
        // last branch it would be gone before the undo runs, and the link would dangle.
        QTemporaryDir outside;
        // Only one of three backups is removed. The other two files could still be restored, but
        // the snapshot comparison at the end demands that none of them is: an undo restores all
        // targets or none.
        if (damage == "missing") {
            QVERIFY(QFile::remove(root.file(backups + "/APP-BAUEN.md")));
        } else if (damage == "moved") {
            QVERIFY(QDir().rename(root.file(backups), root.file(DIR + "/woanders")));
        } else {
            const QString elsewhere = outside_file(outside, "APP-BAUEN.md", "fremd");
            QVERIFY(QFile::remove(root.file("APP-BAUEN.md")));
            QVERIFY(QFile::link(elsewhere, root.file("APP-BAUEN.md")));
        }
        const QMap<QString, QByteArray> before = files_of(root);
        prompter.log.clear();
        const ActionOutcome outcome = undo_last_correction(store, prompter);
        QVERIFY(!outcome.done());
        QVERIFY2(outcome.error_text.contains(root.file("APP-BAUEN.md")), qPrintable(outcome.error_text));
        QCOMPARE(prompter.log.last().title, QStringLiteral("Rueckgaengig fehlgeschlagen"));
        // The entry stays applied, so the undo can be tried again once the cause has been dealt
        // with.
        QCOMPARE(store.load_history().last().status, QStringLiteral("applied"));
        QCOMPARE(files_of(root), before);
    }

    // Store files a hostile user or a crash could leave: none of them crashes, hangs or is
    // rewritten; a write sets the damaged file aside and starts a fresh one.
    void hostile_history_is_set_aside_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("entries");
        const QByteArray entry = "{\"id\": \"alt\", \"status\": \"applied\", \"title\": \"Prüfung\"}";
        QTest::newRow("nested a million levels") << QByteArray(1000000, '[') << 0;
        // The brackets are balanced, so this is well-formed JSON whose only fault is being one
        // level deeper than MAX_JSON_DEPTH.
        QTest::newRow("nested just past the limit")
            << QByteArray(MAX_JSON_DEPTH + 1, '[') + QByteArray(MAX_JSON_DEPTH + 1, ']') << 0;
        // The byte 0xFF cannot occur in UTF-8. The first entry is intact, yet 0 entries are
        // expected, because the file is judged as a whole and no part of it is picked out.
        QTest::newRow("one stray invalid byte") << "[" + entry + ", \"\xff\"]" << 0;
        // The literal is split because a hex escape takes in every hex digit that follows: the "f"
        // of "fung" would otherwise become part of \xfc.
        QTest::newRow("cp1252 text") << QByteArray("[{\"title\": \"Pr\xfc") + "fung\"}]" << 0;
        QTest::newRow("utf-8 with bom is fine") << "\xEF\xBB\xBF[" + entry + "]" << 1;
        QTest::newRow("utf-8 without bom is fine") << "[" + entry + "]" << 1;
    }

    void hostile_history_is_set_aside()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, entries);
        TempRoot root;
        write_targets(root);
        root.write(HISTORY, bytes);
        const CorrectionStore store(root.path());
        QCOMPARE(store.load_history().size(), entries);
        ScriptedPrompter prompter;
        QCOMPARE(apply_selected_proposal(store, 4, "de", QString(), prompter).kind,
                 ActionOutcome::Kind::Done);
        QCOMPARE(store.load_history().size(), entries + 1);
        // A damaged history must be kept under a new name with its bytes unchanged, and the fresh
        // one holds just the new entry (0 + 1). A readable history is continued in place (1 + 1 =
        // 2) and nothing is set aside.
        const QStringList aside = QDir(root.file(DIR)).entryList({"korrekturen-defekt-*.json"});
        if (entries == 0) {
            QCOMPARE(aside.size(), 1);
            QCOMPARE(root.read(DIR + "/" + aside.first()), bytes);
        } else {
            QVERIFY(aside.isEmpty());
            // Non-ASCII text survives the rewrite once, not doubly encoded.
            QCOMPARE(store.load_history().first().title, QStringLiteral("Prüfung"));
        }
    }

    void oversized_store_reads_as_damaged()
    {
        TempRoot root;
        QFile f(root.file("gross.json"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Sets the size without writing the contents, which makes a file one byte over the limit
        // cheap to produce.
        QVERIFY(f.resize(STORE_MAX_BYTES + 1));
        f.close();
        QCOMPARE(read_store_bytes(root.file("gross.json")).state, StoreBytes::State::Damaged);
    }

#ifndef _WIN32
    void fifo_in_place_of_a_store_never_blocks_data()
    {
        QTest::addColumn<QString>("store_file");
        QTest::newRow("history") << HISTORY;
        QTest::newRow("retention") << CONFIG;
        QTest::newRow("review statuses") << REVIEW;
    }

    void fifo_in_place_of_a_store_never_blocks()
    {
        QFETCH(QString, store_file);
        TempRoot root;
        root.mkdir(DIR);
        // Opening a FIFO for reading normally blocks until someone opens it for writing, and
        // nobody does here. A reader that opens the path without checking its type would hang the
        // test. All readers run in each row, whichever store is replaced.
        LEITKERN_MAKE_FIFO(root.file(store_file));
        const CorrectionStore store(root.path());
        QVERIFY(store.load_history().isEmpty());
        QCOMPARE(store.load_retention_days(), DEFAULT_RETENTION_DAYS);
        QVERIFY(ReviewStatusStore(root.path()).load_review_statuses().isEmpty());
        QCOMPARE(store.cleanup_old_corrections(), 0);
    }

    void output_to_a_fifo_or_device_is_written_by_opening_it()
    {
        TempRoot root;
        const QString fifo = root.file("rohr");
        LEITKERN_MAKE_FIFO(fifo);
        QByteArray received;
        // Opening either end of a FIFO waits for the other, so reading and writing need two
        // threads. The join has to come before received is read: it ends the reader's access and
        // makes its result visible here.
        std::thread reader([&] {
            QFile f(fifo);
            if (f.open(QIODevice::ReadOnly))
                received = f.readAll();
        });
        write_output_file(fifo, "bericht");
        reader.join();
        QCOMPARE(received, QByteArray("bericht"));
        // The path must still be a FIFO afterwards. Writing a temporary and renaming it over the
        // path, as suits a regular file, would have replaced it; the check on /dev/null asks the
        // same of a device.
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(fifo).constData(), &st), 0);
        QVERIFY(S_ISFIFO(st.st_mode));

        write_output_file("/dev/null", "weg");
        QCOMPARE(::stat("/dev/null", &st), 0);
        QVERIFY(S_ISCHR(st.st_mode));

        write_output_file(root.file("bericht.json"), "datei");
        QCOMPARE(root.read("bericht.json"), QByteArray("datei"));
    }
#endif

    // Text that could not be written back as it was (NUL bytes: UTF-16, UTF-32) is never
    // rewritten; code page 1252 still becomes UTF-8.
    void files_with_nul_bytes_are_never_rewritten_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("rewritten");
        // The lengths are given explicitly, since building a QByteArray from a plain literal stops
        // at the first NUL. Without a byte order mark, as in the next two rows, the NUL bytes are
        // what gives the encoding away.
        QTest::newRow("utf-16 le with bom") << QByteArray("\xff\xfe#\0 \0A\0\n\0", 10) << false;
        QTest::newRow("utf-16 be without bom") << QByteArray("\0#\0 \0A\0\n", 8) << false;
        QTest::newRow("utf-32 le") << QByteArray("#\0\0\0\n\0\0\0", 8) << false;
        QTest::newRow("one nul in utf-8") << QByteArray("# A\0B\n", 6) << false;
        QTest::newRow("cp1252 umlaut") << QByteArray("# Pr\xfc"
                                                     "fung\n")
                                       << true;
    }

    void files_with_nul_bytes_are_never_rewritten()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, rewritten);
        TempRoot root;
        write_targets(root);
        root.write("APP-BAUEN.md", bytes);
        const QMap<QString, QByteArray> before = files_of(root);
        const CorrectionStore store(root.path());
        ScriptedPrompter prompter;
        const ActionOutcome outcome = apply_selected_proposal(store, 4, "de", QString(), prompter);
        // The single byte 0xFC for "ü" in code page 1252 comes back as the two UTF-8 bytes 0xC3
        // 0xBC.
        if (rewritten) {
            QCOMPARE(outcome.kind, ActionOutcome::Kind::Done);
            QVERIFY(root.read("APP-BAUEN.md")
                        .startsWith("# Pr\xc3\xbc"
                                    "fung\n"));
            return;
        }
        QCOMPARE(outcome.kind, ActionOutcome::Kind::Failed);
        QVERIFY2(outcome.error_text.contains("NUL"), qPrintable(outcome.error_text));
        QVERIFY(outcome.error_text.contains(root.file("APP-BAUEN.md")));
        // Only one of the three targets is unsuitable, but AGENTS.md and WEBSEITE-BAUEN.md must
        // stay untouched as well: a proposal goes into all its targets or into none.
        QCOMPARE(files_of(root), before);
        QVERIFY_THROWS_EXCEPTION(FileError, append_section_if_missing(root.file("APP-BAUEN.md"), "X", "y"));
    }

    void huge_central_file_is_listed_not_read_and_not_rewritten()
    {
        TempRoot root;
        write_targets(root);
        QFile f(root.file("APP-BAUEN.md"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(CENTRAL_MAX_BYTES + 1));
        f.close();
        const Catalogue catalogue = build_catalogue(root.path());
        const int index = catalogue.index_of(root.file("APP-BAUEN.md"));
        // Guards the accesses below, because a negative index would stand for a file the catalogue
        // does not list. The file has to be listed with empty text and a reason that names the
        // limit, while AGENTS.md beside it has no such reason.
        QVERIFY(index >= 0);
        QVERIFY(catalogue.records[index].text.isEmpty());
        QVERIFY(catalogue.records[index].not_read_reason.contains(QString::number(CENTRAL_MAX_BYTES)));
        QVERIFY(catalogue.records[catalogue.index_of(root.file("AGENTS.md"))].not_read_reason.isEmpty());

        const QMap<QString, QByteArray> before = files_of(root);
        const CorrectionStore store(root.path());
        ScriptedPrompter prompter;
        const ActionOutcome outcome = apply_selected_proposal(store, 4, "de", QString(), prompter);
        QCOMPARE(outcome.kind, ActionOutcome::Kind::Failed);
        QVERIFY(outcome.error_text.contains(root.file("APP-BAUEN.md")));
        QCOMPARE(files_of(root), before);
    }

    void stale_temporaries_of_ended_processes_are_swept()
    {
        TempRoot root;
        write_targets(root);
        // The number after "lk-tmp-" is the id of the process that wrote the file. Only the first
        // name is swept: its process does not exist. The second belongs to a living process that
        // may still be writing, and the third lacks the leading dot of the store's own
        // temporaries.
        root.write(DIR + "/.korrekturen.json.lk-tmp-999999999-abcdef", "halb");
        root.write(DIR + "/.korrekturen.json.lk-tmp-1-abcdef", "init lebt");  // pid 1 is alive
        root.write(DIR + "/fremd.lk-tmp-999999999-abcdef", "nicht unsere Form");
        const CorrectionStore store(root.path());
        store.cleanup_old_corrections();
        QVERIFY(!root.exists(DIR + "/.korrekturen.json.lk-tmp-999999999-abcdef"));
        QVERIFY(root.exists(DIR + "/.korrekturen.json.lk-tmp-1-abcdef"));
        QVERIFY(root.exists(DIR + "/fremd.lk-tmp-999999999-abcdef"));
    }

    void damaged_settings_and_review_files_are_set_aside()
    {
        TempRoot root;
        // Two kinds of damage: nesting far too deep in the review file and a byte that is invalid
        // in UTF-8 in the settings. In both cases the next write succeeds and leaves exactly one
        // set-aside copy; for the settings the new value is also read back.
        root.write(REVIEW, QByteArray(100000, '{'));
        root.write(CONFIG, "{\"retention_days\": \"\xff\"}");
        const ReviewStatusStore reviews(root.path());
        QVERIFY(reviews.set_review_status("k", "accepted").ok());
        QCOMPARE(QDir(root.file(DIR)).entryList({"review_status-defekt-*.json"}).size(), 1);
        const CorrectionStore store(root.path());
        QCOMPARE(store.save_retention_days(12), 12);
        QCOMPARE(QDir(root.file(DIR)).entryList({"config-defekt-*.json"}).size(), 1);
        QCOMPARE(store.load_retention_days(), 12);
    }
};

// No application object is created here either, so code under test must not rely on one, for
// instance on an event loop.
QTEST_APPLESS_MAIN(TestWriteSafety)
#include "tst_write_safety.moc"
