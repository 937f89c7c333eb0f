/*
 * Moves a rule repeated in project instruction files into one section of the central file and
 * deletes its lines from the projects. plan_lift compares the files on disk with the catalogue and
 * records paths, line numbers and snapshots in a LiftPlan without writing anything. apply_lift
 * compares the files with those snapshots, asks the user, compares again inside run_correction and
 * hands over the new contents as one correction. lift_repeat_row runs both steps in a row. Project
 * files are edited as bytes, not as decoded text, so the lines that stay keep their encoding and
 * line ends.
 */
#include "repetitions/lift.h"

#include "app/clock.h"
#include "app/file_error.h"
#include "app/file_io.h"
#include "app/lang.h"
#include "app/platform.h"
#include "app/safe_paths.h"
#include "catalogue/text.h"
#include "corrections/correction_journal.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

namespace leitkern {

namespace {

// Looked up directly below the root. The file may not exist yet, in which case the lift creates
// it.
const QString CENTRAL_NAME = QStringLiteral("AGENTS.md");

QString say(const QString& lang, const QString& de, const QString& en)
{
    return pick(lang_from_value(lang), de, en);
}

// One line of a file's bytes: its text is [start, end), its own line end [end, next).
struct ByteLine {
    qsizetype start = 0;
    qsizetype end = 0;
    // Equal to `end` when the last line has no line end; with_rule tests exactly this before it
    // adds text behind a line.
    qsizetype next = 0;
};

// The lines of split_lines, found on the bytes. `wide` also breaks at the UTF-8 forms of
// U+0085, U+2028 and U+2029, which are line ends in UTF-8 text but not in code page 1252.
QList<ByteLine> byte_lines(const QByteArray& bytes, bool wide)
{
    // Plain char may be signed, and then a byte such as 0xC2 would compare as a negative number
    // and never match.
    const auto at = [&](qsizetype i) { return static_cast<unsigned char>(bytes[i]); };
    QList<ByteLine> lines;
    const qsizetype n = bytes.size();
    qsizetype start = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    qsizetype i = start;
    while (i < n) {
        const unsigned char c = at(i);
        qsizetype length = 0;
        // "\r\n" is one break of two bytes. Taken as two breaks it would add an empty line and
        // shift the numbers of all lines after it.
        if (c == '\r')
            length = i + 1 < n && at(i + 1) == '\n' ? 2 : 1;
        else if (c == '\n' || c == 0x0B || c == 0x0C || c == 0x1C || c == 0x1D || c == 0x1E)
            length = 1;
        else if (wide && c == 0xC2 && i + 1 < n && at(i + 1) == 0x85)
            length = 2;
        else if (wide && c == 0xE2 && i + 2 < n && at(i + 1) == 0x80 &&
                 (at(i + 2) == 0xA8 || at(i + 2) == 0xA9))
            length = 3;
        if (length == 0) {
            ++i;
            continue;
        }
        // "a\r\nb" gives {0, 1, 3} here, and the rest after the loop gives {3, 4, 4}.
        lines.append({start, i, i + length});
        i += length;
        start = i;
    }
    // Text that ends with a line end gets no extra empty line: "a\n" is one line, and so is "a".
    if (start < n)
        lines.append({start, n, n});
    return lines;
}

// The bytes without the lines `numbers` (1-based, ascending), each with its own line end and
// nothing else. The result is checked by reading it back: its lines must be the old ones
// without those, else nothing.
std::optional<QByteArray> without_lines(const QByteArray& bytes, const QList<int>& numbers)
{
    const QStringList before = split_lines(decode_text(bytes));
    QStringList expected = before;
    for (auto it = numbers.crbegin(); it != numbers.crend(); ++it) {
        if (*it < 1 || *it > expected.size())
            return std::nullopt;
        expected.removeAt(*it - 1);
    }
    // The bytes alone do not tell which encoding decode_text chose, so both ways of breaking lines
    // are tried. One whose line count differs from split_lines would map the numbers to wrong
    // bytes and is skipped.
    for (const bool wide : {true, false}) {
        const QList<ByteLine> lines = byte_lines(bytes, wide);
        if (lines.size() != before.size())
            continue;
        QByteArray out;
        out.reserve(bytes.size());
        qsizetype pos = 0;
        for (const int number : numbers) {
            const ByteLine& line = lines[number - 1];
            out.append(bytes.constData() + pos, line.start - pos);
            pos = line.next;
        }
        out.append(bytes.constData() + pos, bytes.size() - pos);
        // An equal line count does not prove that the breaks are at the same places, and removing
        // bytes could change how the rest decodes. Comparing the text catches both.
        if (split_lines(decode_text(out)) == expected)
            return out;
    }
    return std::nullopt;
}

// Decides in central_bytes whether the file can be extended as it is or has to be converted first.
bool valid_utf8(const QByteArray& bytes)
{
    // Stateless makes a sequence cut off at the end of the bytes an error; otherwise the decoder
    // would keep it and wait for more input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder works only when its result is converted to a QString, so this unused variable is
    // needed before hasError() has anything to report.
    const QString ignored = decoder(bytes);
    return !decoder.hasError();
}

// Folds case by code point rather than by UTF-16 unit, so characters stored as surrogate pairs are
// folded whole. with_rule uses it to find the section whatever the case of its heading.
QString folded(const QString& text)
{
    std::u32string points;
    for (const char32_t c : text.toUcs4())
        points.push_back(fold_case(c));
    return from_code_points(points);
}

// 1 to 6 for a Markdown heading line (already trimmed), else 0. The title leaves out an
// optional closing run of '#' ("## Titel ##"), as Markdown does.
int heading_level(const QString& line, QString* title = nullptr)
{
    int level = 0;
    while (level < line.size() && line[level] == QLatin1Char('#'))
        ++level;
    if (level < 1 || level > 6)
        return 0;
    // "#tag" is ordinary text because no space follows the run, while "##" alone is a heading with
    // an empty title.
    if (level < line.size() && !is_space(line[level].unicode()))
        return 0;
    if (title) {
        QString text = trim_space(line.mid(level));
        qsizetype end = text.size();
        while (end > 0 && text[end - 1] == QLatin1Char('#'))
            --end;
        // The closing run counts only after a space or when nothing else is left: "## Titel ##"
        // gives "Titel", "## C#" keeps "C#", and "## ##" gives an empty title.
        if (end < text.size() && (end == 0 || is_space(text[end - 1].unicode())))
            text = trim_space(text.left(end));
        *title = text;
    }
    return level;
}

// `bytes` (UTF-8) with `rule_line` added as the last line of the section LIFT_SECTION_HEADING,
// or with that section added at the end. Every existing byte stays; new lines use the
// file's own line end.
QByteArray with_rule(const QByteArray& bytes, const QString& rule_line)
{
    // The wide form fits here because the caller passes UTF-8.
    const QList<ByteLine> lines = byte_lines(bytes, true);
    QByteArray eol = platform::native_line_end().toUtf8();
    // The first line that has a line end decides for the whole file. If that break is something
    // else, such as a form feed, or the file has no break at all, the platform's line end is used.
    for (const ByteLine& line : lines) {
        if (line.next > line.end) {
            eol = bytes.mid(line.end, line.next - line.end);
            if (eol != "\r\n" && eol != "\n" && eol != "\r")
                eol = platform::native_line_end().toUtf8();
            break;
        }
    }
    const auto text_of = [&](const ByteLine& line) {
        return trim_space(QString::fromUtf8(bytes.mid(line.start, line.end - line.start)));
    };
    const QByteArray rule = rule_line.toUtf8();
    const QString wanted = folded(LIFT_SECTION_HEADING);

    // Inside a ``` block a line starting with '#' is code or a comment, so it must neither open
    // nor end the section.
    bool fenced = false;
    qsizetype heading = -1;
    int level = 0;
    qsizetype last = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString text = text_of(lines[i]);
        if (text.startsWith(QLatin1String("```"))) {
            fenced = !fenced;
        } else if (!fenced) {
            QString title;
            // The section runs to the next heading of the same or a higher rank. Under a "## "
            // heading, a "### " heading still belongs to it, while the next "## " or "# " ends it.
            const int this_level = heading_level(text, &title);
            if (heading >= 0 && this_level > 0 && this_level <= level)
                break;
            if (heading < 0 && this_level > 0 && folded(title) == wanted) {
                heading = i;
                level = this_level;
                last = i;
                continue;
            }
        }
        // Blank lines do not move `last`, so the rule goes directly below the last text of the
        // section and the blank lines before the next heading stay where they are. An empty
        // section gets the rule right under its heading.
        if (heading >= 0 && !text.isEmpty())
            last = i;
    }

