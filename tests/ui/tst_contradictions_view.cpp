/*
 * Drives the contradictions tab in an opened window over temporary files worded so that six issues
 * are found. A Session writes the files, opens the window and selects the tab; the tests then
 * click in the table, the details or the buttons and compare the view with what the core functions
 * give for the same records. Running a recommendation asks through the scripted prompter, changes
 * a file and adds a history entry, which undo later marks as undone. Files and history have to be
 * on disk before the window opens, or be followed by a refresh.
 */
#include "support/gui_session.h"
#include "support/scripted_prompter.h"
#include "support/temp_root.h"

#include "app/clock.h"
#include "app/settings.h"
#include "catalogue/text.h"
#include "corrections/correction_store.h"
#include "corrections/rules.h"
#include "ui/cell_table.h"
#include "ui/contradictions_view.h"
#include "ui/editor_tab.h"
#include "ui/instruction_gui.h"
#include "ui/main_frame.h"
#include "ui/questions_tab.h"

#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTreeWidget>

#include <memory>

using namespace leitkern;

namespace {

// The time at which each test here runs. Correction ids are made from the time and the title, so
// an expected id can be computed only with a fixed clock.
const QDateTime PINNED(QDate(2026, 6, 5), QTime(14, 30, 12));

// Central files on which rules 1 to 4 fire, and one project file with two project issues.
const QString AGENTS = QStringLiteral("# Leitkern\n\nKeine Daten unter %LOCALAPPDATA% ablegen.\n"
                                      "Export als CSV und JSON.\nRegeln fuer alle Projekte.\n"
                                      "Rueckfragen nur bei Risiko.\n");

// The accessors ask the window anew on each call instead of keeping pointers, so they can also be
// used after a language switch.
struct Session : GuiSession {

    // Files in the root are central, the one under web/ belongs to a project. Its %APPDATA% line
    // and its PowerShell line cause one issue each, and later tests remove or add these lines to
    // change the number of rows by a known amount.
    Session()
    {
        root.write_text(QStringLiteral("AGENTS.md"), AGENTS);
        root.write_text(
            QStringLiteral("APP-BAUEN.md"),
            QStringLiteral("Runtime unter %LOCALAPPDATA%\\App.\nKeine PowerShell im Installer.\n"));
        root.write_text(QStringLiteral("WEBSEITE-BAUEN.md"),
                        QStringLiteral("Webseiten nutzen echte deutsche Umlaute.\n"));
        root.write_text(QStringLiteral("FUERALLE.MD"), QStringLiteral("HTML-Tabellen sind sortierbar.\n"));
        root.write_text(QStringLiteral("orvik_drift_setup_anweisung.txt"),
                        QStringLiteral("Vor dem Build den Orvik Drift Scan starten.\n"));
        root.write_text(QStringLiteral("web/AGENTS.md"),
                        QStringLiteral("# Web\nDaten in %APPDATA%\\Web.\nPowerShell fuer das Setup.\n"));
    }

    // Opens the window on the files written so far and brings the tab to the front, so that the
    // table gets a real size for clicks and column widths.
    void start(const QString& lang = QStringLiteral("de"))
    {
        open_window(lang);
        gui->select_tab(tab_key::CONTRADICTIONS);
    }

    ContradictionsView* view() const { return gui->contradictions_view(); }
    CellTable* table() const { return view()->table(); }

    // Joins the three cells of a row into one text such as "Leitkerne|title|recommendation", so a
    // whole table compares as a list of strings.
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < table()->row_count(); ++i)
            out << table()->row(i).cells.join(QLatin1Char('|'));
        return out;
    }

    // Finds the selected row by its background colour. The result is -1 when no row has it and -2
    // when several do, so a comparison with an expected index also proves that no second row is
    // highlighted.
    int highlighted_row() const
    {
        int found = -1;
        for (int i = 0; i < table()->row_count(); ++i) {
            if (table()->row(i).background == QColor(QStringLiteral("#d9edf7"))) {
                if (found >= 0)
                    return -2;
                found = i;
            }
        }
        return found;
    }

    // Searches by the visible caption and returns null if no button has it. The caption must
    // therefore be in the language the session was started with; the tests that click use German.
    QPushButton* button(const QString& text) const
    {
        for (QPushButton* b : view()->findChildren<QPushButton*>()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }

    // Lists the history from top to bottom as "time|status|title".
    QStringList history_rows() const
    {
        QStringList out;
        QTreeWidget* list = view()->history_list();
        for (int i = 0; i < list->topLevelItemCount(); ++i) {
            const QTreeWidgetItem* item = list->topLevelItem(i);
            out << item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2);
        }
        return out;
    }

    // Writes the correction store's file directly, which allows entries with missing or clashing
    // fields. Call it before start(), so that the first showing of the tab already includes them.
    void write_history(const QByteArray& json) const
    {
        root.write(QStringLiteral("versionierung/leitkerne-korrekturen/korrekturen.json"), json);
    }
};

