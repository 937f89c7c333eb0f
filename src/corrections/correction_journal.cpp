/*
 * Changes several files as one unit by keeping an intent record on disk while the work runs.
 * run_correction writes the record, takes the backups, prepares the new content and then renames
 * it into place, the history last, so the history entry marks completion. run_undo puts its intent
 * into the same record and leaves the work to perform_undo. recover_interrupted_correction hands a
 * left-over record to settle_correction or settle_undo, which tell from the history, the backups
 * and the content hashes how far the earlier run got. A failing run_correction rolls back through
 * the same settle_correction.
 */
#include "corrections/correction_journal.h"

#include "app/clock.h"
#include "app/file_error.h"
#include "app/file_io.h"
#include "app/platform.h"
#include "app/safe_paths.h"
#include "app/store_lock.h"
#include "catalogue/catalogue.h"
#include "catalogue/text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace leitkern {

namespace {

const char* ACTION_CORRECTION = "correction";
const char* ACTION_UNDO = "undo";

// The hook lives in a function-local static, so it is constructed at first use and is shared by
// step and set_interruption_for_tests.
std::function<void(const QString&)>& interruption()
{
    static std::function<void(const QString&)> hook;
    return hook;
}

void step(const char* name)
{
    // Calling an empty std::function would throw, so without a hook a step does nothing.
    if (interruption())
        interruption()(QString::fromLatin1(name));
}

// Gives 64 lower-case hex digits. The record stores this text and settle_correction compares it as
// text, so both sides must be made here.
std::string hash_of(const QByteArray& bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex().toStdString();
}

[[noreturn]] void refuse(const QString& path, const QString& why)
{
    throw FileError(QStringLiteral("%1: %2").arg(platform::native_path(path), why));
}

// A path the correction writes: below the root it must not pass through a link; outside the
// root (a hand-made issue may name such a file) it must at least not be a link itself.
void check_written_path(const QString& path, const QString& root)
{
    if (is_inside(path, root)) {
        ensure_no_link(path, root);
    } else if (QFileInfo(path).isSymLink()) {
        refuse(path,
               QStringLiteral("ist eine Verknüpfung (Link); aus Sicherheitsgründen wird nichts geändert"));
    }
}

void write_journal(const CorrectionStore& store, const ordered_json& journal)
{
    ensure_no_link(store.journal_path(), store.root());
    write_file_atomic(store.journal_path(), encode_text(dump_json(journal)));
}

void drop_journal(const CorrectionStore& store)
{
    try {
        remove_file(store.journal_path());
    } catch (const FileError&) {
        // A left-over intent record of a finished correction is settled at the next start:
        // its entry is in the history.
    }
}

// Collects the folders to sweep for temporaries: the two fixed ones and the parent of every file
// the record names. Items of "changes" carry "target" and those of "created_files" carry "path",
// so one loop over both keys serves both lists. An undo record has neither list and yields just
// the fixed folders.
QSet<QString> journal_folders(const CorrectionStore& store, const ordered_json& journal)
{
    QSet<QString> folders{store.paths().correction_dir, store.root()};
    for (const char* list : {"changes", "created_files"}) {
        const auto it = journal.find(list);
        if (it == journal.end() || !it->is_array())
            continue;
        for (const ordered_json& item : *it)
            if (item.is_object())
                for (const char* key : {"target", "path"})
                    if (const QString path = string_field(item, key); !path.isEmpty())
                        folders.insert(QFileInfo(path).absolutePath());
    }
    return folders;
}

// Takes back an interrupted correction: files that hold the correction's new content get
// their backup back, created files that are still as written go, and so does the backup
// folder. A file that holds neither state was changed by someone since; then nothing is
// taken back and the entry is recorded after all, so its backups stay undoable.
void settle_correction(const CorrectionStore& store, const ordered_json& journal)
{
    const QString id = string_field(journal, "id");
    QList<CorrectionEntry> history = store.load_history();
    // The history is renamed last, so an entry with this id means the files before it are in place
    // and there is nothing to take back.
    for (const CorrectionEntry& entry : history)
        if (entry.id == id)
            return;

    struct Restore {
        QString backup;
        QString target;
    };
    // The first pass only reads and collects; nothing is moved until every change has been looked
    // at, because one foreign file must stop the whole rollback. Take two changed files with a
    // stop after the first rename: the first matches its recorded hash and is listed for
    // restoring, the second still equals its backup and is skipped.
    QList<Restore> restores;
    bool foreign = false;
    const auto changes = journal.find("changes");
    if (changes != journal.end() && changes->is_array()) {
        for (const ordered_json& change : *changes) {
            const QString target = string_field(change, "target");
            const QString backup = string_field(change, "backup");
            // This also makes the rollback repeatable: a backup already moved back by an earlier
            // attempt is gone, and its target is passed over.
            if (target.isEmpty() || backup.isEmpty() || !QFileInfo(backup).isFile())
                continue;  // no backup yet: the target was not touched
            const QByteArray saved = read_file_bytes(backup);
            if (!QFileInfo(target).isFile()) {
                foreign = true;
                continue;
            }
            const QByteArray current = read_file_bytes(target);
            if (current == saved)
                continue;
            // A file that was only backed up has a null hash, so if it differs from its backup it
            // counts as foreign.
            const auto sha = change.find("sha256");
            if (sha != change.end() && sha->is_string() && sha->get<std::string>() == hash_of(current))
                restores.append({backup, target});
            else
                foreign = true;
        }
    }
    if (foreign) {
        const auto entry = journal.find("entry");
        if (entry != journal.end() && entry->is_object()) {
            // The record holds the complete entry, so it can be added to the history without the
            // plan that produced it.
            history.append(CorrectionEntry::from_json(*entry));
            store.save_history(history);
        }
        return;
    }
    for (const Restore& r : restores)
        move_file_over(r.backup, r.target);
    const auto created = journal.find("created_files");
    if (created != journal.end() && created->is_array()) {
        for (const ordered_json& file : *created) {
            const QString path = string_field(file, "path");
            // A link is left alone even if it leads to matching content, since the correction
            // creates regular files.
            if (path.isEmpty() || !QFileInfo(path).isFile() || QFileInfo(path).isSymLink())
                continue;
            // Only content that still matches the recorded hash is deleted; a file edited since
            // then stays.
            const auto sha = file.find("sha256");
            if (sha != file.end() && sha->is_string() &&
                sha->get<std::string>() == hash_of(read_file_bytes(path)))
                remove_file(path);
        }
    }
    // This deletes a whole tree, so the id must be non-empty and the folder must lie inside the
    // backup area without a link on the way. It comes after the restores, which take their content
    // from the backups in it.
    const QString folder = store.backup_dir(id);
    if (!id.isEmpty() && is_inside(folder, store.paths().correction_backups) &&
        !passes_through_link(folder, store.root()))
        remove_tree_no_follow(clean_absolute(folder));
}

void settle_undo(const CorrectionStore& store, const ordered_json& journal)
{
    const QString id = string_field(journal, "id");
    QList<CorrectionEntry> history = store.load_history();
    // Searches from the newest entry and lets the first match decide. An entry already "undone"
    // needs no work, because perform_undo commits the history last. One still "applied" is undone
    // again from the beginning, provided its files and backups pass undo_obstacles.
    for (qsizetype i = history.size() - 1; i >= 0; --i) {
        if (history[i].id != id)
            continue;
        if (history[i].status == QLatin1String("applied") && undo_obstacles(store, history[i]).isEmpty())
            perform_undo(store, history, i);
        return;
    }
}

}  // namespace

