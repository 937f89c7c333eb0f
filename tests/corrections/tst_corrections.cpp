/*
 * Runs heading detection, section building, review notes, apply and undo against temporary folders
 * with real files. A typical test builds a ContradictionIssue, hands it with a CorrectionStore and
 * a ScriptedPrompter to apply_selected_issue, then compares the outcome, the logged dialogs, the
 * target files and the raw bytes of the JSON history. Undo tests go on from a history that an
 * earlier apply or a hand-written JSON string left in the root. The clock is state shared by the
 * whole process: it is pinned before each test and reset after it, and ids, note names and
 * timestamps come from it, which is why the expected strings can be literals.
 */
#include "app/clock.h"
#include "catalogue/text.h"
#include "corrections/corrections.h"
#include "support/scripted_prompter.h"
#include "support/temp_root.h"
#include "support/unwritable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace leitkern;

namespace {

// Appears in the expected strings as 20260605-143012 in ids and note names and as
// 2026-06-05T14:30:12 in the history, so changing it means changing those literals too.
const QDateTime NOW(QDate(2026, 6, 5), QTime(14, 30, 12));
// Holds both capitals and small letters, so toLower() and toUpper() give variants that match only
// when case is ignored.
const QString HEADING = QStringLiteral("Abgrenzung zu App-Laufzeitdaten");
// Relative to the root, because root.read(), root.write() and root.exists() are called with
// relative names; root.file() gives the full path where one is needed.
const QString HISTORY = QStringLiteral("versionierung/leitkerne-korrekturen/korrekturen.json");

// Only names AGENTS.md in the root and does not create it, so a test must write that file first
// unless it wants the missing target. The title sets the slug expected in ids, cut after 32
// characters: "leitkern-codex-artefakte-auf-e-v" ends inside "vs.".
ContradictionIssue append_issue(const TempRoot& root)
{
    ContradictionIssue issue;
    issue.id = "central-leitkerne-leitkern-codex-artefakte-auf-e-vs-app-runtime-in-localappdata";
    issue.kind = ISSUE_KIND_CENTRAL;
    issue.scope = "Leitkerne";
    issue.title = "Leitkern: Codex-Artefakte auf E: vs. App-Runtime in %LOCALAPPDATA%";
    issue.recommendation = "Explizit trennen.";
    issue.action = ACTION_APPEND_SECTION;
    issue.target_paths = {path_to_json(root.file("AGENTS.md"))};
    issue.section_heading = HEADING;
    issue.section_body = "Codex-Artefakte gehoeren nach E:\\codex.";
    return issue;
}

// Leaves target_paths empty, which makes the note fall back to a fixed target line. The slug of
// this title, "leitkern-projektregel-im-root", has 29 characters and therefore appears uncut in
// the note name.
ContradictionIssue note_issue()
{
    ContradictionIssue issue;
    issue.id = "central-leitkerne-leitkern-projektregel-im-root";
    issue.kind = ISSUE_KIND_CENTRAL;
    issue.scope = "Leitkerne";
    issue.title = "Leitkern: Projektregel im Root";
    issue.recommendation = "Orvik-Regel ins Orvik-Projekt verschieben.";
    issue.action = ACTION_CREATE_NOTE;
    issue.evidence = {"Zeile 3: Orvik Drift Scan starten."};
    issue.note_body = "Die Regel liegt im Root.";
    return issue;
}

// The file must exist already, since ReadWrite would create a missing one. ReadWrite also keeps
// the content, where WriteOnly alone would empty it. A failing QVERIFY leaves only this helper:
// the test is marked as failed, but its caller runs on.
void set_mtime(const QString& path, const QDateTime& when)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(when, QFileDevice::FileModificationTime));
}