// Heading and target paths are fixed, so that the tests of the target description vary nothing but
// the action.
ContradictionIssue issue_with(const QString& action)
{
    ContradictionIssue issue;
    issue.action = action;
    issue.section_heading = QStringLiteral("Abgrenzung");
    issue.target_paths = {QStringLiteral("E:\\codex\\AGENTS.md"), QStringLiteral("E:\\codex\\APP-BAUEN.md")};
    return issue;
}

}  // namespace

class TestContradictionsView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test, so no test depends on the real time or on a clock set by another one.
    void init()
    {
        set_clock_for_tests([] { return PINNED; });
    }

    void captions_data();
    void captions();
    void rows_in_issue_order_with_first_selected();
    void columns_share_the_width_one_three_five();
    void wrap_lengths_data();
    void wrap_lengths();
    void refresh_resets_wraps_until_the_next_resize();
    void selection_survives_refresh_and_language_switch();
    void vanished_selection_falls_back_to_the_first_row();
    void refresh_shows_the_issues_of_what_it_read();
    void details_text();
    void details_head_data();
    void details_head();
    void describe_target_data();
    void describe_target();
    void no_issues_leaves_the_history();
    void history_newest_appended_on_top();
    void double_click_runs_the_recommendation();
    void recommendation_link_runs_it_too();
    void declined_question_changes_nothing();
    void undo_takes_the_correction_back();
    void retention_field_data();
    void retention_field();
    void save_renders_the_contradictions_again();
    void questions_tab();
};

void TestContradictionsView::captions_data()
{
    QTest::addColumn<QString>("lang");
    // The last text of each row holds the three history headers joined with '|', the same form the
    // test builds from the tree's header item.
    QTest::addColumn<QStringList>("texts");
    QTest::newRow("German") << "de"
                            << QStringList{"Speicherzeit (Tage):",
                                           "Art",
                                           "Widerspruch",
                                           "Anklickbare Empfehlung",
                                           "Gespeicherte Korrekturen für Rückgängig",
                                           "Speicherzeit setzen",
                                           "Aktualisieren",
                                           "Empfehlung ausführen",
                                           "Letzte Korrektur rückgängig",
                                           "Zeit|Status|Korrektur"};
    QTest::newRow("English") << "en"
                             << QStringList{"Retention (days):",
                                            "Type",
                                            "Contradiction",
                                            "Clickable recommendation",
                                            "Stored corrections for undo",
                                            "Set retention",
                                            "Refresh",
                                            "Run recommendation",
                                            "Undo last correction",
                                            "Time|Status|Correction"};
}

void TestContradictionsView::captions()
{
    QFETCH(QString, lang);
    QFETCH(QStringList, texts);
    Session s;
    s.start(lang);
    // Collects the captions of labels, buttons and the history header in one list. The check then
    // asks whether each expected text is in it, so further captions or another order do no harm.
    QStringList shown;
    for (QLabel* label : s.view()->findChildren<QLabel*>())
        shown << label->text();
    for (QPushButton* button : s.view()->findChildren<QPushButton*>())
        shown << button->text();
    QTreeWidgetItem* header = s.view()->history_list()->headerItem();
    shown << header->text(0) + "|" + header->text(1) + "|" + header->text(2);
    for (const QString& text : texts)
        QVERIFY2(shown.contains(text), qPrintable(text));
    // Row texts and details stay German in the English UI.
    QVERIFY(s.rows().first().startsWith(QStringLiteral("Leitkerne|")));
    QVERIFY(s.view()->details()->toPlainText().contains(QStringLiteral("Fundstellen:")));
}

void TestContradictionsView::rows_in_issue_order_with_first_selected()
{
    Session s;
    s.start();
    // The expected rows come from the core search over the window's own records, so the test is
    // about order and presentation, not about which rules fire.
    const QList<ContradictionIssue> expected = build_contradiction_issues(s.gui->catalogue().records);
    // Four issues from the central files and two from the project file. If a rule or a sample text
    // changes, this count shows it before the longer comparison does.
    QCOMPARE(expected.size(), 6);
    QStringList rows;
    for (const ContradictionIssue& issue : expected)
        rows << (issue.kind == QLatin1String("central") ? QStringLiteral("Leitkerne")
                                                        : QStringLiteral("Projekt")) +
                    "|" + issue.title + "|" + issue.recommendation;
    QCOMPARE(s.rows(), rows);
    // No row was clicked: showing the tab selects the first issue by itself.
    QCOMPARE(s.view()->selected_issue_id(), expected.first().id);
    QCOMPARE(s.highlighted_row(), 0);
}

