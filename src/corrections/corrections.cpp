#include "corrections/corrections.h"

#include "app/clock.h"
#include "app/file_error.h"
#include "app/file_io.h"
#include "app/platform.h"
#include "catalogue/text.h"
#include "corrections/safe_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace leitkern {

namespace {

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
        for (qsizetype k = 1; k <= hashes; ++k) {
            const qsizetype after = start + k;
            qsizetype space_end = after;
            while (space_end < n && is_space(t[space_end]))
                ++space_end;
            // "\s+" may give back white space to a heading that starts with some.
            for (qsizetype at = after + 1; at <= space_end; ++at)
                if (heading_at(t, at, h) && ends_line(t, at + h.size()))
                    return true;
        }
        const qsizetype lf = t.indexOf('\n', start);
        if (lf < 0)
            return false;
        start = lf + 1;
    }
}

QString text_with_section(const QString& text, const QString& heading, const QString& body)
{
    return right_trimmed(text) + QStringLiteral("\n\n## ") + heading + QLatin1Char('\n') + trim_space(body) +
           QLatin1Char('\n');
}

bool append_section_if_missing(const QString& path, const QString& heading, const QString& body)
{
    const QString text = read_text(path);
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

QString create_review_note(const CorrectionStore& store, const QString& correction_id,
                           const ContradictionIssue& issue)
{
    const QString folder = store.note_folder_for_issue(issue);
    const QString name =
        file_stamp(now_local()) + QLatin1Char('-') + slugify(issue.title, 46) + QStringLiteral(".md");
    const QString path = platform::native_path(QDir(folder).filePath(name));
    write_text(path, review_note_text(correction_id, issue));
    return path;
}

ActionOutcome apply_selected_issue(const CorrectionStore& store, const ContradictionIssue* issue,
                                   bool editor_dirty, Prompter& prompter)
{
    ActionOutcome outcome;
    if (!issue) {
        prompter.inform(QStringLiteral("Empfehlung"),
                        QStringLiteral("Bitte zuerst einen Widerspruch auswaehlen."));
        outcome.kind = ActionOutcome::Kind::Refused;
        return outcome;
    }
    if (editor_dirty &&
        !prompter.ask_yes_no(
            QStringLiteral("Ungespeichert"),
            QStringLiteral("Ungespeicherte Editor-Aenderungen verwerfen und Empfehlung ausfuehren?")))
        return outcome;
    if (!prompter.ask_yes_no(
            QStringLiteral("Empfehlung ausfuehren?"),
            QStringLiteral("Soll diese Empfehlung wirklich ausgefuehrt werden?\n\n") + issue->recommendation +
                QStringLiteral(
                    "\n\nVor jeder Datei-Aenderung wird eine Rueckgaengig-Sicherung gespeichert.")))
        return outcome;

    const QDateTime now = now_local();
    CorrectionEntry entry;
    entry.id = make_correction_id(now, issue->title);
    entry.created_at = iso_timestamp(now);
    entry.status = QStringLiteral("applied");
    entry.title = issue->title;
    entry.recommendation = issue->recommendation;
    entry.issue_id = issue->id;
    entry.backup_dir = full_path_text(path_to_json(store.backup_dir(entry.id)));

    try {
        store.ensure_correction_dir();
        if (issue->action == ACTION_APPEND_SECTION) {
            for (const QString& target_text : issue->target_paths) {
                const QString target = json_to_path(target_text);
                const QString backup = store.make_correction_backup(entry.id, target);
                const bool changed =
                    append_section_if_missing(target, issue->section_heading, issue->section_body);
                entry.operations.append({QStringLiteral("append_section"),
                                         full_path_text(path_to_json(target)),
                                         full_path_text(path_to_json(backup)), changed});
            }
        } else if (issue->action == ACTION_CREATE_NOTE) {
            entry.created_files.append(
                full_path_text(path_to_json(create_review_note(store, entry.id, *issue))));
        } else {
            prompter.inform(QStringLiteral("Empfehlung"),
                            QStringLiteral("Diese Empfehlung ist als manuelle Pruefung markiert."));
            outcome.kind = ActionOutcome::Kind::Refused;
            return outcome;
        }
        QList<CorrectionEntry> history = store.load_history();
        history.append(entry);
        store.save_history(history);
    } catch (const FileError& e) {
        prompter.error(APPLY_FAILED, e.message());
        outcome.kind = ActionOutcome::Kind::Failed;
        return outcome;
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

ActionOutcome undo_last_correction(const CorrectionStore& store, Prompter& prompter)
{
    ActionOutcome outcome;
    QList<CorrectionEntry> history = store.load_history();
    qsizetype index = -1;
    for (qsizetype i = history.size() - 1; i >= 0; --i) {
        if (history[i].status == QLatin1String("applied")) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        prompter.inform(QStringLiteral("Rueckgaengig"),
                        QStringLiteral("Keine gespeicherte Korrektur zum Rueckgaengigmachen gefunden."));
        outcome.kind = ActionOutcome::Kind::Refused;
        return outcome;
    }
    CorrectionEntry& entry = history[index];
    if (!prompter.ask_yes_no(
            QStringLiteral("Korrektur rueckgaengig?"),
            QStringLiteral("Letzte Korrektur wirklich rueckgaengig machen?\n\n") + entry.title +
                QStringLiteral("\n\nDateien werden aus der Sicherung dieser Korrektur wiederhergestellt.")))
        return outcome;

    const QString& root = store.root();
    try {
        for (const CorrectionOperation& op : entry.operations) {
            if (!op.changed || op.backup.isEmpty() || op.target.isEmpty())
                continue;
            const QString backup = json_to_path(op.backup);
            const QString target = json_to_path(op.target);
            // A hand-edited history must not reach outside the root, directly or via a link.
            if (passes_through_link(backup, root) || passes_through_link(target, root))
                continue;
            copy_file_preserving(clean_absolute(backup), clean_absolute(target));
        }
        for (const QString& created : entry.created_files) {
            const QString path = json_to_path(created);
            if (passes_through_link(path, root, false))
                continue;
            const QString clean = clean_absolute(path);
            const QFileInfo info(clean);
            if (!info.isSymLink() && (!info.exists() || info.isDir()))
                continue;
            QFile file(clean);
            if (!file.remove())
                throw FileError(
                    QStringLiteral("%1: %2").arg(platform::native_path(clean), file.errorString()));
        }
        entry.status = QStringLiteral("undone");
        entry.undone_at = iso_timestamp(now_local());
        store.save_history(history);
    } catch (const FileError& e) {
        prompter.error(UNDO_FAILED, e.message());
        outcome.kind = ActionOutcome::Kind::Failed;
        return outcome;
    }

    outcome.kind = ActionOutcome::Kind::Done;
    outcome.correction_id = entry.id;
    outcome.refresh = true;
    outcome.history_changed = true;
    outcome.status_text = QStringLiteral("Korrektur rueckgaengig: ") + entry.id;
    return outcome;
}

}  // namespace leitkern
