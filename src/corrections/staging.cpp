/*
 * Stores a suggested full version of an instruction record as a separate Markdown note and enters
 * it in the correction history. The overload without a text computes the text and passes it on.
 * The other one prepares a history entry, and run_correction calls its lambda for a plan made of
 * one backup and one new note. A FileError becomes a failed ActionOutcome.
 */
#include "corrections/staging.h"

#include "app/clock.h"
#include "app/file_error.h"
#include "app/file_io.h"
#include "app/platform.h"
#include "app/safe_paths.h"
#include "catalogue/text.h"
#include "contrast/perfect.h"
#include "corrections/correction_journal.h"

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

    const QString base_id = make_correction_id(now_local(), record->title);
    // Copied into the plan by the lambda and then replaced by the entry run_correction returns,
    // whose id the outcome reports.
    CorrectionEntry entry;
    entry.created_at = iso_timestamp(now_local());
    entry.status = QStringLiteral("applied");
    entry.title = QStringLiteral("Perfekte Fassung: ") + record->title;
    entry.recommendation = QStringLiteral("Perfekte Fassung als Aenderungsvorschlag vorgemerkt.");
    entry.issue_id = QStringLiteral("perfect:") + path_to_json(record->path);
    QString note;
    try {
        entry = run_correction(store, base_id, [&](const QString& id) {
            PlannedCorrection plan;
            plan.entry = entry;
            // std::nullopt stands for no new content: the record's file is backed up, not
            // rewritten.
            plan.changes.append({QStringLiteral("backup_only"), record->path, std::nullopt});
            // The name follows the id handed to the lambda, not base_id. The variable lives
            // outside the lambda because the closing message shows the path.
            note = platform::native_path(
                QDir(store.paths().correction_notes).filePath(id + QStringLiteral("-perfekte-fassung.md")));
            // Comes before make_dirs, so no folder is created if this throws.
            ensure_no_link(store.paths().correction_notes, store.root());
            make_dirs(store.paths().correction_notes);
            plan.created.append({note, encode_text(staged_note_text(*record, perfect_text))});
            return plan;
        });
    } catch (const FileError& e) {
        return stop_action(ActionOutcome::Kind::Failed, prompter, QStringLiteral("Vormerken fehlgeschlagen"),
                           e.message());
    }

    outcome.kind = ActionOutcome::Kind::Done;
    outcome.correction_id = entry.id;
    outcome.history_changed = true;
    outcome.status_text = QStringLiteral("Perfekte Fassung vorgemerkt: ") + entry.id;
    outcome.info_title = QStringLiteral("Vorgemerkt");
    outcome.info_text =
        QStringLiteral("Die perfekte Fassung wurde als Vorschlag gespeichert.\n\n") + full_path_text(note);
    return outcome;
}

ActionOutcome stage_perfect_record(const CorrectionStore& store, const InstructionRecord* record,
                                   Prompter& prompter)
{
    // Tested here as well, because the call below dereferences record before the other overload
    // could check it.
    if (!record)
        return {};
    return stage_perfect_record(store, record, perfect_instruction_text(*record), prompter);
}

}  // namespace leitkern