void TestContradictionsView::columns_share_the_width_one_three_five()
{
    Session s;
    s.start();
    s.gui->window()->resize(1180, 760);
    // A resize may take effect with a delay, so the test waits for a plausible width before it
    // measures.
    QTRY_VERIFY(s.table()->viewport()->width() > 500);
    const int width = s.table()->viewport()->width();
    QCOMPARE(s.table()->column_left(0), 0);
    // The shares 1, 3 and 5 add up to nine parts, so the columns start at 0, 1/9 and 4/9 of the
    // width. Multiplying before the integer division keeps the rounding small: a width of 1000
    // gives 0, 111 and 444.
    QCOMPARE(s.table()->column_left(1), width * 1 / 9);
    QCOMPARE(s.table()->column_left(2), width * 4 / 9);
    // The last column takes what the rounding leaves over, 556 pixels at a width of 1000, so no
    // gap stays at the right edge.
    QCOMPARE(s.table()->column_left(2) + s.table()->column_width(2), width);
}

void TestContradictionsView::wrap_lengths_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("wraps");
    // The numbers fit a split of width minus 36 by 1:3:5. For 800 that is 764, giving 84, 254 and
    // 424.
    QTest::newRow("canvas 800 wide") << 800 << QList<int>{84, 254, 424};
    // With 320 in place of 300 the split of 284 would give 31, 94 and 157. Each lies below its
    // floor, so the floors 70, 220 and 300 are the result.
    QTest::newRow("narrow canvas uses 320 and the floors") << 300 << QList<int>{70, 220, 300};
    // 1836 minus 36 is 1800, which divides evenly into 200, 600 and 1000.
    QTest::newRow("wide canvas") << 1836 << QList<int>{200, 600, 1000};
}

void TestContradictionsView::wrap_lengths()
{
    QFETCH(int, width);
    QFETCH(QList<int>, wraps);
    QCOMPARE(ContradictionsView::wrap_lengths_for(width), wraps);
}

// Follows the wrap lengths through three states: fitted to the viewport after opening, reset to a
// fixed 220 per column by a refresh, and fitted again as soon as the window changes its size.
void TestContradictionsView::refresh_resets_wraps_until_the_next_resize()
{
    Session s;
    s.start();
    QTRY_COMPARE(s.table()->wrap_lengths(),
                 ContradictionsView::wrap_lengths_for(s.table()->viewport()->width()));
    s.button(QStringLiteral("Aktualisieren"))->click();
    // Read at once and without waiting, because the reset belongs to the click itself. The outer
    // parentheses keep the macro from splitting the list at its commas.
    QCOMPARE(s.table()->wrap_lengths(), (QList<int>{220, 220, 220}));
    // Forty pixels more are enough to cause a resize event, which brings the fitted lengths back.
    s.gui->window()->resize(s.gui->window()->width() + 40, s.gui->window()->height());
    QTRY_COMPARE(s.table()->wrap_lengths(),
                 ContradictionsView::wrap_lengths_for(s.table()->viewport()->width()));
}

void TestContradictionsView::selection_survives_refresh_and_language_switch()
{
    Session s;
    s.start();
    // Before the layout has run the viewport has no height, and a click computed from cell_rect()
    // would miss the row.
    QTRY_VERIFY(s.table()->viewport()->height() > 0);
    // A click on the third row's middle cell selects it.
    QTest::mouseClick(s.table()->viewport(), Qt::LeftButton, {}, s.table()->cell_rect(2, 1).center());
    // The id is remembered rather than the row, because the view must find the same issue again
    // after its list has been built anew.
    const QString chosen = s.view()->issue_index().at(2).id;
    QCOMPARE(s.view()->selected_issue_id(), chosen);
    QCOMPARE(s.highlighted_row(), 2);
    QVERIFY(s.view()->details()->toPlainText().startsWith(s.view()->issue_index().at(2).title));

    s.button(QStringLiteral("Aktualisieren"))->click();
    QCOMPARE(s.highlighted_row(), 2);

    // Switching the language renders the window's texts again; the chosen issue has to outlast
    // that as well as the refresh before it.
    s.gui->set_language(QStringLiteral("en"));
    s.gui->select_tab(tab_key::CONTRADICTIONS);
    QCOMPARE(s.view()->selected_issue_id(), chosen);
    QCOMPARE(s.highlighted_row(), 2);
    // Compares addresses, not contents: the selected issue is an entry of the view's own list.
    // Such a pointer must not be held beyond the next rebuild of that list.
    QCOMPARE(s.view()->selected_issue(), &s.view()->issue_index().at(2));

    // A click below the last row changes nothing.
    s.gui->window()->resize(1180, 1200);
    // The comma expression sets the splitter sizes again on each poll and then tests for free
    // space below the rows. Setting them once could come before the window has reached its new
    // height.
    QTRY_VERIFY((s.view()->panes()->setSizes({2000, 1, 1}),
                 s.table()->body_height() < s.table()->viewport()->height()));
    // Two pixels above the lower edge lies in the empty space that the wait above has ensured.
    QTest::mouseClick(s.table()->viewport(), Qt::LeftButton, {},
                      QPoint(10, s.table()->viewport()->height() - 2));
    QCOMPARE(s.highlighted_row(), 2);
}