void set_interruption_for_tests(std::function<void(const QString& step)> hook)
{
    interruption() = std::move(hook);
}

QString read_rewritable_text(const QString& path)
{
    return decode_text(read_rewritable_bytes(path, CENTRAL_MAX_BYTES));
}

CorrectionEntry run_correction(const CorrectionStore& store, const QString& base_id,
                               const std::function<PlannedCorrection(const QString& id)>& plan_for)
{
    const StoreLock lock(store.paths());
    // An earlier interrupted run must be settled before the history is loaded and the plan is
    // made, as settling may change both the history and the files the plan reads. If the record is
    // still there afterwards, going on would overwrite the only account of that run, hence the
    // refusal below.
    recover_interrupted_correction(store);
    if (QFileInfo::exists(store.journal_path()))
        refuse(
            store.journal_path(),
            QStringLiteral("Eine unterbrochene Korrektur konnte noch nicht abgeschlossen werden; bitte die "
                           "Datei prüfen. Nichts geändert"));

    QList<CorrectionEntry> history = store.load_history();
    const QString id = store.unique_correction_id(base_id, history);
    // The plan is made under the lock and with the final id, so its texts can contain the id. Its
    // operations, created files and backup folder are replaced below to match what is really
    // written.
    PlannedCorrection plan = plan_for(id);
    const QString root = store.root();
    CorrectionEntry entry = plan.entry;
    entry.id = id;
    entry.backup_dir = full_path_text(path_to_json(store.backup_dir(id)));
    entry.operations.clear();
    entry.created_files.clear();

    ordered_json journal = ordered_json::object();
    journal["action"] = ACTION_CORRECTION;
    journal["id"] = to_std(id);
    ordered_json changes = ordered_json::array();
    QStringList backups;
    for (const PlannedCorrection::Change& change : plan.changes) {
        check_written_path(change.target, root);
        if (!QFileInfo(change.target).isFile())
            refuse(change.target,
                   QStringLiteral("Die Datei fehlt oder ist keine gewöhnliche Datei; nichts geändert"));
        const QString backup = store.backup_path(id, change.target);
        ensure_no_link(backup, root);
        // Looking in `backups` catches two targets that map to the same backup path, which the
        // disk cannot show yet because nothing has been copied. The separate link test is needed
        // because exists() is false for a link whose target is missing.
        if (backups.contains(backup) || QFileInfo::exists(backup) || QFileInfo(backup).isSymLink())
            refuse(backup,
                   QStringLiteral("Diese Sicherung gibt es schon; sie wird nicht ersetzt. Nichts geändert"));
        // Stays index for index with plan.changes; the copy loop further down pairs the two lists
        // by position.
        backups << backup;
        entry.operations.append({change.type, full_path_text(path_to_json(change.target)),
                                 full_path_text(path_to_json(backup)), change.new_bytes.has_value()});
        ordered_json item = ordered_json::object();
        item["target"] = to_std(change.target);
        item["backup"] = to_std(backup);
        // Null marks a file that is backed up without being changed.
        item["sha256"] = change.new_bytes ? ordered_json(hash_of(*change.new_bytes)) : ordered_json();
        changes.push_back(item);
    }
    ordered_json created = ordered_json::array();
    for (const PlannedCorrection::Created& file : plan.created) {
        check_written_path(file.path, root);
        if (QFileInfo::exists(file.path) || QFileInfo(file.path).isSymLink())
            refuse(file.path,
                   QStringLiteral("Die Datei gibt es schon; sie wird nicht ersetzt. Nichts geändert"));
        entry.created_files.append(full_path_text(path_to_json(file.path)));
        ordered_json item = ordered_json::object();
        item["path"] = to_std(file.path);
        item["sha256"] = hash_of(file.bytes);
        created.push_back(item);
    }
    journal["changes"] = changes;
    journal["created_files"] = created;
    journal["entry"] = entry.to_json();

    // The intent record comes first: from here on, a kill at any point is settled by the next
    // start, and the backups it names are either complete or absent (they are written
    // atomically too).
    write_journal(store, journal);
    step("intent");
    QList<PreparedWrite> prepared;
    // Declared outside the try block so that the handler knows which prepared writes were already
    // renamed and discards only the rest.
    qsizetype committed = 0;
    try {
        for (qsizetype i = 0; i < plan.changes.size(); ++i) {
            make_dirs(QFileInfo(backups[i]).path());
            copy_file_preserving(plan.changes[i].target, backups[i], false);
            step("backups");
        }
        // Preparation starts only after all backups exist. With three changes, one of them without
        // new content, and one created file, `prepared` holds 2 + 1 + 1 = 4 writes and the history
        // is at index 3.
        for (const PlannedCorrection::Change& change : plan.changes)
            if (change.new_bytes)
                prepared.append(prepare_file_write(change.target, *change.new_bytes));
        for (const PlannedCorrection::Created& file : plan.created) {
            make_dirs(QFileInfo(file.path).path());
            prepared.append(prepare_file_write(file.path, file.bytes));
        }
        history.append(entry);
        // Must stay the last element: once the history is renamed, settle_correction takes the
        // correction as complete.
        prepared.append(store.prepare_history(history));
        step("prepared");
        // Only renames from here on: nothing needs new space.
        for (; committed < prepared.size(); ++committed) {
            commit_file_write(prepared[committed]);
            step("commit");
        }
    } catch (const FileError& failure) {
        for (qsizetype i = committed; i < prepared.size(); ++i)
            discard_file_write(prepared[i]);
        try {
            // The record in memory equals the one on disk, so a failure is taken back by the same
            // rules as after a kill. If this fails too, the record is not dropped and the next
            // recovery tries again; the caller then gets both messages.
            settle_correction(store, journal);
            drop_journal(store);
        } catch (const FileError& second) {
            throw FileError(failure.message() + QLatin1Char('\n') + second.message() +
                            QStringLiteral("\nDie Rücknahme wird beim nächsten Start abgeschlossen."));
        }
        throw;
    }
    drop_journal(store);
    return entry;
}