    QByteArray out = bytes;
    if (heading >= 0) {
        const ByteLine& after = lines[last];
        // If that line is also the unterminated end of the file, the line end goes before the rule
        // and the file still ends without one. Otherwise the rule is a full line of its own.
        if (after.next == after.end)
            out.insert(after.next, eol + rule);
        else
            out.insert(after.next, rule + eol);
        return out;
    }
    // Ends an unterminated last line, then adds one blank line unless the file already ends with
    // one. An empty file starts directly with the heading.
    if (!lines.isEmpty()) {
        if (lines.last().next == lines.last().end)
            out.append(eol);
        if (!text_of(lines.last()).isEmpty())
            out.append(eol);
    }
    out.append("## " + LIFT_SECTION_HEADING.toUtf8() + eol + eol + rule + eol);
    return out;
}

// On a tie the text that reached the highest count first wins: for A, B, B, A the result is B. No
// occurrences give an empty text.
QString most_common_text(const QList<RepeatOccurrence>& occurrences)
{
    QHash<QString, int> counts;
    QString best;
    int best_count = 0;
    for (const RepeatOccurrence& o : occurrences) {
        const int count = ++counts[o.text];
        if (count > best_count) {
            best = o.text;
            best_count = count;
        }
    }
    return best;
}

// Turns "* text" and "+ text" into "- text" and puts "- " before anything else, so "1. text"
// becomes "- 1. text". apply_lift relies on this prefix when it cuts off two characters.
QString list_line(const QString& text)
{
    if (text.size() >= 2 &&
        (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('*') || text[0] == QLatin1Char('+')) &&
        is_space(text[1].unicode()))
        return QStringLiteral("- ") + trim_space(text.mid(2));
    return QStringLiteral("- ") + text;
}

QString changed_text(const QString& path, const QString& lang)
{
    return say(lang,
               QStringLiteral("%1: Die Datei wurde seit der Auswertung geändert. Nichts geändert; bitte die "
                              "Wiederholungen neu auswerten.")
                   .arg(platform::native_path(path)),
               QStringLiteral("%1: The file has changed since the analysis. Nothing was changed; please "
                              "analyse the repetitions again.")
                   .arg(platform::native_path(path)));
}

// Reads a target for a lift: below the root without a link, no NUL bytes, not too large.
// Nothing when it does not exist. Throws FileError.
std::optional<QByteArray> read_target(const QString& path, const QString& root)
{
    ensure_no_link(path, root);
    const QFileInfo info(path);
    // Not an error at this point: a central file may still have to be created, while plan_lift and
    // apply_lift refuse when a project file is gone.
    if (!info.exists())
        return std::nullopt;
    if (!info.isFile())
        throw FileError(QStringLiteral("%1: ist keine gewöhnliche Datei; nichts geändert")
                            .arg(platform::native_path(path)));
    return read_rewritable_bytes(path, CENTRAL_MAX_BYTES);
}

// Nothing read: the file does not exist.
DiskSnapshot snapshot_of(const QString& path, const std::optional<QByteArray>& bytes)
{
    // The empty snapshot also stands for "not there" in the plan; lift_question reads its `exists`
    // to announce a new file.
    return bytes ? DiskSnapshot::of_read(path, *bytes) : DiskSnapshot();
}

// Reads `target` again and throws FileError with `changed_text` when it is not what the plan
// saw; `changed` tells the caller which failure it was.
std::optional<QByteArray> read_unchanged(const LiftTarget& target, const QString& root, const QString& lang,
                                         bool& changed)
{
    const std::optional<QByteArray> bytes = read_target(target.path, root);
    if (!snapshot_of(target.path, bytes).same_content(target.snapshot)) {
        // Set before the throw so that apply_lift can report a refusal. Errors from read_target
        // leave it alone and count as failures once the correction is running.
        changed = true;
        throw FileError(changed_text(target.path, lang));
    }
    return bytes;
}

QByteArray central_bytes(const std::optional<QByteArray>& bytes, const QString& rule_line)
{
    // Starting from no bytes yields just the heading, a blank line and the rule, with the
    // platform's line ends.
    if (!bytes)
        return with_rule(QByteArray(), rule_line);
    // A central file in another encoding is written back as UTF-8, as every correction does.
    return with_rule(valid_utf8(*bytes) ? *bytes : encode_text(decode_text(*bytes)), rule_line);
}

QString lines_text(const QList<int>& lines)
{
    QStringList out;
    for (const int line : lines)
        out << QString::number(line);
    return out.join(QStringLiteral(", "));
}

}  // namespace

