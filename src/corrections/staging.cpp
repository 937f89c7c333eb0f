#include "corrections/staging.h"

#include "app/clock.h"
#include "app/file_error.h"
#include "app/file_io.h"
#include "app/platform.h"
#include "catalogue/text.h"
#include "contrast/perfect.h"
#include "corrections/safe_paths.h"

#include <QDir>

namespace leitkern {

QString staged_note_text(const InstructionRecord& record, const QString& perfect_text)
{
    return QStringLiteral("# Perfekte Fassung vorgemerkt\n\nQuelle: ") + path_to_json(record.path) +
           QStringLiteral("\n\nStatus: Vorschau/Vormerkung. Die Originaldatei wurde nicht geaendert.\n\n"
                          "## Perfekte Fassung\n\n") +
           perfect_text;
}

ActionOutcome stage_perfect_record(const CorrectionStore& store, const InstructionRecord* record,
                                   const QString& perfect_text, Prompter& prompter)
{
    ActionOutcome outcome;
    if (!record)
        return outcome;

    const QString id = make_correction_id(now_local(), record->title);
    QString note;
    try {
        store.ensure_correction_dir();
        const QString backup = store.make_correction_backup(id, record->path);
        make_dirs(store.paths().correction_notes);
        note = platform::native_path(
            QDir(store.paths().correction_notes).filePath(id + QStringLiteral("-perfekte-fassung.md")));
        write_text(note, staged_note_text(*record, perfect_text));

        CorrectionEntry entry;
        entry.id = id;
        entry.created_at = iso_timestamp(now_local());
        entry.status = QStringLiteral("applied");
        entry.title = QStringLiteral("Perfekte Fassung: ") + record->title;
        entry.recommendation = QStringLiteral("Perfekte Fassung als Aenderungsvorschlag vorgemerkt.");
        entry.issue_id = QStringLiteral("perfect:") + path_to_json(record->path);
        entry.backup_dir = full_path_text(path_to_json(store.backup_dir(id)));
        entry.operations.append({QStringLiteral("backup_only"), full_path_text(path_to_json(record->path)),
                                 full_path_text(path_to_json(backup)), false});
        entry.created_files.append(full_path_text(path_to_json(note)));

        QList<CorrectionEntry> history = store.load_history();
        history.append(entry);
        store.save_history(history);
    } catch (const FileError& e) {
        prompter.error(QStringLiteral("Vormerken fehlgeschlagen"), e.message());
        outcome.kind = ActionOutcome::Kind::Failed;
        return outcome;
    }

    outcome.kind = ActionOutcome::Kind::Done;
    outcome.correction_id = id;
    outcome.history_changed = true;
    outcome.status_text = QStringLiteral("Perfekte Fassung vorgemerkt: ") + id;
    outcome.info_title = QStringLiteral("Vorgemerkt");
    outcome.info_text =
        QStringLiteral("Die perfekte Fassung wurde als Vorschlag gespeichert.\n\n") + full_path_text(note);
    return outcome;
}

ActionOutcome stage_perfect_record(const CorrectionStore& store, const InstructionRecord* record,
                                   Prompter& prompter)
{
    if (!record)
        return {};
    return stage_perfect_record(store, record, perfect_instruction_text(*record), prompter);
}

}  // namespace leitkern