void TestContradictionsView::vanished_selection_falls_back_to_the_first_row()
{
    Session s;
    s.start();
    // The last row is the second project issue; saving the project file without its trigger
    // removes it.
    const int last = s.table()->row_count() - 1;
    // Selects the row that is about to disappear, so the save below has to deal with a selection
    // whose issue no longer exists.
    s.view()->select_issue_row(last);
    QCOMPARE(s.highlighted_row(), last);
    s.gui->load_record(s.gui->catalogue().index_of(s.root.file(QStringLiteral("web/AGENTS.md"))));
    // Keeps the %APPDATA% line and drops the PowerShell line, so exactly one of the two project
    // issues goes away.
    s.gui->editor()->setPlainText(QStringLiteral("# Web\nDaten in %APPDATA%\\Web.\n"));
    s.gui->save_current();
    // last was the index of the final row, so it equals the row count once one row is missing:
    // from 6 rows with index 5 to 5 rows.
    QCOMPARE(s.table()->row_count(), last);
    QCOMPARE(s.highlighted_row(), 0);
    QCOMPARE(s.view()->selected_issue_id(), s.view()->issue_index().first().id);
}

void TestContradictionsView::refresh_shows_the_issues_of_what_it_read()
{
    Session s;
    s.start();
    const int before = s.table()->row_count();
    // The refresh finds the issues while it reads; they must be those of what it read.
    s.root.write_text(QStringLiteral("app/AGENTS.md"), QStringLiteral("# App\nCache in %APPDATA%\\App.\n"));
    // The new file is on disk only; this call makes the window read it, and its one %APPDATA% line
    // adds one row.
    s.gui->refresh_all_data();
    QCOMPARE(s.table()->row_count(), before + 1);
    const QList<ContradictionIssue> expected = build_contradiction_issues(s.gui->catalogue().records);
    QCOMPARE(s.view()->issue_index().size(), expected.size());
    // Compares ids and evidence one by one with a fresh search over the records, so issues left
    // from before the refresh would show up as a difference.
    for (qsizetype i = 0; i < expected.size(); ++i) {
        QCOMPARE(s.view()->issue_index()[i].id, expected[i].id);
        QCOMPARE(s.view()->issue_index()[i].evidence, expected[i].evidence);
    }
    // They serve that one showing: after a save the records are searched again.
    QVERIFY(!s.gui->take_prepared_issues());
    // Saves the new file without its trigger. If the view reused the issues prepared by the
    // refresh, the row would stay and the count would still be before + 1.
    s.gui->load_record(s.gui->catalogue().index_of(s.root.file(QStringLiteral("app/AGENTS.md"))));
    s.gui->editor()->setPlainText(QStringLiteral("# App\nCache im Projektordner.\n"));
    s.gui->save_current();
    QCOMPARE(s.table()->row_count(), before);
}