// Looks only at the row and not at the disk, so a true result does not promise that plan_lift
// succeeds. plan_lift checks for central rows and headings again and gives the reason as text.
bool can_lift(const RepeatRow& row)
{
    if (row.kind == RepeatKind::Central || row.occurrences.isEmpty())
        return false;
    for (const RepeatOccurrence& o : row.occurrences)
        if (heading_level(o.text) > 0)
            return false;
    return true;
}

// The central file comes first, then the projects in plan order. apply_lift uses the list to find
// a clash with the open editor.
QStringList LiftPlan::paths() const
{
    QStringList out{central.path};
    for (const LiftTarget& target : projects)
        out << target.path;
    return out;
}

// For a Meaning row the result has one entry per member in the same order; plan_lift uses an index
// into it for row.members too, so no member may be skipped here.
QStringList lift_wordings(const RepeatRow& row)
{
    switch (row.kind) {
    case RepeatKind::Central:
        return {};
    case RepeatKind::Repeated:
        return {most_common_text(row.occurrences)};
    case RepeatKind::Meaning:
        break;
    }
    QStringList out;
    for (const RepeatMember& member : row.members)
        out << most_common_text(member.occurrences);
    return out;
}

// Reads files but writes none. Any doubt about one file refuses the whole lift, since a plan for
// only some of the occurrences would leave copies of the rule behind.
Result<LiftPlan> plan_lift(const QString& root, const Catalogue& catalogue, const RepeatRow& row,
                           const QString& wording, const QString& lang)
{
    using R = Result<LiftPlan>;
    if (row.kind == RepeatKind::Central)
        return R::failure(
            say(lang,
                QStringLiteral("Diese Zeile steht schon in den zentralen Dateien (Leitkerne); es "
                               "gibt nichts zu übernehmen."),
                QStringLiteral("This line is already in the central files (Leitkerne); there is "
                               "nothing to lift.")));
    for (const RepeatOccurrence& o : row.occurrences)
        if (heading_level(o.text) > 0)
            return R::failure(
                say(lang,
                    QStringLiteral("\"%1\" ist eine Überschrift, keine Regel: Sie gliedert die "
                                   "Projektdateien und bleibt dort. Nichts geändert."),
                    QStringLiteral("\"%1\" is a heading, not a rule: it structures the project files "
                                   "and stays there. Nothing was changed."))
                    .arg(o.text));
    const QStringList choices = lift_wordings(row);
    // An empty `wording` takes the first choice.
    qsizetype chosen = choices.isEmpty() ? -1 : 0;
    if (!wording.isEmpty()) {
        const QString wanted = normalize_line(wording);
        chosen = -1;
        for (qsizetype i = 0; i < choices.size() && chosen < 0; ++i) {
            const QString member = row.kind == RepeatKind::Meaning ? row.members[i].wording : row.wording;
            // The caller may pass the text as it stands in the files, the row's own wording or a
            // variant that normalizes to the same; the first match wins.
            if (choices[i] == wording || member == wanted || normalize_line(choices[i]) == wanted)
                chosen = i;
        }
        if (chosen < 0)
            return R::failure(say(lang, QStringLiteral("Diese Formulierung gehört nicht zu der Zeile: %1"),
                                  QStringLiteral("This wording does not belong to the row: %1"))
                                  .arg(wording));
    }
    if (chosen < 0)
        return R::failure(say(lang, QStringLiteral("Die Zeile hat keine Fundstellen."),
                              QStringLiteral("The row has no occurrences.")));

    LiftPlan plan;
    plan.row_id = row.id;
    plan.kind = row.kind;
    plan.wording = row.kind == RepeatKind::Meaning ? row.members[chosen].wording : row.wording;
    // The added line comes from the text as it is written in the files, whereas plan.wording holds
    // the wording stored in the row.
    plan.rule_line = list_line(choices[chosen]);

    const QString base = platform::native_path(root);
    // Both lists of a path grow together, so entry i of the line numbers belongs to entry i of the
    // texts.
    QHash<QString, QList<int>> lines_by_path;
    QHash<QString, QStringList> texts_by_path;
    for (const RepeatOccurrence& o : row.occurrences) {
        lines_by_path[o.path] << o.line;
        texts_by_path[o.path] << o.text;
    }
    try {
        plan.central.path = platform::native_path(QDir(base).filePath(CENTRAL_NAME));
        const std::optional<QByteArray> bytes = read_target(plan.central.path, base);
        const int index = find_record(catalogue, plan.central.path);
        // Disk and catalogue must agree. An existing file needs a record that was read and has the
        // same text; an absent file must have no record.
        const bool as_read = bytes ? index >= 0 && catalogue.records[index].not_read_reason.isEmpty() &&
                                         decode_text(*bytes) == catalogue.records[index].text
                                   : index < 0;
        if (!as_read)
            return R::failure(changed_text(plan.central.path, lang));
        plan.central.snapshot = snapshot_of(plan.central.path, bytes);
        for (const InstructionRecord& record : catalogue.records) {
            if (record.is_central() || !lines_by_path.contains(record.path))
                continue;
            LiftTarget target;
            target.path = record.path;
            target.project = record.project;
            const std::optional<QByteArray> project_bytes = read_target(record.path, base);
            if (!project_bytes || decode_text(*project_bytes) != record.text)
                return R::failure(changed_text(record.path, lang));
            const QStringList lines = split_lines(record.text);
            const QList<int>& numbers = lines_by_path[record.path];
            for (qsizetype i = 0; i < numbers.size(); ++i) {
                const int n = numbers[i];
                // The occurrences may come from an older analysis than the catalogue, so each line
                // number must still point at the text the row names.
                if (n < 1 || n > lines.size() || trim_space(lines[n - 1]) != texts_by_path[record.path][i])
                    return R::failure(changed_text(record.path, lang));
                // Two occurrences can name the same line. without_lines needs distinct ascending
                // numbers, so 7, 3, 7 becomes 3, 7; a repeated number would make its check expect
                // a further line to be gone.
                if (!target.lines.contains(n))
                    target.lines << n;
            }
            std::sort(target.lines.begin(), target.lines.end());
            // A trial run whose result is dropped, so that a file which cannot be edited cleanly
            // is reported before the user is asked.
            if (!without_lines(*project_bytes, target.lines))
                return R::failure(
                    say(lang,
                        QStringLiteral("%1: Die Zeilen lassen sich nicht entfernen, ohne andere "
                                       "Bytes der Datei zu ändern; nichts geändert."),
                        QStringLiteral("%1: The lines cannot be removed without changing other "
                                       "bytes of the file; nothing was changed."))
                        .arg(platform::native_path(record.path)));
            target.snapshot = snapshot_of(record.path, project_bytes);
            plan.projects << target;
        }
    } catch (const FileError& e) {
        return R::failure(e.message());
    }
    // Fewer targets than paths means that some occurrence has no project record. Its line would
    // stay in place although the rule is reported as lifted.
    if (plan.projects.isEmpty() || plan.projects.size() != lines_by_path.size())
        return R::failure(
            say(lang, QStringLiteral("Nicht alle Fundstellen sind im Katalog; bitte neu auswerten."),
                QStringLiteral("Not every occurrence is in the catalogue; please analyse again.")));
    return plan;
}

