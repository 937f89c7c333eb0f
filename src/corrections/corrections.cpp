/*
 * Carries out a recommendation, or takes the latest one back, once the user has agreed. Applying
 * builds a plan in memory with the new bytes of each file and passes it to run_correction; undoing
 * picks the latest applied history entry, checks it again under the store lock and passes it to
 * run_undo. The heading search decides whether a target still needs the section, so a file that
 * already has it gets no second one. A FileError raised while planning, running or undoing becomes
 * a failed outcome.
 */
#include "corrections/corrections.h"

#include "app/clock.h"
#include "app/file_error.h"
#include "app/file_io.h"
#include "app/platform.h"
#include "app/safe_paths.h"
#include "app/store_lock.h"
#include "catalogue/text.h"
#include "corrections/correction_journal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace leitkern {

namespace {

// The length is checked first, so the loop never reads past the end of the text. Code points are
// compared one to one, which is why both sides need the same length.
bool heading_at(const QList<uint>& text, qsizetype at, const QList<uint>& heading)
{
    if (at + heading.size() > text.size())
        return false;
    for (qsizetype i = 0; i < heading.size(); ++i)
        if (fold_case(text[at + i]) != fold_case(heading[i]))
            return false;
    return true;
}

// "\s*$": some position within the white space that follows is the end of the text or
// stands before a line feed.
bool ends_line(const QList<uint>& text, qsizetype at)
{
    for (; at < text.size(); ++at) {
        if (text[at] == '\n')
            return true;
        if (!is_space(text[at]))
            return false;
    }
    return true;
}

// Only the end is trimmed; white space at the start of the text stays, since it belongs to the
// user's file.
QString right_trimmed(const QString& text)
{
    const QList<uint> chars = text.toUcs4();
    qsizetype end = chars.size();
    while (end > 0 && is_space(chars[end - 1]))
        --end;
    return from_code_points(std::u32string(chars.cbegin(), chars.cbegin() + end));
}

const QString APPLY_FAILED = QStringLiteral("Korrektur fehlgeschlagen");
const QString UNDO_FAILED = QStringLiteral("Rueckgaengig fehlgeschlagen");

}  // namespace

// Goes through the text line by line and tries, at each line start, the ways to split number
// signs, white space and heading. In "##  Foo" there are two signs; with both taken, the white
// space covers positions 2 and 3, so the heading is tried at 3 and at 4, where "Foo" matches.
bool has_heading(const QString& text, const QString& heading)
{
    const QList<uint> t = text.toUcs4();
    const QList<uint> h = heading.toUcs4();
    const qsizetype n = t.size();
    qsizetype start = 0;
    while (true) {
        qsizetype hashes = 0;
        while (start + hashes < n && hashes < 6 && t[start + hashes] == '#')
            ++hashes;
        // For k below the full count the next character is another number sign, so the inner loop
        // has no turn. Seven signs fail the same way: six are counted and a seventh follows where
        // white space is needed.
        for (qsizetype k = 1; k <= hashes; ++k) {
            const qsizetype after = start + k;
            qsizetype space_end = after;
            // Does not stop at a line feed, so a number sign alone on its line can take its
            // heading text from a later line.
            while (space_end < n && is_space(t[space_end]))
                ++space_end;
            // "\s+" may give back white space to a heading that starts with some.
            for (qsizetype at = after + 1; at <= space_end; ++at)
                if (heading_at(t, at, h) && ends_line(t, at + h.size()))
                    return true;
        }
        // A last line without a line feed has already been tried above when the search ends here.
        const qsizetype lf = t.indexOf('\n', start);
        if (lf < 0)
            return false;
        start = lf + 1;
    }
}

// Trimming first gives the same spacing however the file ended: "A\n\n\n" with heading "Regeln"
// and body " x " becomes "A\n\n## Regeln\nx\n". An empty text yields a result that starts with two
// line feeds.
QString text_with_section(const QString& text, const QString& heading, const QString& body)
{
    return right_trimmed(text) + QStringLiteral("\n\n## ") + heading + QLatin1Char('\n') + trim_space(body) +
           QLatin1Char('\n');
}

// Writes the file at once, without a backup or a history entry. apply_selected_issue plans the
// same change through run_correction instead, which is what undo_last_correction builds on.
bool append_section_if_missing(const QString& path, const QString& heading, const QString& body)
{
    const QString text = read_rewritable_text(path);
    if (has_heading(text, heading))
        return false;
    write_text(path, text_with_section(text, heading, body));
    return true;
}