void TestContradictionsView::details_text()
{
    Session s;
    s.start();
    s.view()->select_issue_row(0);
    const ContradictionIssue& issue = s.view()->issue_index().first();
    QVERIFY(!issue.evidence.isEmpty());
    // Builds the whole details text line by line: title, underline, the two sides, the evidence,
    // the prompt, the recommendation and the target. The underline is as long as the title in code
    // points.
    QStringList lines{issue.title,
                      QString(code_point_count(issue.title), QLatin1Char('=')),
                      QString(),
                      "Art: " + issue.scope + " / " + issue.kind,
                      "Seite A: " + issue.side_a,
                      "Seite B: " + issue.side_b,
                      QString(),
                      "Fundstellen:"};
    for (const QString& entry : issue.evidence)
        lines << "  - " + entry;
    lines << QString() << QStringLiteral("Empfehlung anklicken, um sie nach Rueckfrage auszufuehren:")
          << issue.recommendation << QString() << "Ziel: " + ContradictionsView::describe_issue_target(issue);
    QTextDocument* document = s.view()->details()->document();
    QCOMPARE(document->toPlainText(), lines.join(QLatin1Char('\n')));
    QVERIFY(s.view()->details()->isReadOnly());

    // Only the recommendation carries the link style.
    const QTextBlock link_block = document->findBlockByNumber(int(lines.size()) - 3);
    // The text ends with recommendation, blank line and target, so the recommendation is the third
    // block from the end, given one block per line.
    QCOMPARE(link_block.text(), issue.recommendation);
    const QTextCharFormat link = QTextCursor(link_block).charFormat();
    QTextCursor inside(link_block);
    // charFormat() describes the character before the cursor, so one step into the block makes it
    // the first character of the recommendation.
    inside.movePosition(QTextCursor::NextCharacter);
    QVERIFY(inside.charFormat().isAnchor());
    QCOMPARE(inside.charFormat().foreground().color(), QColor(QStringLiteral("#003c74")));
    QVERIFY(inside.charFormat().fontUnderline());
    // The heading serves as the counterexample: if the link format covered the whole document, the
    // checks above would pass as well.
    QTextCursor heading(document->findBlockByNumber(0));
    heading.movePosition(QTextCursor::NextCharacter);
    QVERIFY(!heading.charFormat().isAnchor());
    Q_UNUSED(link);
}

void TestContradictionsView::details_head_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("evidence");
    QTest::addColumn<QStringList>("lines");
    const QString tail = QStringLiteral("Empfehlung anklicken, um sie nach Rueckfrage auszufuehren:");
    // These lines are the same in each row, because the test fills kind, scope and both sides with
    // fixed values. What differs is the title with its underline and the evidence.
    const QStringList middle{
        "", "Art: Leitkerne / central", "Seite A: links", "Seite B: rechts", "", "Fundstellen:"};
    // An issue without evidence gets a line saying so instead of an empty list.
    QTest::newRow("no evidence") << "Titel" << QStringList{}
                                 << QStringList{"Titel", "====="} + middle +
                                        QStringList{"  - Keine konkrete Zeile erkannt.", "", tail};
    QTest::newRow("evidence in order")
        << "Titel" << QStringList{"Zeile 3: a", "Zeile 9: b"}
        << QStringList{"Titel", "====="} + middle + QStringList{"  - Zeile 3: a", "  - Zeile 9: b", "", tail};
    // Exactly thirty characters, matched by an underline of thirty signs.
    const QString thirty = QStringLiteral("Dreissig Zeichen lang, genau!!");
    QTest::newRow("thirty characters")
        << thirty << QStringList{"x"}
        << QStringList{thirty, QString(30, '=')} + middle + QStringList{"  - x", "", tail};
    // The emoji takes two UTF-16 units, so the string has a size() of 4 but three code points. The
    // underline must be "===" and not four signs.
    const QString astral = QStringLiteral("A\U0001F600B");
    QTest::newRow("astral character counts once")
        << astral << QStringList{"x"} << QStringList{astral, "==="} + middle + QStringList{"  - x", "", tail};
}

void TestContradictionsView::details_head()
{
    QFETCH(QString, title);
    QFETCH(QStringList, evidence);
    QFETCH(QStringList, lines);
    ContradictionIssue issue;
    issue.title = title;
    issue.kind = QStringLiteral("central");
    issue.scope = QStringLiteral("Leitkerne");
    issue.side_a = QStringLiteral("links");
    issue.side_b = QStringLiteral("rechts");
    issue.evidence = evidence;
    // The head stops at the prompt line; recommendation and target are not part of it. The
    // function is static, so no window is needed.
    QCOMPARE(ContradictionsView::details_head(issue), lines);
}

void TestContradictionsView::describe_target_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("text");
    // The section heading and both paths come from issue_with(); several targets are joined with a
    // comma and a blank.
    QTest::newRow("append section")
        << "append_section"
        << "Abschnitt 'Abgrenzung' in E:\\codex\\AGENTS.md, E:\\codex\\APP-BAUEN.md";
    QTest::newRow("review note") << "create_note"
                                 << "Pruefnotiz in versionierung/leitkerne-korrekturen";
    // Two actions have a description of their own. Another value, the empty one included, falls
    // back to manual checking.
    QTest::newRow("anything else") << "manual"
                                   << "manuelle Pruefung";
    QTest::newRow("empty action") << ""
                                  << "manuelle Pruefung";
}

void TestContradictionsView::describe_target()
{
    QFETCH(QString, action);
    QFETCH(QString, text);
    QCOMPARE(ContradictionsView::describe_issue_target(issue_with(action)), text);
}