// The filter on operations is the same as in perform_undo and must stay so, or a file could be
// restored without having been checked. The tests form one chain, so an operation adds at most one
// line, for the first obstacle found. Paths are checked before the backup is looked up on disk.
QStringList undo_obstacles(const CorrectionStore& store, const CorrectionEntry& entry)
{
    const QString& root = store.root();
    QStringList obstacles;
    for (const CorrectionOperation& op : entry.operations) {
        if (!op.changed || op.backup.isEmpty() || op.target.isEmpty())
            continue;
        const QString target = json_to_path(op.target);
        const QString backup = json_to_path(op.backup);
        const QString shown = platform::native_path(target);
        const QString shown_backup = platform::native_path(backup);
        if (!is_inside(target, root))
            obstacles << QStringLiteral("%1: liegt außerhalb des Anweisungsordners").arg(shown);
        else if (passes_through_link(target, root))
            obstacles << QStringLiteral("%1: führt über eine Verknüpfung (Link)").arg(shown);
        else if (!is_inside(backup, root))
            obstacles << QStringLiteral("%1: die Sicherung %2 liegt außerhalb des Anweisungsordners")
                             .arg(shown, shown_backup);
        else if (passes_through_link(backup, root))
            obstacles << QStringLiteral("%1: die Sicherung %2 führt über eine Verknüpfung (Link)")
                             .arg(shown, shown_backup);
        else if (!QFileInfo(clean_absolute(backup)).isFile())
            obstacles << QStringLiteral("%1: die Sicherung %2 fehlt").arg(shown, shown_backup);
    }
    // A created file that is already gone is no obstacle, since perform_undo skips it. A real
    // folder at that path is one, but a link to a folder is not, because the link itself gets
    // removed.
    for (const QString& created : entry.created_files) {
        const QString path = json_to_path(created);
        const QString shown = platform::native_path(path);
        if (!is_inside(path, root))
            obstacles << QStringLiteral("%1: liegt außerhalb des Anweisungsordners").arg(shown);
        else if (passes_through_link(path, root, false))
            obstacles << QStringLiteral("%1: führt über eine Verknüpfung (Link)").arg(shown);
        else if (const QFileInfo info(clean_absolute(path)); info.isDir() && !info.isSymLink())
            obstacles << QStringLiteral("%1: ist ein Ordner").arg(shown);
    }
    return obstacles;
}

