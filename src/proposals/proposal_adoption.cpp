/*
 * Adds a memory proposal as a new section to the instruction files it names, once the user has
 * agreed. The index is looked up in the catalogue, the target names are resolved against the
 * store's root, and three checks can refuse before the question is asked. After a yes, one
 * run_correction call covers all targets, so they share a single history entry and id. Each way
 * out is described by an ActionOutcome.
 */
#include "proposals/proposal_adoption.h"

#include "app/clock.h"
#include "app/file_error.h"
#include "app/lang.h"
#include "app/platform.h"
#include "app/safe_paths.h"
#include "catalogue/text.h"
#include "corrections/correction_journal.h"
#include "corrections/corrections.h"

#include <QFileInfo>

namespace leitkern {

namespace {

// Used for display only; the paths that are checked and changed stay as proposal_target_paths
// returned them.
QStringList native_paths(const QStringList& paths)
{
    QStringList out;
    for (const QString& p : paths)
        out << platform::native_path(p);
    return out;
}

}  // namespace

// Only the exact value "de" selects German, any other value gets the English texts. The targets
// are listed one per line, so the user sees each file before agreeing.
std::pair<QString, QString> proposal_question(const MemoryProposal& proposal, const QStringList& targets,
                                              const QString& lang)
{
    const QString list = native_paths(targets).join(QLatin1Char('\n'));
    if (lang == QLatin1String("de"))
        return {
            QStringLiteral("Vorschlag übernehmen?"),
            QStringLiteral("Diesen Erinnerungsvorschlag wirklich in die Ziel-Datei(en) übernehmen?\n\n") +
                proposal.title_de + QStringLiteral("\n\n") + list +
                QStringLiteral("\n\nVor jeder Änderung wird ein Backup gespeichert. Dieses Backup wird mit 7 "
                               "Tagen Aufbewahrung eingetragen.")};
    return {
        QStringLiteral("Apply proposal?"),
        QStringLiteral("Really add this memory proposal to the target file(s)?\n\n") + proposal.title_en +
            QStringLiteral("\n\n") + list +
            QStringLiteral("\n\nA backup is stored before each change. This backup is recorded with 7 days "
                           "retention.")};
}

// The order matters: targets, existence and unsaved edits are checked before the question, so the
// user is not asked about an adoption that would be refused anyway. No plan is built before the
// answer is yes.
ActionOutcome adopt_memory_proposal(const CorrectionStore& store, const MemoryProposal& proposal, int index,
                                    const QString& lang, const QString& unsaved_editor_path,
                                    Prompter& prompter)
{
    ActionOutcome outcome;
    outcome.kind = ActionOutcome::Kind::Refused;

    const QStringList targets = proposal_target_paths(proposal, store.root());
    if (targets.isEmpty()) {
        return stop_action(ActionOutcome::Kind::Refused, prompter,
                           pick(lang_from_value(lang), QStringLiteral("Erinnerungs-Vorschlag"),
                                QStringLiteral("Memory proposal")),
                           pick(lang_from_value(lang), QStringLiteral("Keine gültige Ziel-Datei erkannt."),
                                QStringLiteral("No valid target file recognized.")));
    }
    // Collects all missing targets before refusing, so that one message names them all. A single
    // missing file stops the whole adoption: with two targets and one of them absent, the other is
    // left alone too.
    QStringList missing;
    for (const QString& target : targets)
        if (!QFileInfo::exists(target))
            missing << platform::native_path(target);
    if (!missing.isEmpty()) {
        return stop_action(ActionOutcome::Kind::Refused, prompter,
                           pick(lang_from_value(lang), QStringLiteral("Ziel-Datei fehlt"),
                                QStringLiteral("Target file missing")),
                           missing.join(QLatin1Char('\n')));
    }
    // Changing a file under an editor with unsaved text would set two versions against each other,
    // and a later save could overwrite the new section. One matching target is enough to refuse
    // them all.
    if (!unsaved_editor_path.isEmpty()) {
        for (const QString& target : targets) {
            if (platform::same_path(target, unsaved_editor_path)) {
                return stop_action(
                    ActionOutcome::Kind::Refused, prompter,
                    pick(lang_from_value(lang), QStringLiteral("Ungespeichert"), QStringLiteral("Unsaved")),
                    pick(lang_from_value(lang),
                         QStringLiteral("Die Ziel-Datei ist gerade mit ungespeicherten Änderungen geöffnet. "
                                        "Bitte zuerst speichern oder neu laden."),
                         QStringLiteral("The target file is currently open with unsaved changes. Please "
                                        "save or reload first.")));
            }
        }
    }

    const auto [heading, body] = proposal_section(proposal, lang, now_local());
    const auto [question_title, question_text] = proposal_question(proposal, targets, lang);
    if (!prompter.ask_yes_no(question_title, question_text)) {
        outcome.kind = ActionOutcome::Kind::Cancelled;
        return outcome;
    }

    // Read once, so that created_at and the id are made from the same moment.
    const QDateTime now = now_local();
    CorrectionEntry entry;
    entry.created_at = iso_timestamp(now);
    entry.status = QStringLiteral("applied");
    // The history title and the id base use the German title whatever lang is; heading, used as
    // the recommendation, follows lang.
    entry.title = QStringLiteral("Erinnerungsvorschlag: ") + proposal.title_de;
    entry.recommendation = heading;
    // The index is zero-based: the third proposal of the catalogue is recorded as
    // "memory-proposal:2".
    entry.issue_id = QStringLiteral("memory-proposal:%1").arg(index);
    entry.retention_days = PROPOSAL_RETENTION_DAYS;

    try {
        entry = run_correction(
            store, make_correction_id(now, proposal.title_de),
            [&, &heading = heading, &body = body](const QString&) {
                // The init-captures above give the lambda plain references to heading and body,
                // since not every compiler lets a default capture take structured bindings. Every
                // target is read before the plan is returned, so an exception on the second file
                // leaves no plan for the first one either.
                PlannedCorrection plan;
                plan.entry = entry;
                for (const QString& target : targets) {
                    const QString text = read_rewritable_text(target);
                    std::optional<QByteArray> bytes;
                    // A target that already has the heading keeps bytes empty, so adopting again
                    // adds no second section there. It still goes into the plan, while the other
                    // targets get their new text.
                    if (!has_heading(text, heading))
                        bytes = encode_text(text_with_section(text, heading, body));
                    plan.changes.append({QStringLiteral("append_memory_proposal"), target, bytes});
                }
                return plan;
            });
    } catch (const FileError& e) {
        outcome = stop_action(ActionOutcome::Kind::Failed, prompter,
                              pick(lang_from_value(lang), QStringLiteral("Übernahme fehlgeschlagen"),
                                   QStringLiteral("Apply failed")),
                              e.message());
        return outcome;
    }
    // Reached only after run_correction has succeeded; the refused, cancelled and failed paths
    // have returned by now.
    store.cleanup_old_corrections();

    outcome.kind = ActionOutcome::Kind::Done;
    outcome.correction_id = entry.id;
    outcome.refresh = true;
    outcome.history_changed = true;
    // The 7 days are written out here, in info_text and in proposal_question. Whoever changes
    // PROPOSAL_RETENTION_DAYS has to change these texts with it.
    outcome.status_text =
        pick(lang_from_value(lang),
             QStringLiteral("Erinnerungsvorschlag übernommen. Backup-Aufbewahrung: 7 Tage. ID: "),
             QStringLiteral("Memory proposal applied. Backup retention: 7 days. ID: ")) +
        entry.id;
    outcome.info_title = pick(lang_from_value(lang), QStringLiteral("Übernommen"), QStringLiteral("Applied"));
    outcome.info_text =
        pick(lang_from_value(lang),
             QStringLiteral("Der Vorschlag wurde übernommen.\n\nBackup-Aufbewahrung: 7 Tage\nID: "),
             QStringLiteral("The proposal was applied.\n\nBackup retention: 7 days\nID: ")) +
        entry.id;
    return outcome;
}

ActionOutcome apply_selected_proposal(const CorrectionStore& store, int index, const QString& lang,
                                      const QString& unsaved_editor_path, Prompter& prompter)
{
    const QList<MemoryProposal>& proposals = MEMORY_PROPOSAL_SETS();
    // The catalogue has six entries, so 0 to 5 pass. Any other index, such as -1, returns a
    // default outcome without a message and never reaches the list access below.
    if (index < 0 || index >= proposals.size())
        return {};
    return adopt_memory_proposal(store, proposals[index], index, lang, unsaved_editor_path, prompter);
}

}  // namespace leitkern