std::pair<QString, QString> lift_question(const LiftPlan& plan, const QString& lang)
{
    QStringList removed;
    // Both values go into one arg() call, so a "%2" inside a path is not mistaken for the
    // placeholder.
    for (const LiftTarget& target : plan.projects)
        removed << say(lang, QStringLiteral("%1 (Zeile %2)"), QStringLiteral("%1 (line %2)"))
                       .arg(platform::native_path(target.path), lines_text(target.lines));
    const QString central = platform::native_path(plan.central.path) +
                            (plan.central.snapshot.exists ? QString()
                                                          : say(lang, QStringLiteral(" (wird angelegt)"),
                                                                QStringLiteral(" (will be created)")));
    if (lang_from_value(lang) == Lang::De)
        return {QStringLiteral("Regel zentral übernehmen?"),
                QStringLiteral("Diese Regel in die zentrale Datei übernehmen und aus den Projektdateien "
                               "entfernen?\n\n") +
                    plan.rule_line + QStringLiteral("\n\nErgänzt im Abschnitt \"") + LIFT_SECTION_HEADING +
                    QStringLiteral("\":\n") + central +
                    QStringLiteral("\n\nEntfernt aus %1 Datei(en):\n").arg(plan.projects.size()) +
                    removed.join(QLatin1Char('\n')) +
                    QStringLiteral("\n\nVor jeder Änderung wird ein Backup gespeichert. \"Letzte Korrektur "
                                   "rückgängig\" nimmt die ganze Übernahme zurück.")};
    return {
        QStringLiteral("Lift rule to central?"),
        QStringLiteral("Add this rule to the central file and remove it from the project files?\n\n") +
            plan.rule_line + QStringLiteral("\n\nAdded in the section \"") + LIFT_SECTION_HEADING +
            QStringLiteral("\":\n") + central +
            QStringLiteral("\n\nRemoved from %1 file(s):\n").arg(plan.projects.size()) +
            removed.join(QLatin1Char('\n')) +
            QStringLiteral("\n\nA backup is stored before each change. \"Undo last correction\" takes the "
                           "whole lift back.")};
}