void perform_undo(const CorrectionStore& store, QList<CorrectionEntry>& history, qsizetype index)
{
    // Works on a copy, so the caller's history still says "applied" if anything below throws.
    QList<CorrectionEntry> undone = history;
    CorrectionEntry& entry = undone[index];
    entry.status = QStringLiteral("undone");
    entry.undone_at = iso_timestamp(now_local());
    // Every new content, the history included, is on disk before the first file is replaced:
    // a full disk shows here, while nothing has changed yet.
    QList<PreparedWrite> prepared;
    try {
        for (const CorrectionOperation& op : entry.operations) {
            if (!op.changed || op.backup.isEmpty() || op.target.isEmpty())
                continue;
            prepared.append(prepare_file_copy(clean_absolute(json_to_path(op.backup)),
                                              clean_absolute(json_to_path(op.target))));
        }
        prepared.append(store.prepare_history(undone));
    } catch (const FileError&) {
        for (const PreparedWrite& p : prepared)
            discard_file_write(p);
        throw;
    }
    // Taken off the list so that it can be committed after the deletions too. Marking the entry
    // "undone" earlier would make settle_undo skip an undo whose created files were still there.
    const PreparedWrite history_write = prepared.takeLast();
    qsizetype committed = 0;
    try {
        for (; committed < prepared.size(); ++committed) {
            commit_file_write(prepared[committed]);
            step("undo-commit");
        }
        for (const QString& created : entry.created_files) {
            const QString clean = clean_absolute(json_to_path(created));
            const QFileInfo info(clean);
            // isFile() follows links, so isSymLink() is asked as well to catch links that are
            // broken or lead to a folder.
            if (info.isSymLink() || info.isFile())
                remove_file(clean);
        }
    } catch (const FileError&) {
        for (qsizetype i = committed + 1; i < prepared.size(); ++i)
            discard_file_write(prepared[i]);
        discard_file_write(history_write);
        throw;
    }
    commit_file_write(history_write);
    history = undone;
}