void TestContradictionsView::no_issues_leaves_the_history()
{
    // Uses the plain GuiSession, because the Session above would write the files that cause
    // issues.
    GuiSession s;
    s.root.write_text(QStringLiteral("AGENTS.md"), QStringLiteral("# Ruhig\n- Nichts Besonderes.\n"));
    // One stored correction proves that the history is filled even when the table and the details
    // have nothing to show.
    s.root.write(QStringLiteral("versionierung/leitkerne-korrekturen/korrekturen.json"),
                 R"([{"id": "a", "created_at": "2026-06-05T10:00:00", "status": "undone", "title": "Alt"}])");
    s.open_window(QStringLiteral("de"));
    InstructionGui& gui = *s.gui;
    ScriptedPrompter& prompter = s.prompter;
    ContradictionsView* view = gui.contradictions_view();
    QCOMPARE(view->table()->row_count(), 0);
    QCOMPARE(view->details()->toPlainText(), QStringLiteral("Keine Widersprueche gefunden."));
    // Without issues there is no selection: the id is empty and the pointer is null, so callers
    // must check it before use.
    QVERIFY(view->selected_issue_id().isEmpty());
    QVERIFY(!view->selected_issue());
    QCOMPARE(view->history_list()->topLevelItemCount(), 1);
    // Without a selection the recommendation asks for one.
    gui.apply_selected_issue();
    // The request ends in an info box and not in a question, so nothing is executed without a
    // chosen issue.
    QCOMPARE(prompter.last(QStringLiteral("info"))->text,
             QStringLiteral("Bitte zuerst einen Widerspruch auswaehlen."));
}

void TestContradictionsView::history_newest_appended_on_top()
{
    Session s;
    // The file order decides, not the times; fractions are cut to 19 characters; a clashing
    // id and a missing id still get their rows.
    s.write_history(R"([
  {"id": "20260605-100000-b", "created_at": "2026-06-05T10:00:00", "status": "undone", "title": "Zweite"},
  {"id": "20260605-090000-a", "created_at": "2026-06-05T09:00:00.123456", "status": "applied", "title": "Dritte"},
  {"id": "20260605-090000-a", "created_at": "2026-06-05T09:00:00", "status": "applied", "title": "Gleiche ID"},
  {"created_at": "2026-06", "status": "applied", "title": "Ohne ID"},
  {"id": "x", "status": "applied", "title": "Ohne Zeit"}
])");
    s.start();
    // The list is the file read backwards: the entry written last stands on top although it has no
    // time. A missing time leaves its cell empty, "2026-06" is shorter than the limit and stays
    // whole, and both entries with the same id are shown.
    QCOMPARE(s.history_rows(),
             (QStringList{"|applied|Ohne Zeit", "2026-06|applied|Ohne ID",
                          "2026-06-05T09:00:00|applied|Gleiche ID", "2026-06-05T09:00:00|applied|Dritte",
                          "2026-06-05T10:00:00|undone|Zweite"}));
}

void TestContradictionsView::double_click_runs_the_recommendation()
{
    Session s;
    s.start();
    QTRY_VERIFY(s.table()->viewport()->height() > 0);
    // A copy, not a reference: running the recommendation rebuilds the view's list, and the values
    // are needed afterwards.
    const ContradictionIssue first = s.view()->issue_index().first();
    // Makes sure that the first issue is one that changes a file; the check of AGENTS.md below
    // depends on it.
    QCOMPARE(first.action, QStringLiteral("append_section"));
    QTest::mouseDClick(s.table()->viewport(), Qt::LeftButton, {}, s.table()->cell_rect(0, 2).center());

    // No answer was queued, so the prompter's default lets the recommendation go ahead.
    const auto* question = s.prompter.last(QStringLiteral("question"));
    QVERIFY(question);
    QCOMPARE(question->title, QStringLiteral("Empfehlung ausfuehren?"));
    QCOMPARE(question->text,
             "Soll diese Empfehlung wirklich ausgefuehrt werden?\n\n" + first.recommendation +
                 "\n\nVor jeder Datei-Aenderung wird eine Rueckgaengig-Sicherung gespeichert.");
    // The appended section is looked for by its heading in the file on disk, not in the editor.
    QVERIFY(decode_text(s.root.read(QStringLiteral("AGENTS.md"))).contains("## " + first.section_heading));
    // Recomputes the id from the pinned time and the title; it matches only if the window took its
    // time from the same clock.
    const QString id = make_correction_id(PINNED, first.title);
    QCOMPARE(s.gui->status_text(), "Korrektur gespeichert: " + id);
    QCOMPARE(s.prompter.last(QStringLiteral("info"))->title, QStringLiteral("Korrektur gespeichert"));
    // The refresh rendered the history with the new entry on top, and the issue still exists.
    QCOMPARE(s.view()->history_list()->topLevelItem(0)->text(2), first.title);
    // The appended section does not remove the finding, so the same issue is found again after the
    // refresh and stays selected.
    QCOMPARE(s.view()->selected_issue_id(), first.id);
}