QString review_note_text(const QString& correction_id, const ContradictionIssue& issue)
{
    QStringList lines;
    lines << QStringLiteral("# Leitkerne-Korrektur Pruefnotiz") << QString()
          << QStringLiteral("Korrektur-ID: ") + correction_id << QString() << QStringLiteral("## Widerspruch")
          << issue.title << QString() << QStringLiteral("## Ziel");
    // Empty lists get a placeholder line here and under the evidence heading, so neither section
    // of the note stands empty.
    if (issue.target_paths.isEmpty())
        lines << QStringLiteral("- E:\\codex Root");
    for (const QString& target : issue.target_paths)
        lines << QStringLiteral("- ") + target;
    lines << QString() << QStringLiteral("## Empfehlung") << issue.recommendation << QString()
          << QStringLiteral("## Fundstellen");
    if (issue.evidence.isEmpty())
        lines << QStringLiteral("- Keine konkrete Zeile erkannt.");
    for (const QString& entry : issue.evidence)
        lines << QStringLiteral("- ") + entry;
    lines << QString() << QStringLiteral("## Notiz")
          << (issue.note_body.isEmpty()
                  ? QStringLiteral(
                        "Bitte fachlich pruefen und danach gezielt in den betroffenen Anweisungen umsetzen.")
                  : issue.note_body);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString review_note_path(const CorrectionStore& store, const ContradictionIssue& issue)
{
    const QString folder = store.note_folder_for_issue(issue);
    const QString stem = file_stamp(now_local()) + QLatin1Char('-') + slugify(issue.title, 46);
    QString path = platform::native_path(QDir(folder).filePath(stem + QStringLiteral(".md")));
    // Two notes of one issue within a second must not share a file: the undo of one would
    // delete the other.
    for (int n = 2; QFileInfo::exists(path) || QFileInfo(path).isSymLink(); ++n)
        path = platform::native_path(QDir(folder).filePath(stem + QStringLiteral("-%1.md").arg(n)));
    // The name was free when looked up, but nothing reserves it; it is taken only once the caller
    // writes the file. Links are tested apart from exists(), which is false for a link whose
    // target is gone.
    return path;
}

// Writes the note directly and leaves no history entry, so the caller has to keep the returned
// path if the note is to be found again.
QString create_review_note(const CorrectionStore& store, const QString& correction_id,
                           const ContradictionIssue& issue)
{
    const QString path = review_note_path(store, issue);
    write_text(path, review_note_text(correction_id, issue));
    return path;
}

// The checks run in a fixed order: selection, unsaved edits, consent, then the kind of action.
// Answering no to either question returns the untouched outcome without a message, while refusals
// and failures go through stop_action. Nothing is written before run_correction is called.
ActionOutcome apply_selected_issue(const CorrectionStore& store, const ContradictionIssue* issue,
                                   bool editor_dirty, Prompter& prompter)
{
    ActionOutcome outcome;
    if (!issue)
        return stop_action(ActionOutcome::Kind::Refused, prompter, QStringLiteral("Empfehlung"),
                           QStringLiteral("Bitte zuerst einen Widerspruch auswaehlen."), true);
    // Enter must keep the edits: dropping them is the answer one has to choose.
    if (editor_dirty &&
        !prompter.ask_yes_no_default_no(
            QStringLiteral("Ungespeichert"),
            QStringLiteral("Ungespeicherte Editor-Aenderungen verwerfen und Empfehlung ausfuehren?")))
        return outcome;
    if (!prompter.ask_yes_no(
            QStringLiteral("Empfehlung ausfuehren?"),
            QStringLiteral("Soll diese Empfehlung wirklich ausgefuehrt werden?\n\n") + issue->recommendation +
                QStringLiteral(
                    "\n\nVor jeder Datei-Aenderung wird eine Rueckgaengig-Sicherung gespeichert.")))
        return outcome;
    // Past this point the action is one of these two, so the else branch of the planner below can
    // take it for a note.
    if (issue->action != ACTION_APPEND_SECTION && issue->action != ACTION_CREATE_NOTE)
        return stop_action(ActionOutcome::Kind::Refused, prompter, QStringLiteral("Empfehlung"),
                           QStringLiteral("Diese Empfehlung ist als manuelle Pruefung markiert."), true);

    // One reading of the clock serves both the id and created_at, so the two cannot disagree.
    const QDateTime now = now_local();
    CorrectionEntry entry;
    entry.created_at = iso_timestamp(now);
    entry.status = QStringLiteral("applied");
    entry.title = issue->title;
    entry.recommendation = issue->recommendation;
    entry.issue_id = issue->id;

    try {
        // The id passed in here is only the proposed one. The planner receives the id to use as
        // its argument and prints that in the note, and the returned entry replaces the local one,
        // whose id is never set in this function.
        entry = run_correction(store, make_correction_id(now, issue->title), [&](const QString& id) {
            PlannedCorrection plan;
            plan.entry = entry;
            if (issue->action == ACTION_APPEND_SECTION) {
                for (const QString& target_text : issue->target_paths) {
                    const QString target = json_to_path(target_text);
                    // Read inside the planner and not before the questions, so edits made to the
                    // file while a dialog was open are part of the new text.
                    const QString text = read_rewritable_text(target);
                    // Stays without a value when the heading is already there. The target still
                    // joins the plan, and no value differs from an empty byte array, which would
                    // mean empty content.
                    std::optional<QByteArray> bytes;
                    if (!has_heading(text, issue->section_heading))
                        bytes =
                            encode_text(text_with_section(text, issue->section_heading, issue->section_body));
                    plan.changes.append({QStringLiteral("append_section"), target, bytes});
                }
            } else {
                // The note is a new file with no earlier content, so it goes into the created list
                // and not among the changes.
                plan.created.append(
                    {review_note_path(store, *issue), encode_text(review_note_text(id, *issue))});
            }
            return plan;
        });
    } catch (const FileError& e) {
        return stop_action(ActionOutcome::Kind::Failed, prompter, APPLY_FAILED, e.message());
    }

    outcome.kind = ActionOutcome::Kind::Done;
    outcome.correction_id = entry.id;
    outcome.refresh = true;
    outcome.history_changed = true;
    outcome.status_text = QStringLiteral("Korrektur gespeichert: ") + entry.id;
    outcome.info_title = QStringLiteral("Korrektur gespeichert");
    outcome.info_text =
        QStringLiteral("Die Korrektur wurde gespeichert und ist %1 Tage rueckgaengig machbar.")
            .arg(store.load_retention_days());
    return outcome;
}

namespace {

// Entries are stored oldest first, so the search runs from the end. Entries with another status
// are skipped, which lets repeated undos step back through the history; -1 means none is left.
qsizetype latest_applied(const QList<CorrectionEntry>& history)
{
    for (qsizetype i = history.size() - 1; i >= 0; --i)
        if (history[i].status == QLatin1String("applied"))
            return i;
    return -1;
}

}  // namespace

ActionOutcome undo_last_correction(const CorrectionStore& store, Prompter& prompter)
{
    ActionOutcome outcome;
    // This first reading only finds the correction to ask about. What is undone is decided from a
    // second reading under the lock.
    const QList<CorrectionEntry> seen = store.load_history();
    const qsizetype seen_index = latest_applied(seen);
    if (seen_index < 0)
        return stop_action(ActionOutcome::Kind::Refused, prompter, QStringLiteral("Rueckgaengig"),
                           QStringLiteral("Keine gespeicherte Korrektur zum Rueckgaengigmachen gefunden."),
                           true);
    // Refers into seen, which therefore has to stay unchanged until the ids are compared below.
    const CorrectionEntry& asked = seen[seen_index];
    if (!prompter.ask_yes_no(
            QStringLiteral("Korrektur rueckgaengig?"),
            QStringLiteral("Letzte Korrektur wirklich rueckgaengig machen?\n\n") + asked.title +
                QStringLiteral("\n\nDateien werden aus der Sicherung dieser Korrektur wiederhergestellt.")))
        return outcome;

    QString id;
    try {
        // The question is asked without the lock, so another writer may have come between.
        const StoreLock lock(store.paths());
        // The recovery may change the history, so it has to run before the history is loaded
        // again.
        recover_interrupted_correction(store);
        QList<CorrectionEntry> history = store.load_history();
        const qsizetype index = latest_applied(history);
        // The consent was given for one title. If a newer correction has become the latest
        // meanwhile, or the one asked about is gone, going on would undo something the user never
        // agreed to.
        if (index < 0 || history[index].id != asked.id)
            return stop_action(ActionOutcome::Kind::Refused, prompter, UNDO_FAILED,
                               QStringLiteral("Die Korrekturliste wurde inzwischen geaendert. Nichts wurde "
                                              "rueckgaengig gemacht; bitte erneut versuchen."));
        // Obstacles are collected for the whole entry before anything is restored, so one bad file
        // stops the undo instead of leaving it half done.
        const QStringList obstacles = undo_obstacles(store, history[index]);
        if (!obstacles.isEmpty())
            return stop_action(
                ActionOutcome::Kind::Refused, prompter, UNDO_FAILED,
                QStringLiteral(
                    "Diese Dateien koennen nicht wiederhergestellt werden; nichts wurde geaendert und "
                    "die Korrektur bleibt bestehen:\n") +
                    obstacles.join(QLatin1Char('\n')));
        // Copied out because history ends with the try block, while the outcome below still needs
        // the id.
        id = history[index].id;
        run_undo(store, history, index);
    } catch (const FileError& e) {
        return stop_action(ActionOutcome::Kind::Failed, prompter, UNDO_FAILED, e.message());
    }

    outcome.kind = ActionOutcome::Kind::Done;
    outcome.correction_id = id;
    outcome.refresh = true;
    outcome.history_changed = true;
    outcome.status_text = QStringLiteral("Korrektur rueckgaengig: ") + id;
    return outcome;
}

}  // namespace leitkern