// Returns Refused when a check stops the lift, a default outcome when the user says no, Failed
// when the correction breaks for another reason, and Done otherwise.
ActionOutcome apply_lift(const CorrectionStore& store, const LiftPlan& plan, const QString& lang,
                         const QString& unsaved_editor_path, Prompter& prompter)
{
    const QString refused_title =
        say(lang, QStringLiteral("Übernahme abgelehnt"), QStringLiteral("Lift refused"));
    const QString root = platform::native_path(store.root());
    // An editor with unsaved text still holds the old contents, and saving it later could undo its
    // part of the lift. An empty path skips the check.
    if (!unsaved_editor_path.isEmpty()) {
        for (const QString& path : plan.paths()) {
            if (platform::same_path(path, unsaved_editor_path))
                return stop_action(
                    ActionOutcome::Kind::Refused, prompter,
                    say(lang, QStringLiteral("Ungespeichert"), QStringLiteral("Unsaved")),
                    say(lang,
                        QStringLiteral("%1 ist gerade mit ungespeicherten Änderungen geöffnet. Bitte zuerst "
                                       "speichern oder neu laden."),
                        QStringLiteral("%1 is currently open with unsaved changes. Please save or reload "
                                       "first."))
                        .arg(platform::native_path(path)));
        }
    }
    // Checked before the question so that nobody confirms a lift that cannot run; checked
    // again under the lock, since the question leaves time for other writers.
    bool changed = false;
    try {
        read_unchanged(plan.central, root, lang, changed);
        for (const LiftTarget& target : plan.projects)
            read_unchanged(target, root, lang, changed);
    } catch (const FileError& e) {
        // Any error here is a refusal, whatever `changed` says, because nothing has been written
        // yet. Past this block `changed` is still false, so the later catch can rely on it.
        return stop_action(ActionOutcome::Kind::Refused, prompter, refused_title, e.message());
    }

    const auto [question_title, question_text] = lift_question(plan, lang);
    if (!prompter.ask_yes_no(question_title, question_text))
        return {};

    // One moment serves both the entry's timestamp and its ID, so the two cannot differ.
    const QDateTime now = now_local();
    // Drops the "- " that list_line put in front; title and ID take the bare rule.
    const QString rule = plan.rule_line.mid(2);
    CorrectionEntry entry;
    entry.created_at = iso_timestamp(now);
    entry.status = QStringLiteral("applied");
    entry.title = QStringLiteral("Aus Projekten übernommen: ") + rule;
    entry.recommendation = QStringLiteral("## ") + LIFT_SECTION_HEADING + QLatin1Char('\n') + plan.rule_line;
    entry.issue_id = QStringLiteral("repeat:") + plan.row_id;

    try {
        // The callback reads `entry` as filled above; only after run_correction returns is it
        // replaced by the finished entry, whose ID the messages below show.
        entry = run_correction(
            store, make_correction_id(now, QStringLiteral("uebernommen ") + rule), [&](const QString&) {
                PlannedCorrection planned;
                planned.entry = entry;
                // The new contents are built from the bytes read here, not from those seen while
                // planning, so what was compared is also what gets edited.
                const std::optional<QByteArray> central = read_unchanged(plan.central, root, lang, changed);
                const QByteArray central_new = central_bytes(central, plan.rule_line);
                // An existing file is listed as a change and a new one under `created`, since
                // there is no earlier content to replace.
                if (central)
                    planned.changes.append(
                        {QStringLiteral("append_lifted_rule"), plan.central.path, central_new});
                else
                    planned.created.append({plan.central.path, central_new});
                for (const LiftTarget& target : plan.projects) {
                    const std::optional<QByteArray> bytes = read_unchanged(target, root, lang, changed);
                    const std::optional<QByteArray> out =
                        bytes ? without_lines(*bytes, target.lines) : std::nullopt;
                    // Covers a file that is gone as well as lines that cannot be removed. Throwing
                    // here ends the callback before it returns a plan, so no partial set of
                    // changes is handed over.
                    if (!out) {
                        changed = true;
                        throw FileError(changed_text(target.path, lang));
                    }
                    planned.changes.append({QStringLiteral("remove_lifted_line"), target.path, *out});
                }
                return planned;
            });
    } catch (const FileError& e) {
        return stop_action(
            changed ? ActionOutcome::Kind::Refused : ActionOutcome::Kind::Failed, prompter,
            changed ? refused_title
                    : say(lang, QStringLiteral("Übernahme fehlgeschlagen"), QStringLiteral("Lift failed")),
            e.message());
    }
    // Reached only after the correction went through; the refused and failed paths return earlier.
    store.cleanup_old_corrections();

    ActionOutcome outcome;
    outcome.kind = ActionOutcome::Kind::Done;
    outcome.correction_id = entry.id;
    outcome.refresh = true;
    outcome.history_changed = true;
    outcome.status_text =
        say(lang, QStringLiteral("Regel zentral übernommen, aus %1 Datei(en) entfernt. ID: "),
            QStringLiteral("Rule lifted to central, removed from %1 file(s). ID: "))
            .arg(plan.projects.size()) +
        entry.id;
    outcome.info_title = say(lang, QStringLiteral("Übernommen"), QStringLiteral("Lifted"));
    outcome.info_text =
        say(lang,
            QStringLiteral("Die Regel steht jetzt im Abschnitt \"%1\" von %2 und wurde aus %3 Datei(en) "
                           "entfernt.\n\nID: "),
            QStringLiteral("The rule now stands in the section \"%1\" of %2 and was removed from %3 "
                           "file(s).\n\nID: "))
            .arg(LIFT_SECTION_HEADING, platform::native_path(plan.central.path))
            .arg(plan.projects.size()) +
        entry.id;
    return outcome;
}

// Both steps get the same root from the store. A plan that fails is shown with its own reason, and
// apply_lift is not called.
ActionOutcome lift_repeat_row(const CorrectionStore& store, const Catalogue& catalogue, const RepeatRow& row,
                              const QString& wording, const QString& lang, const QString& unsaved_editor_path,
                              Prompter& prompter)
{
    const Result<LiftPlan> plan = plan_lift(store.root(), catalogue, row, wording, lang);
    if (!plan)
        return stop_action(ActionOutcome::Kind::Refused, prompter,
                           say(lang, QStringLiteral("Übernahme abgelehnt"), QStringLiteral("Lift refused")),
                           plan.error());
    return apply_lift(store, *plan, lang, unsaved_editor_path, prompter);
}

}  // namespace leitkern