// Clicks the recommendation in the details text and expects the same question and the same status
// as the double click in the table.
void TestContradictionsView::recommendation_link_runs_it_too()
{
    Session s;
    s.start();
    QTextBrowser* details = s.view()->details();
    QTRY_VERIFY(details->viewport()->height() > 0);
    const ContradictionIssue first = s.view()->issue_index().first();
    QTextCursor cursor = details->document()->find(first.recommendation);
    QVERIFY(!cursor.isNull());
    // Two characters into the match, so that the click lands inside the link and not on its edge.
    cursor.setPosition(cursor.selectionStart() + 2);
    details->setTextCursor(cursor);
    // Scrolls the place into view first; cursorRect() gives viewport coordinates, and a point
    // outside the visible part could not be clicked.
    details->ensureCursorVisible();
    const QPoint at = details->cursorRect(cursor).center();
    QTest::mouseClick(details->viewport(), Qt::LeftButton, {}, at);
    QVERIFY(s.prompter.last(QStringLiteral("question")));
    QCOMPARE(s.prompter.last(QStringLiteral("question"))->title, QStringLiteral("Empfehlung ausfuehren?"));
    QVERIFY(s.gui->status_text().startsWith(QStringLiteral("Korrektur gespeichert: ")));
}

void TestContradictionsView::declined_question_changes_nothing()
{
    Session s;
    s.start();
    // Typing without saving makes the editor dirty, which brings up the question about unsaved
    // changes ahead of the one about the recommendation.
    s.gui->editor()->insertPlainText(QStringLiteral("ungespeichert"));
    QVERIFY(s.gui->dirty());
    // The single queued answer is a no to that first question.
    s.prompter.answers.enqueue(false);
    s.button(QStringLiteral("Empfehlung ausführen"))->click();
    // One logged dialog shows that the refusal ended the action before the second question was
    // asked.
    QCOMPARE(s.prompter.log.size(), 1);
    QCOMPARE(s.prompter.log.first().title, QStringLiteral("Ungespeichert"));
    QCOMPARE(s.prompter.log.first().text,
             QStringLiteral("Ungespeicherte Editor-Aenderungen verwerfen und Empfehlung ausfuehren?"));
    // File, unsaved edit and history must be as they were: the refusal neither writes the
    // correction nor throws away what was typed.
    QCOMPARE(decode_text(s.root.read(QStringLiteral("AGENTS.md"))), AGENTS);
    QVERIFY(s.gui->dirty());
    QCOMPARE(s.view()->history_list()->topLevelItemCount(), 0);
}

void TestContradictionsView::undo_takes_the_correction_back()
{
    Session s;
    s.start();
    s.button(QStringLiteral("Empfehlung ausführen"))->click();
    // Confirms first that the correction changed the file; otherwise the comparison after the undo
    // would prove nothing.
    QVERIFY(decode_text(s.root.read(QStringLiteral("AGENTS.md"))) != AGENTS);
    s.button(QStringLiteral("Letzte Korrektur rückgängig"))->click();
    QCOMPARE(s.prompter.last(QStringLiteral("question"))->title, QStringLiteral("Korrektur rueckgaengig?"));
    // The saved copy brings back the complete former text, not just a file without the added
    // section.
    QCOMPARE(decode_text(s.root.read(QStringLiteral("AGENTS.md"))), AGENTS);
    QVERIFY(s.gui->status_text().startsWith(QStringLiteral("Korrektur rueckgaengig: ")));
    // Undo keeps the entry and changes its status to undone, so the history still has one row and
    // the next undo finds nothing that is applied.
    QCOMPARE(s.history_rows().size(), 1);
    QVERIFY(s.history_rows().first().contains(QStringLiteral("|undone|")));
    // Nothing applied is left.
    s.button(QStringLiteral("Letzte Korrektur rückgängig"))->click();
    QCOMPARE(s.prompter.last(QStringLiteral("info"))->text,
             QStringLiteral("Keine gespeicherte Korrektur zum Rueckgaengigmachen gefunden."));
}