void run_undo(const CorrectionStore& store, QList<CorrectionEntry>& history, qsizetype index)
{
    // The id is enough here: settle_undo finds the operations and created files in the history
    // entry, which stays in place until the undo is complete.
    ordered_json journal = ordered_json::object();
    journal["action"] = ACTION_UNDO;
    journal["id"] = to_std(history[index].id);
    write_journal(store, journal);
    step("undo-intent");
    // Only a FileError drops the record. Another exception, such as one from the test hook, passes
    // through and leaves it for recovery.
    try {
        perform_undo(store, history, index);
    } catch (const FileError&) {
        // The user sees the failure; the entry stays "applied" and a second undo starts over.
        drop_journal(store);
        throw;
    }
    drop_journal(store);
}

void recover_interrupted_correction(const CorrectionStore& store)
{
    const QString path = store.journal_path();
    const QFileInfo info(path);
    // A broken link counts as pending as well, although exists() denies it.
    const bool pending = info.exists() || info.isSymLink();
    if (!pending) {
        // Without an intent record only temporaries of an interrupted store write can be left.
        const QDir folder(store.paths().correction_dir);
        if (!folder.exists() ||
            folder.entryList({QStringLiteral(".*.lk-tmp-*")}, QDir::Files | QDir::Hidden | QDir::System)
                .isEmpty())
            return;
    }
    // Removing the record and sweeping come after settling, so a FileError while settling skips
    // both and the record stays for another attempt.
    try {
        const StoreLock lock(store.paths());
        const StoreJson journal = read_store_json(path, false);
        QSet<QString> folders{store.paths().correction_dir, store.root()};
        if (journal.state == StoreJson::State::Damaged) {
            // A damaged record cannot say what was under way, so no file is restored or deleted on
            // its account; it is moved out of the way and only the two fixed folders are swept.
            set_damaged_aside(path);
        } else if (journal.state == StoreJson::State::Valid) {
            // The folders come from the record's content and are needed after the record itself
            // has been removed.
            folders = journal_folders(store, journal.value);
            if (string_field(journal.value, "action") == QLatin1String(ACTION_UNDO))
                settle_undo(store, journal.value);
            else
                settle_correction(store, journal.value);
            remove_file(path);
        }
        for (const QString& folder : folders)
            sweep_stale_temporaries(folder);
    } catch (const FileError&) {
        // Settled at a later start; writers refuse to begin while the record is there.
    }
}

}  // namespace leitkern