// Lies well before the time of a run, so any real write to a file shows as a different
// modification time.
const QDateTime OLD_TIME(QDate(2025, 3, 4), QTime(5, 6, 7));

}  // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending. Tests that touch the disk make their own TempRoot, so
// none depends on files of another.
class TestCorrections : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so a test may move the clock forward
    // without affecting the next one.
    void init()
    {
        set_clock_for_tests([] { return NOW; });
    }
    // Runs even after a failed check has left the test early, so the pinned clock does not stay
    // behind.
    void cleanup() { set_clock_for_tests({}); }

    // Together the rows fix this rule: a heading starts at the beginning of the text or right
    // after \n, has one to six number signs, then at least one space character, then the heading
    // text without regard to case, then nothing but space up to the line end or the end of the
    // text.
    void heading_match_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<bool>("found");
        const QString h = HEADING;
        QTest::newRow("level 2 as appended") << "x\n\n## " + h + "\nbody\n" << h << true;
        QTest::newRow("level 3 lower case trailing blanks") << "### " + h.toLower() + "   \nmehr\n"
                                                            << h << true;
        QTest::newRow("level 1 at the very end") << "# " + h << h << true;
        QTest::newRow("level 6") << "###### " + h + "\n" << h << true;
        // The search must not skip the first sign and accept the other six: the second sign is not
        // at a line start.
        QTest::newRow("seven number signs") << "####### " + h + "\n" << h << false;
        QTest::newRow("further word after the heading") << "## " + h + " neu\n" << h << false;
        QTest::newRow("no blank after the number signs") << "##" + h + "\n" << h << false;
        QTest::newRow("indented heading") << " ## " + h + "\n" << h << false;
        QTest::newRow("heading inside a line") << "Text ## " + h + "\n" << h << false;
        // The space between signs and heading may include line ends, so a heading text on the next
        // line counts, and in the row below even one after a blank line.
        QTest::newRow("number signs alone, heading on the next line") << "##\n" + h + "\n" << h << true;
        QTest::newRow("number signs, blank line, heading") << "#\n\n" + h << h << true;
        QTest::newRow("heading text as plain line") << h + "\n" << h << false;
        QTest::newRow("tab and no-break space") << "##\t\u00a0" + h + "\u00a0\n" << h << true;
        // QChar::isSpace() is false for U+001F, so a check built on it alone would fail this row.
        // The next line character U+0085 stands at the very end and must be accepted as trailing
        // space.
        QTest::newRow("unit separator and next line count as space")
            << "##\u001f" + h + "\u0085" << h << true;
        // Here and in the next row only \n may begin a new line. A pattern whose line anchors also
        // accept U+2028 or \r would find a heading in both.
        QTest::newRow("line separator is no line start") << "x\u2028## " + h << h << false;
        QTest::newRow("carriage return is no line start") << "x\r## " + h << h << false;
        // Used unescaped as a pattern, "(c)*" would mean a repeated group and "[d]?" an optional
        // letter, and this text would not match itself.
        QTest::newRow("special characters taken literally") << "## a.b (c)* [d]?\n"
                                                            << "a.b (c)* [d]?" << true;
        QTest::newRow("dot is no wildcard") << "## axb (c) [d]\n"
                                            << "a.b (c)* [d]?" << false;
        QTest::newRow("backslash taken literally") << "## E:\\codex\n"
                                                   << "e:\\CODEX" << true;
        // The Kelvin sign U+212A and the long s U+017F lie outside ASCII but fold to plain
        // letters, so a comparison that handles ASCII case alone fails here.
        QTest::newRow("kelvin sign folds to k") << QStringLiteral("## \u212aelvin\n") << "kelvin" << true;
        QTest::newRow("long s folds to s") << QStringLiteral("## \u017ftatus\n") << "Status" << true;
        // U+1E9E and U+00DF must match as single characters.
        QTest::newRow("capital sharp s")
            << QStringLiteral("## Gro\u1e9e\n") << QStringLiteral("gro\u00df") << true;
        // The simple lower case of U+0130 is i, and the simple upper case of U+0131 is I.
        // Comparing by either mapping alone would let one of these two rows match, so both need to
        // be kept out.
        QTest::newRow("dotted capital I matches only itself")
            << QStringLiteral("## \u0130nfo\n") << "info" << false;
        QTest::newRow("dotless i matches only itself") << QStringLiteral("## \u0131nfo\n") << "Info" << false;
        QTest::newRow("german umlaut case")
            << QStringLiteral("## \u00dcBERNAHME\n") << QStringLiteral("\u00fcbernahme") << true;
        QTest::newRow("later line") << "# Titel\n\ntext\n## " + h + "\n" << h << true;
        QTest::newRow("empty text") << "" << h << false;
    }
    void heading_match()
    {
        QFETCH(QString, text);
        QFETCH(QString, heading);
        QFETCH(bool, found);
        QCOMPARE(has_heading(text, heading), found);
    }

    // The expected text is the old text without its trailing space, then a blank line, "## H", the
    // trimmed body and exactly one line end. The heading is the same in all rows.
    void section_text_data()
    {
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "a\n"
                               << "Text"
                               << "a\n\n## H\nText\n";
        // Blanks at the end of the last text line go as well as the empty lines after it: "a  "
        // becomes "a".
        QTest::newRow("trailing blanks and empty lines removed") << "a  \n\n \t\n\n"
                                                                 << "Text"
                                                                 << "a\n\n## H\nText\n";
        QTest::newRow("no final line end") << "a"
                                           << "Text"
                                           << "a\n\n## H\nText\n";
        // The two line ends before the heading are written even when nothing stands before them,
        // so an empty file begins with two empty lines.
        QTest::newRow("empty file") << ""
                                    << "Text"
                                    << "\n\n## H\nText\n";
        // Trimming also takes the indentation of the first body line, while the line end between
        // the two body lines stays.
        QTest::newRow("body trimmed") << "a\n"
                                      << "\n\n  Zeile 1\nZeile 2\n\n\n"
                                      << "a\n\n## H\nZeile 1\nZeile 2\n";
        // The ideographic space U+3000 and the paragraph separator U+2029 count as trailing space
        // too, so stripping ASCII blanks would not be enough.
        QTest::newRow("unicode space at the end") << QStringLiteral("a\u3000\u2029") << "T"
                                                  << "a\n\n## H\nT\n";
    }
    void section_text()
    {
        QFETCH(QString, old);
        QFETCH(QString, body);
        QFETCH(QString, expected);
        QCOMPARE(text_with_section(old, "H", body), expected);
    }

    // The first call rewrites the whole file with \n line ends, so the \r\n of the old lines is
    // gone as well, not just that of the new section. It returns true because it wrote.
    void append_writes_only_without_heading()
    {
        TempRoot root;
        const QString path = root.write("AGENTS.md", "# Regeln\r\n\r\n- eins\r\n\r\n");
        QVERIFY(append_section_if_missing(path, HEADING, "Koerper\n"));
        QCOMPARE(root.read("AGENTS.md"), ("# Regeln\n\n- eins\n\n## " + HEADING + "\nKoerper\n").toUtf8());
        // Comparing content alone would miss a rewrite with equal bytes. With the time set back
        // first, an unchanged time shows that the second call left the file alone; the upper case
        // heading counts as present.
        set_mtime(path, OLD_TIME);
        QVERIFY(!append_section_if_missing(path, HEADING.toUpper(), "anders"));
        QCOMPARE(QFileInfo(path).lastModified(), OLD_TIME);
    }

    // A central issue gets its note in the "notizen" folder under the root. The file name is the
    // clock's time plus the slug of the title.
    void review_note_for_a_central_issue_without_targets()
    {
        TempRoot root;
        const CorrectionStore store(root.path());
        const QString path = create_review_note(store, "ID-1", note_issue());
        QCOMPARE(path, root.file("versionierung/leitkerne-korrekturen/notizen/"
                                 "20260605-143012-leitkern-projektregel-im-root.md"));
        // With no target paths the target list holds one fixed line, whatever folder the root
        // really is. The comparison covers the full text, so the order of the sections and the
        // blank lines between them are fixed too.
        const QByteArray expected = "# Leitkerne-Korrektur Pruefnotiz\n"
                                    "\n"
                                    "Korrektur-ID: ID-1\n"
                                    "\n"
                                    "## Widerspruch\n"
                                    "Leitkern: Projektregel im Root\n"
                                    "\n"
                                    "## Ziel\n"
                                    "- E:\\codex Root\n"
                                    "\n"
                                    "## Empfehlung\n"
                                    "Orvik-Regel ins Orvik-Projekt verschieben.\n"
                                    "\n"
                                    "## Fundstellen\n"
                                    "- Zeile 3: Orvik Drift Scan starten.\n"
                                    "\n"
                                    "## Notiz\n"
                                    "Die Regel liegt im Root.\n";
        // create_review_note returns a full path, but root.read() is used with names relative to
        // the root.
        QCOMPARE(root.read(QDir(root.path()).relativeFilePath(path)), expected);
    }

    // For a project issue the note goes below the folder of its target file, without a "notizen"
    // level. Evidence and note body are cleared to bring out the fallback sentences.
    void review_note_for_a_project_issue()
    {
        TempRoot root;
        const QString target = root.write("Webapp/AGENTS.md", "x");
        ContradictionIssue issue = note_issue();
        issue.kind = ISSUE_KIND_PROJECT;
        issue.title = "Webapp: %APPDATA% vs. %LOCALAPPDATA%";
        issue.target_paths = {path_to_json(target)};
        issue.evidence.clear();
        issue.note_body.clear();
        const QString path = create_review_note(CorrectionStore(root.path()), "ID-2", issue);
        QCOMPARE(QFileInfo(path).path(), root.file("Webapp/versionierung/leitkerne-korrekturen"));
        const QString text = QString::fromUtf8(root.read(QDir(root.path()).relativeFilePath(path)));
        QVERIFY(text.contains("## Ziel\n- " + path_to_json(target) + "\n\n"));
        QVERIFY(text.contains("## Fundstellen\n- Keine konkrete Zeile erkannt.\n\n"));
        QVERIFY(text.endsWith("## Notiz\nBitte fachlich pruefen und danach gezielt in den betroffenen "
                              "Anweisungen umsetzen.\n"));
    }

    // Goes through one full correction with its dialogs, section, backup and history entry, then a
    // second one for the same issue.
    void apply_appends_backs_up_and_records()
    {
        TempRoot root;
        const QByteArray original = "# Agents\n\nRegeln.\n";
        const QString agents = root.write("AGENTS.md", original);
        // The backup is later expected to carry this time, which tells a copy with the original's
        // time from one stamped when it was made.
        set_mtime(agents, OLD_TIME);
        const CorrectionStore store(root.path());
        // Has to come before the apply, because the number of days shows up in the info text.
        store.save_retention_days(12);
        const ContradictionIssue issue = append_issue(root);
        ScriptedPrompter prompter;

        // No answer is queued in the prompter, and the question still counts as accepted. Tests
        // that need a refusal have to enqueue false.
        const ActionOutcome first = apply_selected_issue(store, &issue, false, prompter);
        QCOMPARE(first.kind, ActionOutcome::Kind::Done);
        const QString id = "20260605-143012-leitkern-codex-artefakte-auf-e-v";
        QCOMPARE(first.correction_id, id);
        QVERIFY(first.refresh);
        QCOMPARE(first.status_text, "Korrektur gespeichert: " + id);
        QCOMPARE(first.info_title, QStringLiteral("Korrektur gespeichert"));
        QCOMPARE(first.info_text,
                 QStringLiteral("Die Korrektur wurde gespeichert und ist 12 Tage rueckgaengig machbar."));
        QCOMPARE(prompter.kinds(), QStringList{"question"});
        QCOMPARE(prompter.log[0].title, QStringLiteral("Empfehlung ausfuehren?"));
        QCOMPARE(prompter.log[0].text,
                 QStringLiteral("Soll diese Empfehlung wirklich ausgefuehrt werden?\n\nExplizit trennen.\n\n"
                                "Vor jeder Datei-Aenderung wird eine Rueckgaengig-Sicherung gespeichert."));

        // The original ends in a single \n. Stripping it and adding two gives the same bytes as
        // appending "\n## ..." to the original.
        QCOMPARE(root.read("AGENTS.md"),
                 original + "\n## " + HEADING.toUtf8() + "\nCodex-Artefakte gehoeren nach E:\\codex.\n");
        const QString backup = root.file("versionierung/leitkerne-korrekturen/backups/" + id + "/AGENTS.md");
        QCOMPARE(root.read("versionierung/leitkerne-korrekturen/backups/" + id + "/AGENTS.md"), original);
        QCOMPARE(QFileInfo(backup).lastModified(), OLD_TIME);

        // Compared byte for byte, so key order, two-space indentation and the missing line end at
        // the end of the file are all part of the expected format. CHANGED holds the place of the
        // one value that differs between the two runs.
        const QByteArray expected_entry =
            "  {\n"
            "    \"id\": \"" +
            id.toUtf8() +
            "\",\n"
            "    \"created_at\": \"2026-06-05T14:30:12\",\n"
            "    \"status\": \"applied\",\n"
            "    \"title\": \"Leitkern: Codex-Artefakte auf E: vs. App-Runtime in %LOCALAPPDATA%\",\n"
            "    \"recommendation\": \"Explizit trennen.\",\n"
            "    \"issue_id\": \"" +
            issue.id.toUtf8() +
            "\",\n"
            "    \"backup_dir\": \"" +
            root.file("versionierung/leitkerne-korrekturen/backups/" + id).toUtf8() +
            "\",\n"
            "    \"operations\": [\n"
            "      {\n"
            "        \"type\": \"append_section\",\n"
            "        \"target\": \"" +
            agents.toUtf8() +
            "\",\n"
            "        \"backup\": \"" +
            backup.toUtf8() +
            "\",\n"
            "        \"changed\": CHANGED\n"
            "      }\n"
            "    ],\n"
            "    \"created_files\": []\n"
            "  }";
        QByteArray entry_true = expected_entry;
        // The replacement respects case, so the key "changed" stays as it is and just the
        // placeholder becomes true.
        entry_true.replace("CHANGED", "true");
        QCOMPARE(root.read(HISTORY), "[\n" + entry_true + "\n]");

        // The issue is still listed: a second run backs up again and changes nothing. Within
        // the same second it gets its own id, so its backup does not replace the first.
        const QByteArray after_first = root.read("AGENTS.md");
        // The first apply has rewritten the file, so its time must be set back again before an
        // unchanged time can prove anything.
        set_mtime(agents, OLD_TIME);
        QCOMPARE(apply_selected_issue(store, &issue, false, prompter).kind, ActionOutcome::Kind::Done);
        QCOMPARE(root.read("AGENTS.md"), after_first);
        QCOMPARE(QFileInfo(agents).lastModified(), OLD_TIME);
        // This backup holds the file as it was when the second run began, section included, while
        // the first backup keeps the text from before any correction.
        QCOMPARE(root.read("versionierung/leitkerne-korrekturen/backups/" + id + "-2/AGENTS.md"),
                 after_first);
        QCOMPARE(root.read("versionierung/leitkerne-korrekturen/backups/" + id + "/AGENTS.md"),
                 QByteArray(original));
        QByteArray entry_false = expected_entry;
        entry_false.replace("CHANGED", "false");
        // Changes each place that contains the id: the id itself, backup_dir and the backup path.
        // The issue_id stays, since it has no timestamp part and so does not contain the
        // correction id.
        entry_false.replace(id.toUtf8(), (id + "-2").toUtf8());
        QCOMPARE(root.read(HISTORY), "[\n" + entry_true + ",\n" + entry_false + "\n]");
    }

    // The answers are used in the order of the questions: unsaved changes first, then the
    // recommendation. In the last row the first answer is yes and the second no, so both questions
    // are logged.
    void apply_stops_without_selection_or_consent_data()
    {
        QTest::addColumn<bool>("selected");
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("nothing selected") << false << false << QList<bool>{} << QStringList{"info"};
        QTest::newRow("unsaved changes kept")
            << true << true << QList<bool>{false} << QStringList{"question"};
        QTest::newRow("recommendation declined")
            << true << false << QList<bool>{false} << QStringList{"question"};
        QTest::newRow("declined after dropping changes")
            << true << true << QList<bool>{true, false} << QStringList{"question", "question"};
    }
    void apply_stops_without_selection_or_consent()
    {
        QFETCH(bool, selected);
        QFETCH(bool, dirty);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, kinds);
        TempRoot root;
        root.write("AGENTS.md", "a\n");
        const ContradictionIssue issue = append_issue(root);
        ScriptedPrompter prompter;
        for (bool a : answers)
            prompter.answers.enqueue(a);
        // A null issue stands for an empty selection and must lead to a message.
        const ActionOutcome outcome =
            apply_selected_issue(CorrectionStore(root.path()), selected ? &issue : nullptr, dirty, prompter);
        QVERIFY(!outcome.done());
        QCOMPARE(prompter.kinds(), kinds);
        if (!selected)
            QCOMPARE(prompter.log[0].text, QStringLiteral("Bitte zuerst einen Widerspruch auswaehlen."));
        // With unsaved changes the question about them has to be the first one, before the
        // recommendation is even shown.
        if (dirty)
            QCOMPARE(
                prompter.log[0].text,
                QStringLiteral("Ungespeicherte Editor-Aenderungen verwerfen und Empfehlung ausfuehren?"));
        QCOMPARE(root.read("AGENTS.md"), QByteArray("a\n"));
        // Not even the folder for history and backups may appear before the user has agreed.
        QVERIFY(!root.exists("versionierung"));
    }

    // The question comes first and is accepted; only then does the info box say that this issue
    // needs a manual check. The result is therefore Refused and not Cancelled.
    void apply_of_a_manual_review_writes_no_entry()
    {
        TempRoot root;
        ContradictionIssue issue = note_issue();
        issue.action = "review";
        ScriptedPrompter prompter;
        const ActionOutcome outcome =
            apply_selected_issue(CorrectionStore(root.path()), &issue, false, prompter);
        QCOMPARE(outcome.kind, ActionOutcome::Kind::Refused);
        QCOMPARE(prompter.kinds(), (QStringList{"question", "info"}));
        QCOMPARE(prompter.log[1].text,
                 QStringLiteral("Diese Empfehlung ist als manuelle Pruefung markiert."));
        QVERIFY(!root.exists(HISTORY));
    }

    // A note is recorded under created_files and has no operation, so undoing it means deleting
    // the file. The entry itself stays in the history with the status "undone".
    void apply_and_undo_of_a_review_note()
    {
        TempRoot root;
        const CorrectionStore store(root.path());
        const ContradictionIssue issue = note_issue();
        ScriptedPrompter prompter;
        const ActionOutcome outcome = apply_selected_issue(store, &issue, false, prompter);
        QCOMPARE(outcome.kind, ActionOutcome::Kind::Done);
        const QList<CorrectionEntry> history = store.load_history();
        QCOMPARE(history.size(), 1);
        QVERIFY(history[0].operations.isEmpty());
        const QString note = root.file(
            "versionierung/leitkerne-korrekturen/notizen/20260605-143012-leitkern-projektregel-im-root.md");
        QCOMPARE(history[0].created_files, QStringList{note});
        QVERIFY(QFileInfo::exists(note));
        // No backup is taken for a note, though the entry names its folder.
        QVERIFY(!root.exists("versionierung/leitkerne-korrekturen/backups"));

        QCOMPARE(undo_last_correction(store, prompter).kind, ActionOutcome::Kind::Done);
        QVERIFY(!QFileInfo::exists(note));
        QCOMPARE(store.load_history()[0].status, QStringLiteral("undone"));
    }

    // The \r\n line ends and trailing blanks in the original are lost when the section is
    // appended, so undo can bring them back only from the bytes of the backup, not by cutting the
    // section off.
    void undo_restores_bytes_and_time_and_marks_the_entry()
    {
        TempRoot root;
        const QByteArray original = "# Agents\r\nRegeln ohne Abschnitt.  \r\n\r\n";
        const QString agents = root.write("AGENTS.md", original);
        set_mtime(agents, OLD_TIME);
        const CorrectionStore store(root.path());
        const ContradictionIssue issue = append_issue(root);
        ScriptedPrompter prompter;
        QCOMPARE(apply_selected_issue(store, &issue, false, prompter).kind, ActionOutcome::Kind::Done);
        QVERIFY(root.read("AGENTS.md") != original);
        const QByteArray before_undo = root.read(HISTORY);

        // 14:30:12 plus 90 seconds is 14:31:42, the undone_at expected below. The later time also
        // shows that undo reads the clock anew instead of reusing created_at.
        set_clock_for_tests([] { return NOW.addSecs(90); });
        // Emptied so that log[0] is the question of the undo and not that of the apply before it.
        prompter.log.clear();
        const ActionOutcome undo = undo_last_correction(store, prompter);
        QCOMPARE(undo.kind, ActionOutcome::Kind::Done);
        QCOMPARE(undo.status_text,
                 QStringLiteral("Korrektur rueckgaengig: 20260605-143012-leitkern-codex-artefakte-auf-e-v"));
        QVERIFY(undo.refresh);
        QVERIFY(undo.info_title.isEmpty());
        QCOMPARE(prompter.log[0].title, QStringLiteral("Korrektur rueckgaengig?"));
        QCOMPARE(prompter.log[0].text,
                 "Letzte Korrektur wirklich rueckgaengig machen?\n\n" + issue.title +
                     "\n\nDateien werden aus der Sicherung dieser Korrektur wiederhergestellt.");
        QCOMPARE(root.read("AGENTS.md"), original);
        QCOMPARE(QFileInfo(agents).lastModified(), OLD_TIME);

        // The expected file is the old one with two edits, so a change to any other key, its order
        // or its formatting makes the comparison fail. undone_at must be the last key.
        QByteArray expected = before_undo;
        expected.replace("\"status\": \"applied\"", "\"status\": \"undone\"");
        expected.replace("\"created_files\": []\n  }",
                         "\"created_files\": [],\n    \"undone_at\": \"2026-06-05T14:31:42\"\n  }");
        QCOMPARE(root.read(HISTORY), expected);

        // The only entry is now undone, so no candidate is left, and the user gets a message
        // instead of a question.
        prompter.log.clear();
        QCOMPARE(undo_last_correction(store, prompter).kind, ActionOutcome::Kind::Refused);
        QCOMPARE(prompter.kinds(), QStringList{"info"});
        QCOMPARE(prompter.log[0].title, QStringLiteral("Rueckgaengig"));
        QCOMPARE(prompter.log[0].text,
                 QStringLiteral("Keine gespeicherte Korrektur zum Rueckgaengigmachen gefunden."));
    }

    void undo_puts_undone_at_last_over_a_stale_key()
    {
        TempRoot root;
        // A hand-edited entry still "applied" but carrying an old undone_at in the middle,
        // with exactly the time the undo will write.
        root.write(HISTORY,
                   "[\n  {\n    \"id\": \"x\",\n    \"created_at\": \"2026-06-05T14:00:00\",\n"
                   "    \"status\": \"applied\",\n    \"undone_at\": \"2026-06-05T14:30:12\",\n"
                   "    \"title\": \"t\",\n    \"operations\": [],\n    \"created_files\": []\n  }\n]");
        // Since the stale time equals the pinned clock, the value cannot tell old from new; only
        // the position of the key can. Setting the key in place would leave it before "title" and
        // fail. The entry also shows that an undo with no operations and no created files still
        // succeeds.
        const CorrectionStore store(root.path());
        ScriptedPrompter prompter;
        QCOMPARE(undo_last_correction(store, prompter).kind, ActionOutcome::Kind::Done);
        QCOMPARE(
            root.read(HISTORY),
            QByteArray("[\n  {\n    \"id\": \"x\",\n    \"created_at\": \"2026-06-05T14:00:00\",\n"
                       "    \"status\": \"undone\",\n    \"title\": \"t\",\n    \"operations\": [],\n"
                       "    \"created_files\": [],\n    \"undone_at\": \"2026-06-05T14:30:12\"\n  }\n]"));
    }

    // The working folder belongs to the whole process, so the test remembers it and sets it back
    // near the end. The two stores name the same root in different ways.
    void relative_root_records_full_paths_that_undo_finds_from_elsewhere()
    {
        TempRoot root;
        const QByteArray original = "agents\n";
        root.write("AGENTS.md", original);
        const QFileInfo info(root.path());
        const QString before = QDir::currentPath();
        // In the parent folder the bare name of the root is a valid relative path to it.
        QVERIFY(QDir::setCurrent(info.path()));
        {
            // The root given relative to the working folder, as "--root" may give it.
            const CorrectionStore store(info.fileName());
            ContradictionIssue issue = append_issue(root);
            // Replaces the full path from append_issue with a relative one, so the full path found
            // in the entry must have been made during the apply.
            issue.target_paths = {path_to_json(info.fileName() + "/AGENTS.md")};
            ScriptedPrompter prompter;
            QCOMPARE(apply_selected_issue(store, &issue, false, prompter).kind, ActionOutcome::Kind::Done);
            const CorrectionEntry entry = store.load_history().at(0);
            QCOMPARE(entry.operations.at(0).target, path_to_json(root.file("AGENTS.md")));
            QVERIFY(QDir::isAbsolutePath(json_to_path(entry.operations.at(0).backup)));
            QVERIFY(QDir::isAbsolutePath(json_to_path(entry.backup_dir)));
        }
        QVERIFY(root.read("AGENTS.md") != original);
        // A later run in another working folder names the same root differently.
        QVERIFY(QDir::setCurrent(root.path()));
        {
            // The recorded target is a full path while this root is just ".". Undo has to
            // recognise that the one lies within the other.
            const CorrectionStore store(QStringLiteral("."));
            ScriptedPrompter prompter;
            QCOMPARE(undo_last_correction(store, prompter).kind, ActionOutcome::Kind::Done);
        }
        // Set back before the root is removed: on some platforms a folder cannot be deleted while
        // it is the working folder.
        QDir::setCurrent(before);
        QCOMPARE(root.read("AGENTS.md"), original);
    }

    // Makes three entries at 14:30:12, :13 and :14. The first and third add a section, and the
    // second finds its heading present and changes nothing.
    void undo_walks_back_newest_first_and_skips_unchanged()
    {
        TempRoot root;
        const QByteArray original = "eins\n";
        root.write("AGENTS.md", original);
        const CorrectionStore store(root.path());
        ContradictionIssue issue = append_issue(root);
        ScriptedPrompter prompter;
        apply_selected_issue(store, &issue, false, prompter);
        const QByteArray with_one = root.read("AGENTS.md");
        // The later second gives this correction its own timestamp, so its id needs no "-2"
        // ending.
        set_clock_for_tests([] { return NOW.addSecs(1); });
        apply_selected_issue(store, &issue, false, prompter);  // heading present: changed false
        issue.section_heading = "Zweiter Abschnitt";
        set_clock_for_tests([] { return NOW.addSecs(2); });
        apply_selected_issue(store, &issue, false, prompter);
        QVERIFY(root.read("AGENTS.md") != with_one);

        // Serves just the next undo, which is declined. The undos after it find no queued answer
        // and go ahead.
        prompter.answers.enqueue(false);
        QCOMPARE(undo_last_correction(store, prompter).kind, ActionOutcome::Kind::Cancelled);
        // New entries are added at the end of the history, so index 2 is the newest one. It must
        // still be "applied", or the next undo would pass it over.
        QCOMPARE(store.load_history()[2].status, QStringLiteral("applied"));

        QCOMPARE(undo_last_correction(store, prompter).correction_id,
                 QStringLiteral("20260605-143014-leitkern-codex-artefakte-auf-e-v"));
        QCOMPARE(root.read("AGENTS.md"), with_one);
        // The entry whose operation changed nothing restores nothing.
        root.write("AGENTS.md", "inzwischen bearbeitet\n");
        QCOMPARE(undo_last_correction(store, prompter).correction_id,
                 QStringLiteral("20260605-143013-leitkern-codex-artefakte-auf-e-v"));
        QCOMPARE(root.read("AGENTS.md"), QByteArray("inzwischen bearbeitet\n"));
        // This entry did change the file, so its backup replaces even the text written in between.
        QCOMPARE(undo_last_correction(store, prompter).correction_id,
                 QStringLiteral("20260605-143012-leitkern-codex-artefakte-auf-e-v"));
        QCOMPARE(root.read("AGENTS.md"), original);
    }

    void apply_fails_on_a_read_only_target()
    {
        TempRoot root;
        const QByteArray original = "a\n";
        root.write("AGENTS.md", original);
        // Declared after root and so destroyed first, which lifts the lock before the folder is
        // removed.
        Unwritable lock(root.file("AGENTS.md"));
        if (!lock.ok())
            QSKIP("cannot make a file unwritable here");
        const CorrectionStore store(root.path());
        const ContradictionIssue issue = append_issue(root);
        ScriptedPrompter prompter;
        const ActionOutcome outcome = apply_selected_issue(store, &issue, false, prompter);
        QCOMPARE(outcome.kind, ActionOutcome::Kind::Failed);
        QVERIFY(!outcome.refresh);
        // The question is asked before the failure shows, so the error box comes second. Its text
        // is checked only for not being empty.
        QCOMPARE(prompter.kinds(), (QStringList{"question", "error"}));
        QCOMPARE(prompter.log[1].title, QStringLiteral("Korrektur fehlgeschlagen"));
        QVERIFY(!prompter.log[1].text.isEmpty());
        QCOMPARE(root.read("AGENTS.md"), original);
        // The failed correction is taken back whole: no backup is left without an entry.
        QVERIFY(!root.exists("versionierung/leitkerne-korrekturen/backups/"
                             "20260605-143012-leitkern-codex-artefakte-auf-e-v"));
        QVERIFY(!root.exists(HISTORY));
    }

    // The target named by the issue is deliberately not written. The apply must neither create it
    // nor leave a history entry.
    void apply_fails_on_a_missing_target_before_touching_anything()
    {
        TempRoot root;
        const CorrectionStore store(root.path());
        const ContradictionIssue issue = append_issue(root);
        ScriptedPrompter prompter;
        QCOMPARE(apply_selected_issue(store, &issue, false, prompter).kind, ActionOutcome::Kind::Failed);
        QVERIFY(!root.exists("AGENTS.md"));
        QVERIFY(!root.exists(HISTORY));
    }

    void apply_with_an_unwritable_history_keeps_the_section()
    {
        TempRoot root;
        root.write("AGENTS.md", "a\n");
        // The history has to exist before the lock, as it is the file being made unwritable.
        // AGENTS.md stays writable, so the failure comes from recording and not from the target.
        root.write(HISTORY, "[]");
        Unwritable lock(root.file(HISTORY));
        if (!lock.ok())
            QSKIP("cannot make a file unwritable here");
        const CorrectionStore store(root.path());
        const ContradictionIssue issue = append_issue(root);
        ScriptedPrompter prompter;
        QCOMPARE(apply_selected_issue(store, &issue, false, prompter).kind, ActionOutcome::Kind::Failed);
        QCOMPARE(prompter.log.last().title, QStringLiteral("Korrektur fehlgeschlagen"));
        // Without its history entry the section could never be undone, so it is taken back.
        QCOMPARE(root.read("AGENTS.md"), QByteArray("a\n"));
        QCOMPARE(root.read(HISTORY), QByteArray("[]"));
    }

    // Two targets are corrected by one entry, and just the second is locked for the undo.
    // Restoring them one after the other would already have reset the first when the second fails.
    void failed_undo_leaves_the_entry_applied()
    {
        TempRoot root;
        root.write("AGENTS.md", "a\n");
        root.write("Webapp/AGENTS.md", "b\n");
        const CorrectionStore store(root.path());
        ContradictionIssue issue = append_issue(root);
        issue.target_paths << path_to_json(root.file("Webapp/AGENTS.md"));
        ScriptedPrompter prompter;
        QCOMPARE(apply_selected_issue(store, &issue, false, prompter).kind, ActionOutcome::Kind::Done);
        {
            // The inner block ends the lock's lifetime, so the undo after it can write the file.
            Unwritable lock(root.file("Webapp/AGENTS.md"));
            if (!lock.ok())
                QSKIP("cannot make a file unwritable here");
            prompter.log.clear();
            QCOMPARE(undo_last_correction(store, prompter).kind, ActionOutcome::Kind::Failed);
            QCOMPARE(prompter.log.last().title, QStringLiteral("Rueckgaengig fehlgeschlagen"));
            // Every restored content is prepared before the first file is replaced, so the
            // failure leaves both files as they were.
            QVERIFY(root.read("AGENTS.md").contains(HEADING.toUtf8()));
            QCOMPARE(store.load_history()[0].status, QStringLiteral("applied"));
        }
        // The same entry can be tried again because it was still "applied".
        QCOMPARE(undo_last_correction(store, prompter).kind, ActionOutcome::Kind::Done);
        QCOMPARE(root.read("Webapp/AGENTS.md"), QByteArray("b\n"));
    }

    // Feeds undo a history whose paths lead out of the root in several ways, both as files to
    // restore and as files to delete. The folder "outside" stands for foreign data that must stay
    // as it is.
    void crafted_history_touches_nothing_outside_the_root()
    {
        TempRoot root;
        QTemporaryDir outside;
        // Creates a file in the outside folder and returns its full path. The bytes are on disk by
        // then, since f is closed when it goes out of scope.
        auto outside_file = [&](const QString& name, const QByteArray& bytes) {
            const QString p = QDir(outside.path()).filePath(name);
            QFile f(p);
            f.open(QIODevice::WriteOnly);
            f.write(bytes);
            return p;
        };
        const QString secret = outside_file("geheim.md", "geheim");
        const QString victim = outside_file("opfer.md", "opfer");
        const QString source = outside_file("quelle.md", "fremde quelle");
        root.write("AGENTS.md", "agents\n");
        // A valid backup within the root, so that an operation using it can be turned down only
        // for its target.
        const QString inside_backup =
            root.write("versionierung/leitkerne-korrekturen/backups/x/AGENTS.md", "sicherung\n");
        // The first argument is what the link points to, the second the link. After this,
        // "Webapp/opfer.md" under the root is the same file as victim.
        QVERIFY(QFile::link(outside.path(), root.file("Webapp")));
        QVERIFY(QFile::link(victim, root.file("verlinkt.md")));
        QVERIFY(QFile::link(secret, root.file("notiz-link.md")));
        // "root/../name" points at a sibling of the root: make one to be sure it survives.
        const QString sibling =
            QFileInfo(root.path()).path() + "/" + QFileInfo(root.path()).fileName() + "-nachbar.md";
        QFile s(sibling);
        QVERIFY(s.open(QIODevice::WriteOnly));
        s.write("nachbar");
        s.close();

        // The paths are put into the JSON unescaped, so they must contain no quotes or
        // backslashes. Passing both to one arg() call fills %1 and %2 in a single pass, and a
        // percent sign in the first path is not taken for a placeholder.
        auto op = [](const QString& target, const QString& backup) {
            return QStringLiteral("{\"type\": \"append_section\", \"target\": \"%1\", \"backup\": \"%2\", "
                                  "\"changed\": true}")
                .arg(target, backup);
        };
        const QString r = root.path();
        // The first four have a foreign target with a valid backup, the last two a valid target
        // with a foreign backup. Either side alone must be enough to turn the operation down.
        const QStringList ops = {
            op(victim, inside_backup),                                      // absolute target outside
            op(r + "/../" + QFileInfo(sibling).fileName(), inside_backup),  // ".." out of the root
            op(r + "/Webapp/opfer.md", inside_backup),                      // through a linked folder
            op(r + "/verlinkt.md", inside_backup),                          // a linked file
            op(r + "/AGENTS.md", source),                                   // backup read from outside
            op(r + "/AGENTS.md", r + "/Webapp/quelle.md"),                  // backup read through a link
        };
        // Undo deletes the files listed here, so the list has a foreign file, a ".." path, a path
        // through a linked folder, a link itself and, last, the root folder.
        const QStringList created = {secret, r + "/../" + QFileInfo(sibling).fileName(),
                                     r + "/Webapp/geheim.md", r + "/notiz-link.md", r};
        QString files;
        for (const QString& c : created)
            files += (files.isEmpty() ? "\"" : ", \"") + c + "\"";
        const QString entry =
            QStringLiteral("[{\"id\": \"boese\", \"created_at\": \"2026-06-05T14:00:00\", \"status\": "
                           "\"applied\", \"title\": \"t\", \"operations\": [%1], \"created_files\": [%2]}]")
                .arg(ops.join(", "), files);
        root.write(HISTORY, entry.toUtf8());

        const CorrectionStore store(root.path());
        ScriptedPrompter prompter;
        // Nothing of it can be restored safely: the undo names the files, changes nothing and
        // leaves the entry "applied".
        const ActionOutcome outcome = undo_last_correction(store, prompter);
        QCOMPARE(outcome.kind, ActionOutcome::Kind::Refused);
        // Two of the targets stand for the rest: one outside by its plain path, the other inside
        // by name but reached through a link.
        QVERIFY(outcome.error_text.contains(victim));
        QVERIFY(outcome.error_text.contains(r + "/Webapp/opfer.md"));
        QCOMPARE(store.load_history()[0].status, QStringLiteral("applied"));

        // Needed for files outside the root. If a file were gone, open() would fail and readAll()
        // give an empty array, so the comparisons below also notice a deletion.
        auto read = [](const QString& p) {
            QFile f(p);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        };
        QCOMPARE(read(secret), QByteArray("geheim"));
        QCOMPARE(read(victim), QByteArray("opfer"));
        QCOMPARE(read(source), QByteArray("fremde quelle"));
        QCOMPARE(read(sibling), QByteArray("nachbar"));
        QCOMPARE(root.read("AGENTS.md"), QByteArray("agents\n"));
        // The root was itself in created_files, so its survival is checked separately.
        QVERIFY(QFileInfo(root.path()).isDir());
        // A replaced file could leave the link's target unchanged and still turn the link into a
        // plain file, so the links are checked as well as the contents.
        QVERIFY(QFileInfo(root.file("verlinkt.md")).isSymLink());
        QVERIFY(QFileInfo(root.file("notiz-link.md")).isSymLink());
        // The sibling lies beside the root, so it is not removed along with it.
        QFile::remove(sibling);
    }
};

// Supplies a main() without an application object, so these tests run with no event loop of their
// own. The include after it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_APPLESS_MAIN(TestCorrections)
#include "tst_corrections.moc"