void TestContradictionsView::retention_field_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("stored");
    // The columns are the typed text, the text the field shows afterwards, the expected error and
    // the number of days stored.
    QTest::newRow("valid") << "30"
                           << "30"
                           << "" << 30;
    // Surrounding blanks and a plus sign are accepted, and the field then shows the plain number.
    QTest::newRow("blanks and sign") << " +12 "
                                     << "12"
                                     << "" << 12;
    // Numbers outside 1 to 365 are moved to the nearer limit without an error: 1000 becomes 365
    // and, in the next row, 0 becomes 1.
    QTest::newRow("too large is clamped") << "1000"
                                          << "365"
                                          << "" << 365;
    QTest::newRow("zero becomes one") << "0"
                                      << "1"
                                      << "" << 1;
    // Rejected input stays in the field for correction, and the stored value remains at the 7 days
    // it started with.
    QTest::newRow("not a number keeps the text") << "abc"
                                                 << "abc"
                                                 << "Bitte eine ganze Zahl zwischen 1 und 365 eingeben." << 7;
    QTest::newRow("fraction is no whole number") << "2.5"
                                                 << "2.5"
                                                 << "Bitte eine ganze Zahl zwischen 1 und 365 eingeben." << 7;
}

void TestContradictionsView::retention_field()
{
    QFETCH(QString, typed);
    QFETCH(QString, field);
    QFETCH(QString, error);
    QFETCH(int, stored);
    Session s;
    s.start();
    RetentionBox* box = s.view()->retention_box();
    // Seven days is the value before anything has been stored; the rows with an error rely on it.
    QCOMPARE(box->field_text(), QStringLiteral("7"));
    box->setFocus();
    box->set_field_text(typed);
    // Pressing the button takes the focus from the field first, as a real click does.
    s.button(QStringLiteral("Speicherzeit setzen"))->setFocus();
    s.button(QStringLiteral("Speicherzeit setzen"))->click();
    QCOMPARE(box->field_text(), field);
    // A new store object on the same root reads the value back, so the check covers what was saved
    // and not just what the field shows.
    QCOMPARE(CorrectionStore(s.root.path()).load_retention_days(), stored);
    if (error.isEmpty()) {
        QVERIFY(!s.prompter.last(QStringLiteral("error")));
        QCOMPARE(s.gui->status_text(), QStringLiteral("Speicherzeit fuer Korrekturen: %1 Tage.").arg(stored));
    } else {
        QCOMPARE(s.prompter.last(QStringLiteral("error"))->title, QStringLiteral("Speicherzeit"));
        QCOMPARE(s.prompter.last(QStringLiteral("error"))->text, error);
    }
}

void TestContradictionsView::save_renders_the_contradictions_again()
{
    Session s;
    s.start();
    const int before = s.table()->row_count();
    s.gui->load_record(s.gui->catalogue().index_of(s.root.file(QStringLiteral("web/AGENTS.md"))));
    // Removes both triggers of the project file at once, so two rows disappear: 6 become 4.
    s.gui->editor()->setPlainText(QStringLiteral("# Web\nruhig\n"));
    s.gui->save_current();
    QCOMPARE(s.table()->row_count(), before - 2);
    // Reload brings the file from disk and renders again.
    s.root.write_text(QStringLiteral("web/AGENTS.md"), QStringLiteral("PowerShell im Setup.\n"));
    // The text now on disk has the PowerShell trigger but not the %APPDATA% one, so one of the two
    // rows returns: 4 become 5.
    s.gui->reload_current();
    QCOMPARE(s.table()->row_count(), before - 1);
}

void TestContradictionsView::questions_tab()
{
    Session s;
    // Started in English on purpose: the questions below are expected in German regardless of the
    // interface language.
    s.start(QStringLiteral("en"));
    // The page itself is the text widget, not a container around one, hence the cast. The tab is
    // never selected here, so its text must be in place without being shown.
    auto* tab = qobject_cast<QPlainTextEdit*>(s.gui->page(tab_key::QUESTIONS));
    QVERIFY(tab);
    QVERIFY(tab->isReadOnly());
    QCOMPARE(
        tab->toPlainText(),
        QStringLiteral("Speicherort-Regel vs. App-Runtime: Soll die Trennung Codex-Artefakte nach E: und "
                       "App-Runtime nach %LOCALAPPDATA% explizit stehen?\n\n"
                       "ASCII-Umschreibungen vs. echte Umlaute: Sollen die leitkernen Dateien selbst echte "
                       "Umlaute verwenden?\n\n"
                       "Spezialregeln im Root: Soll die Orvik-Regel dort bleiben, ins Projekt oder in "
                       "APP-BAUEN.md?"));
}

QTEST_MAIN(TestContradictionsView)
#include "tst_contradictions_view.moc"
