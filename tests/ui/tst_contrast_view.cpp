/*
 * Drives the side-by-side contrast tab through a window controller and compares what it shows with
 * rows and metrics computed directly by the contrast functions. A Session writes rule files into a
 * temporary root, start() opens the window and fetches the view, and load() selects a record; the
 * remaining helpers then set the search field and the combo boxes. That order matters, because
 * load() needs the window and core_rows() needs a current record. Window tests build their own
 * session, so no test relies on what another one left behind. Cell text and status colours are
 * checked through static functions, without a window.
 */
#include "app/settings.h"
#include "catalogue/text.h"
#include "contrast/contrast.h"
#include "contrast/review_status_store.h"
#include "support/gui_session.h"
#include "support/scripted_prompter.h"
#include "support/temp_root.h"
#include "ui/contrast_table.h"
#include "ui/contrast_view.h"
#include "ui/editor_tab.h"
#include "ui/instruction_gui.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <memory>

using namespace leitkern;

namespace {

// Line 8 to 10 hold a code block, line 4 a numbered item, line 5 a row of equals signs.
const QString ALPHA = QStringLiteral("# Alpha Regeln\n"
                                     "\n"
                                     "- Immer mit Sicherung arbeiten.\n"
                                     "1. Schritt eins ausfuehren.\n"
                                     "===\n"
                                     "Siehe E:\\codex\\AGENTS.md fuer Details.\n"
                                     "\n"
                                     "```powershell\n"
                                     "Get-Item .\n"
                                     "```\n");

QString many_rules(int count)
{
    QString text = QStringLiteral("# Beta\n");
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("- Regel Nummer %1 immer beachten.\n").arg(i);
    return text;
}

// One window controller on a throw-away root; `view` is its side-by-side tab.
struct Session : GuiSession {
    // Points into the window opened by start() and is null before that. It must be cleared or
    // fetched again whenever the window is replaced or reset.
    ContrastView* view = nullptr;

    // The files have to exist before start(), because load() later looks them up in the window's
    // catalogue. Nothing is opened here, so a test can still change the root first, as the write
    // failure test does.
    Session()
    {
        root.write_text(QStringLiteral("AGENTS.md"),
                        QStringLiteral("# Zentrale Regeln\n- Antworten auf Deutsch.\n"));
        root.write_text(QStringLiteral("alpha/AGENTS.md"), ALPHA);
        root.write_text(QStringLiteral("beta/AGENTS.md"), many_rules(60));
    }

    // May be called again on the same session: the root with its files stays, and the window is
    // opened anew in the given language. Clearing view first keeps a pointer to the earlier window
    // from lingering while the new one is set up.
    void start(const QString& lang = QStringLiteral("de"))
    {
        view = nullptr;
        open_window(lang);
        // A fixed size gives the scroll and click tests a known layout: 60 rules must overflow the
        // height, and fixed click positions must fall into the intended column.
        gui->window()->resize(1000, 600);
        gui->select_tab(tab_key::SIDE_BY_SIDE);
        view = gui->contrast_view();
        QVERIFY(view);
    }

    // Takes a path relative to the root. A negative index means the catalogue does not hold that
    // file, and the path is then printed as the failure message.
    void load(const QString& relative)
    {
        const int index = find_record(gui->catalogue(), root.file(relative));
        QVERIFY2(index >= 0, qPrintable(relative));
        gui->load_record(index);
    }

    // Computes the rows afresh from the current record, with no filter or search applied, so it
    // serves as the reference for what the view should show. It dereferences current(), so a
    // record must be loaded.
    QList<ContrastRow> core_rows() const { return semantic_contrast_rows(*gui->current()); }

    // QLineEdit emits textChanged for setText as well, so unlike the combo box helpers this one
    // needs no signal raised by hand.
    void type_search(const QString& text) { view->search_edit()->setText(text); }

    // Expects the literal filter value, such as right-only, as listed in the box.
    void choose_filter(const QString& value)
    {
        const int index = view->filter_box()->findText(value);
        QVERIFY(index >= 0);
        view->filter_box()->setCurrentIndex(index);
        // Qt emits activated only for a choice made by the user, not for setCurrentIndex. Raising
        // it here makes the change count as a user's choice.
        Q_EMIT view->filter_box()->activated(index);
    }

    // Looks the entry up by its displayed label, which depends on the window language: "geprüft"
    // in a German window is "reviewed" in an English one. As with the filter, activated must be
    // raised by hand.
    void choose_review(const QString& display)
    {
        const int index = view->review_box()->findText(display);
        QVERIFY2(index >= 0, qPrintable(display));
        view->review_box()->setCurrentIndex(index);
        Q_EMIT view->review_box()->activated(index);
    }

    // Returns the raw bytes of the stored statuses below this session's root. The tests take an
    // empty result to mean that no status has been written yet.
    QByteArray status_file() const
    {
        return root.read(QStringLiteral("versionierung/leitkerne-korrekturen/review_status.json"));
    }
};

// Rebuilds the expected result of filter and search in the order of the input rows. The filter
// decision comes from the view's own filter_match, while the text search is spelled out here
// independently. An empty list means no hit; the placeholder row the view shows in that case is
// not added.
QList<ContrastRow> expected_rows(const QList<ContrastRow>& rows, const QString& filter, const QString& query)
{
    QList<ContrastRow> out;
    // The query is trimmed before use, so three blanks count as no search and "nummer 60 "
    // searches for "nummer 60".
    const QString q = lower_text(trim_space(query));
    for (const ContrastRow& row : rows) {
        if (!ContrastView::filter_match(row, filter))
            continue;
        // Texts, status, check and both line spans are searched as one lower-case string, so "10"
        // hits a row with the span 8-10. The word "Zeile" that the cells show before a span is not
        // part of it. Since the fields are joined by blanks, a query can also match across the
        // border of two fields.
        const QString haystack = lower_text(QStringList{row.left, row.right, to_text(row.status),
                                                        to_text(row.check), row.left_line, row.right_line}
                                                .join(QLatin1Char(' ')));
        if (!q.isEmpty() && !haystack.contains(q))
            continue;
        out << row;
    }
    return out;
}

// Reads the colour actually painted, by rendering the widget into an image. The pixel lies one
// step in from the top left corner, so the widget must be at least two pixels wide and high.
QColor pixel_of(QWidget* widget)
{
    return QColor(widget->grab().toImage().pixel(1, 1));
}

}  // namespace

// Qt Test runs the private slots in the order declared here and calls a slot ending in _data to
// supply the rows for the test of the same name. A renamed test therefore needs its data slot
// renamed too.
class TestContrastView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cell_text_data();
    void cell_text();
    void colours_by_status_data();
    void colours_by_status();

    void no_file_shows_placeholder();
    void filter_and_search_data();
    void filter_and_search();
    void metrics_ignore_filter_and_search();
    void rows_and_colours_match_core();
    void load_keeps_search_and_filter();

    void stepping_wraps_and_scrolls();
    void stepping_follows_hits();
    void f3_steps_from_any_tab();
    void left_cell_click_jumps_to_editor();
    void right_cell_and_spanless_cells_do_not_react();

    void review_is_stored_at_once();
    void review_survives_reload_and_language();
    void review_belongs_to_its_root();
    void review_write_failure_shows_error();
};

// Fixes the layout of a cell: an optional first line with the span, then the text. Only the right
// cell names the check, separated from the span by a bar. A side without text stays fully empty,
// even if the row carries a check.
void TestContrastView::cell_text_data()
{
    QTest::addColumn<ContrastRow>("row");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");

    // The values fill left, right, status, kind, check, left span and right span in that order.
    // Here span 3 goes to the left cell and span 17 to the right one, so swapped sides would show
    // up.
    ContrastRow pair{QStringLiteral("- a"), QStringLiteral("- b"), RowStatus::Reworded, UnitKind::Rule,
                     RowCheck::Review,      QStringLiteral("3"),   QStringLiteral("17")};
    QTest::newRow("pair: span on the left, span and check on the right")
        << pair << QStringLiteral("Zeile 3\n- a") << QStringLiteral("Zeile 17 | gleichwertig prüfen\n- b");
    ContrastRow right_only{{}, QStringLiteral("- neu"), RowStatus::RightOnly, UnitKind::Rule, RowCheck::Extra,
                           {}, QStringLiteral("2")};
    QTest::newRow("right-only: empty left cell")
        << right_only << QString() << QStringLiteral("Zeile 2 | Zusatzregel\n- neu");
    // The row carries the check Loss, yet the right cell is expected to be empty, because there is
    // no right text to put it above.
    ContrastRow code{QStringLiteral("```\nx\n```"), {}, RowStatus::LeftOnly, UnitKind::Code, RowCheck::Loss,
                     QStringLiteral("7-9"),         {}};
    QTest::newRow("code block span") << code << QStringLiteral("Zeile 7-9\n```\nx\n```") << QString();
    ContrastRow bare{QStringLiteral("Keine Datei ausgewaehlt."), {}, RowStatus::LeftOnly, {}, {}, {}, {}};
    QTest::newRow("no span, no prefix") << bare << QStringLiteral("Keine Datei ausgewaehlt.") << QString();
    // Without a span the bar goes as well: the first line is just "Zusatzregel", not " |
    // Zusatzregel".
    ContrastRow check_only{{}, QStringLiteral("x"), RowStatus::RightOnly, UnitKind::Note, RowCheck::Extra, {},
                           {}};
    QTest::newRow("right without span: check alone")
        << check_only << QString() << QStringLiteral("Zusatzregel\nx");
}

void TestContrastView::cell_text()
{
    QFETCH(ContrastRow, row);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QCOMPARE(ContrastView::cell_text(row, true), left);
    QCOMPARE(ContrastView::cell_text(row, false), right);
}

// The colours are compared as strings, so the spelling counts, including the lower-case hex
// digits. A row without a status gets plain white.
void TestContrastView::colours_by_status_data()
{
    QTest::addColumn<RowStatus>("status");
    QTest::addColumn<QString>("colour");
    QTest::newRow("equal") << RowStatus::Equal << QStringLiteral("#f7fbf7");
    QTest::newRow("reworded") << RowStatus::Reworded << QStringLiteral("#fffdf5");
    QTest::newRow("left-only") << RowStatus::LeftOnly << QStringLiteral("#f2efe4");
    QTest::newRow("right-only") << RowStatus::RightOnly << QStringLiteral("#e7eef8");
    QTest::newRow("missing") << RowStatus::None << QStringLiteral("#ffffff");
}

void TestContrastView::colours_by_status()
{
    QFETCH(RowStatus, status);
    QFETCH(QString, colour);
    QCOMPARE(ContrastView::contrast_bg(status), colour);
}

// With no record loaded, the view shows one left-only placeholder row that is counted like a real
// one: the counter reads 1/1 and the metrics report one original entry with 0% coverage.
void TestContrastView::no_file_shows_placeholder()
{
    GuiSession empty;
    empty.open_window(QStringLiteral("de"));
    InstructionGui& gui = *empty.gui;
    QVERIFY(!gui.current());
    gui.select_tab(tab_key::SIDE_BY_SIDE);
    ContrastView& view = *gui.contrast_view();
    // Typing and clearing a search checks that the placeholder comes back after the search field
    // has changed while no file is selected.
    view.search_edit()->setText(QStringLiteral("x"));
    view.search_edit()->clear();

    QCOMPARE(view.shown_rows().size(), 1);
    QCOMPARE(view.shown_rows().first().left, QStringLiteral("Keine Datei ausgewaehlt."));
    QCOMPARE(view.count_text(), QStringLiteral("1/1 Eintraege"));
    // Only the start of the metrics line is compared; what follows the critical count is left open
    // here.
    QVERIFY(view.metrics_text().startsWith(
        QStringLiteral("Ampel: gruen | Review: ungeprüft | Original abgedeckt: 0% | "
                       "Original-Eintraege: 1 | kritisch: 0 |")));
    QCOMPARE(pixel_of(view.metrics_label()), QColor(QStringLiteral("#dff0d8")));
    const ContrastTable::Row& cell = view.table()->rows().first();
    QCOMPARE(cell.left_bg, QColor(QStringLiteral("#f2efe4")));
    // The empty right side has its own grey, while the left side takes the colour for left-only
    // rows.
    QCOMPARE(cell.right_bg, QColor(QStringLiteral("#f8f8f8")));
    QVERIFY(cell.left_span.isEmpty());
}

void TestContrastView::filter_and_search_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("query");

    QTest::newRow("all rows") << "all"
                              << "";
    QTest::newRow("blank search counts as none") << "all"
                                                 << "   ";
    QTest::newRow("status word") << "all"
                                 << "left-only";
    QTest::newRow("check text, other letter case") << "all"
                                                   << "KRITISCHE";
    QTest::newRow("line span inside a longer span") << "all"
                                                    << "10";
    // The cells display "Zeile 3", but this prefix is added for display only, so it must not
    // produce hits by itself.
    QTest::newRow("prefix word is not searched") << "all"
                                                 << "zeile 3";
    QTest::newRow("no hit") << "all"
                            << "gibt es nirgends";
    QTest::newRow("filter code") << "code"
                                 << "";
    QTest::newRow("filter gaps") << "gaps"
                                 << "";
    QTest::newRow("filter right-only with search") << "right-only"
                                                   << "sicherung";
    QTest::newRow("filter reworded") << "reworded"
                                     << "";
}

// Runs each filter and query pair against the alpha file and compares both the counter text and
// the rows shown.
void TestContrastView::filter_and_search()
{
    QFETCH(QString, filter);
    QFETCH(QString, query);
    Session s;
    s.start();
    s.load(QStringLiteral("alpha/AGENTS.md"));
    s.choose_filter(filter);
    s.type_search(query);

    const QList<ContrastRow> all = s.core_rows();
    // The rows left by the filter alone are kept apart, because the counter needs them as the
    // total when a search is active.
    const QList<ContrastRow> filtered = expected_rows(all, filter, QString());
    const QList<ContrastRow> expected = expected_rows(all, filter, query);
    // The counter changes its meaning with the search. Without one it gives filtered rows out of
    // all rows as "Eintraege"; with one it gives hits out of filtered rows as "Treffer". With the
    // filter code, which leaves one alpha row, a search for "get-item" would read "1/1 Treffer".
    if (trim_space(query).isEmpty())
        QCOMPARE(s.view->count_text(),
                 QStringLiteral("%1/%2 Eintraege").arg(filtered.size()).arg(all.size()));
    else
        QCOMPARE(s.view->count_text(),
                 QStringLiteral("%1/%2 Treffer").arg(expected.size()).arg(filtered.size()));
    // With no hit the view holds one message row although the counter starts with 0. Its empty
    // span keeps the message from acting as a link to the editor.
    if (expected.isEmpty()) {
        QCOMPARE(s.view->shown_rows().size(), 1);
        QCOMPARE(s.view->shown_rows().first().left, QStringLiteral("Keine passenden Eintraege gefunden."));
        QVERIFY(s.view->table()->rows().first().left_span.isEmpty());
    } else {
        QCOMPARE(s.view->shown_rows(), expected);
    }
}

// The metrics describe the whole file, so the text is built once from the unfiltered rows and must
// read the same before and after narrowing the view.
void TestContrastView::metrics_ignore_filter_and_search()
{
    Session s;
    s.start();
    s.load(QStringLiteral("alpha/AGENTS.md"));
    const ContrastMetrics m = contrast_metrics(s.core_rows());
    // In "%2%" the first part is the place marker and the last character a literal percent sign.
    // The review part is fixed to "ungeprüft" because this new root has no stored status.
    const QString expected =
        QStringLiteral("Ampel: %1 | Review: ungeprüft | Original abgedeckt: %2% | Original-Eintraege: "
                       "%3 | kritisch: %4 | Zusaetze rechts: %5 | Code/Formate: %6 | Scroll: "
                       "gemeinsame Zeilen")
            .arg(to_text(m.ampel))
            .arg(m.coverage)
            .arg(m.original)
            .arg(m.critical)
            .arg(m.right_only)
            .arg(m.code_rows);
    QCOMPARE(s.view->metrics_text(), expected);
    s.choose_filter(QStringLiteral("code"));
    s.type_search(QStringLiteral("get-item"));
    QCOMPARE(s.view->metrics_text(), expected);
    // The numbered item and the row of equals signs make this file critical.
    QCOMPARE(m.ampel, Light::Red);
    QCOMPARE(pixel_of(s.view->metrics_label()), QColor(QStringLiteral("#f2dede")));
}

// With no filter or search set, table row i belongs to core row i, which allows the comparison by
// index.
void TestContrastView::rows_and_colours_match_core()
{
    Session s;
    s.start();
    s.load(QStringLiteral("alpha/AGENTS.md"));
    const QList<ContrastRow> rows = s.core_rows();
    const QList<ContrastTable::Row>& cells = s.view->table()->rows();
    QCOMPARE(cells.size(), rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(cells[i].left, ContrastView::cell_text(rows[i], true));
        QCOMPARE(cells[i].right, ContrastView::cell_text(rows[i], false));
        const QColor status(ContrastView::contrast_bg(rows[i].status));
        const QColor empty(QStringLiteral("#f8f8f8"));
        // An empty side is grey whatever the status, so the status colour appears only where there
        // is text.
        QCOMPARE(cells[i].left_bg, rows[i].left.isEmpty() ? empty : status);
        QCOMPARE(cells[i].right_bg, rows[i].right.isEmpty() ? empty : status);
        QCOMPARE(cells[i].left_span, rows[i].left_line);
        // Both cells of a row share one height, the taller one's.
        QVERIFY(s.view->table()->row_height(int(i)) > 0);
    }
}

// Filter and search belong to the view rather than to the record, so they stay set and apply to
// the next file at once.
void TestContrastView::load_keeps_search_and_filter()
{
    Session s;
    s.start();
    s.load(QStringLiteral("alpha/AGENTS.md"));
    s.choose_filter(QStringLiteral("right-only"));
    s.type_search(QStringLiteral("sicherung"));
    s.load(QStringLiteral("beta/AGENTS.md"));
    QCOMPARE(s.view->search_edit()->text(), QStringLiteral("sicherung"));
    QCOMPARE(s.view->filter_box()->currentText(), QStringLiteral("right-only"));
    // This comparison needs at least one hit in the beta file. With none, the view would hold its
    // message row while expected_rows returns an empty list.
    QCOMPARE(s.view->shown_rows(),
             expected_rows(s.core_rows(), QStringLiteral("right-only"), QStringLiteral("sicherung")));
}

void TestContrastView::stepping_wraps_and_scrolls()
{
    Session s;
    s.start();
    s.load(QStringLiteral("beta/AGENTS.md"));
    ContrastView& view = *s.view;
    ContrastTable& table = *view.table();
    const int n = int(view.shown_rows().size());
    QVERIFY(n > 40);
    QVERIFY(table.verticalScrollBar()->maximum() > 0);

    // Scrolling puts the target row at the top where possible. Near the end the bar stops at its
    // maximum, so the lower of both values is expected.
    const auto expected_scroll = [&](int row) {
        return std::min(table.row_top(row), table.verticalScrollBar()->maximum());
    };
    // After loading, the index is -1, meaning no row was visited yet. Stepping back from there
    // gives n - 2, as in (-1 - 1 + n) mod n: with 50 rows that is row 48. Two steps forward then
    // pass the last row and wrap to 0.
    view.find_previous();
    QCOMPARE(view.jump_index(), n - 2);
    QCOMPARE(table.verticalScrollBar()->value(), expected_scroll(n - 2));
    view.find_next();
    QCOMPARE(view.jump_index(), n - 1);
    view.find_next();
    QCOMPARE(view.jump_index(), 0);
    QCOMPARE(table.verticalScrollBar()->value(), 0);
    for (int i = 0; i < 20; ++i)
        view.find_next();
    QCOMPARE(view.jump_index(), 20);
    QCOMPARE(table.verticalScrollBar()->value(), expected_scroll(20));
    QVERIFY(table.verticalScrollBar()->value() > 0);

    // The wheel scrolls the body in steps of a tenth of its height, the outer bar follows.
    table.verticalScrollBar()->setValue(0);
    // The event carries an angle delta of -120, one notch of a common mouse wheel towards the
    // user, and no pixel delta. It is sent to the viewport, since that is the widget under the
    // pointer.
    const QPoint inside(20, 20);
    QWheelEvent wheel(inside, table.viewport()->mapToGlobal(inside), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(table.viewport(), &wheel);
    QVERIFY(table.verticalScrollBar()->value() > 0);
    QCOMPARE(table.verticalScrollBar()->singleStep(), std::max(1, table.viewport()->height() / 10));

    // Every render starts over at the top.
    s.type_search(QStringLiteral("regel"));
    // The index was 20 and the bar was scrolled down, so both resets are visible here. The next
    // step forward would start at row 0 again.
    QCOMPARE(view.jump_index(), -1);
    QCOMPARE(table.verticalScrollBar()->value(), 0);
}

// Stepping counts within the rows shown, so index 0 is the first hit and not the first row of the
// file.
void TestContrastView::stepping_follows_hits()
{
    Session s;
    s.start();
    s.load(QStringLiteral("beta/AGENTS.md"));
    // Rule numbers 5, 15, 25, ... 55 and their spans: a handful of hits.
    s.type_search(QStringLiteral("nummer 5"));
    ContrastView& view = *s.view;
    const int n = int(view.shown_rows().size());
    // The search is a plain substring match, so "nummer 5" fits rule 5 and rules 50 to 59, but not
    // rule 15. Two rows are needed to tell a wrap to the last hit from staying in place.
    QVERIFY(n >= 2);
    view.find_next();
    QCOMPARE(view.jump_index(), 0);
    view.find_previous();
    QCOMPARE(view.jump_index(), n - 1);

    s.type_search(QStringLiteral("nummer 60 "));
    QVERIFY(view.shown_rows().size() >= 1);
    s.type_search(QStringLiteral("gibt es nicht"));
    QCOMPARE(view.shown_rows().size(), 1);
    // The message row is the only row left. Stepping back from -1 with n = 1 must land on 0 and
    // not on a negative index.
    view.find_previous();
    QCOMPARE(view.jump_index(), 0);
}

// F3 and Shift+F3 move the position in the contrast view while another tab is in front, and they
// must not switch tabs.
void TestContrastView::f3_steps_from_any_tab()
{
    Session s;
    s.start();
    s.load(QStringLiteral("beta/AGENTS.md"));
    s.gui->select_tab(tab_key::EDIT);
    // Qt delivers shortcuts only to the active window, so the keys are sent after activation has
    // been confirmed.
    QApplication::setActiveWindow(s.gui->window());
    QVERIFY(QTest::qWaitForWindowActive(s.gui->window()));
    const int n = int(s.view->shown_rows().size());

    QTest::keyClick(s.gui->window(), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(s.view->jump_index(), n - 2);
    // Row n - 2 is so close to the end that its top lies beyond the scroll range, so the bar is
    // expected at its maximum.
    QCOMPARE(s.view->table()->verticalScrollBar()->value(), s.view->table()->verticalScrollBar()->maximum());
    QTest::keyClick(s.gui->window(), Qt::Key_F3);
    QTest::keyClick(s.gui->window(), Qt::Key_F3);
    QCOMPARE(s.view->jump_index(), 0);
    QCOMPARE(s.view->table()->verticalScrollBar()->value(), 0);
    QTest::keyClick(s.gui->window(), Qt::Key_F3);
    QCOMPARE(s.view->jump_index(), 1);
    QCOMPARE(s.gui->current_tab(), tab_key::EDIT);
}

void TestContrastView::left_cell_click_jumps_to_editor()
{
    Session s;
    s.start();
    s.load(QStringLiteral("alpha/AGENTS.md"));
    // The filter leaves just the code block, which puts it at the top of the table, where the
    // fixed click position hits it.
    s.choose_filter(QStringLiteral("code"));
    QCOMPARE(s.view->shown_rows().size(), 1);
    QCOMPARE(s.view->shown_rows().first().left_line, QStringLiteral("8-10"));
    s.gui->select_tab(tab_key::SIDE_BY_SIDE);

    QWidget* viewport = s.view->table()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, 10));
    QCOMPARE(s.gui->current_tab(), tab_key::EDIT);
    QCOMPARE(s.gui->editor()->highlighted_line(), 8);
    QCOMPARE(s.gui->status_text(), QStringLiteral("Zu Originalzeile 8-10 gesprungen."));
}

void TestContrastView::right_cell_and_spanless_cells_do_not_react()
{
    Session s;
    s.start();
    s.load(QStringLiteral("alpha/AGENTS.md"));
    // A known status text is planted first, so any reaction to a click would show as a changed
    // text.
    s.gui->set_status(QStringLiteral("vorher"));
    s.gui->select_tab(tab_key::SIDE_BY_SIDE);
    QWidget* viewport = s.view->table()->viewport();

    // Three quarters of the width lies in the right column, whose cells do not lead to the editor.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(viewport->width() * 3 / 4, 10));
    QCOMPARE(s.gui->status_text(), QStringLiteral("vorher"));
    QCOMPARE(s.gui->current_tab(), tab_key::SIDE_BY_SIDE);

    // The first row is a right-only preamble line: its left cell is empty and has no span.
    QVERIFY(s.view->shown_rows().first().left_line.isEmpty());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, 5));
    QCOMPARE(s.gui->status_text(), QStringLiteral("vorher"));

    s.type_search(QStringLiteral("gibt es nicht"));
    // The same position now hits the message row, which has text on the left but no span, so the
    // missing span is what must block the jump.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(20, 5));
    QCOMPARE(s.gui->status_text(), QStringLiteral("vorher"));
    QCOMPARE(s.gui->current_tab(), tab_key::SIDE_BY_SIDE);
}

// Choosing a status writes it without a separate save step, updates the metrics line and reports
// success in the status text, with no prompt shown.
void TestContrastView::review_is_stored_at_once()
{
    Session s;
    s.start();
    s.load(QStringLiteral("alpha/AGENTS.md"));
    QCOMPARE(s.view->review_box()->currentText(), QStringLiteral("ungeprüft"));
    QVERIFY(s.status_file().isEmpty());

    s.choose_review(QStringLiteral("geprüft"));
    const QString key = path_to_json(s.gui->current()->path);
    // A new store is built on the same root for each check, so the result does not depend on the
    // store object used by the window.
    QCOMPARE(ReviewStatusStore(s.root.path()).stored_status_for(key), REVIEW_REVIEWED);
    QVERIFY(s.view->metrics_text().contains(QStringLiteral("| Review: geprüft |")));
    QCOMPARE(s.gui->status_text(), QStringLiteral("Review-Status gespeichert: geprüft"));
    QVERIFY(s.prompter.log.isEmpty());

    s.choose_review(QStringLiteral("verworfen"));
    QCOMPARE(ReviewStatusStore(s.root.path()).stored_status_for(key), REVIEW_REJECTED);
    // The second choice must replace the first under the same key, so the count stays at one.
    QCOMPARE(ReviewStatusStore(s.root.path()).load_review_statuses().size(), 1);
}

// The status belongs to the record and is independent of the language: what was chosen as
// "angenommen" reads "accepted" in an English window.
void TestContrastView::review_survives_reload_and_language()
{
    Session s;
    s.start();
    s.load(QStringLiteral("alpha/AGENTS.md"));
    s.choose_review(QStringLiteral("angenommen"));
    // Switching to beta and back shows that the box follows the loaded record and does not just
    // keep its last value.
    s.load(QStringLiteral("beta/AGENTS.md"));
    QCOMPARE(s.view->review_box()->currentText(), QStringLiteral("ungeprüft"));
    s.load(QStringLiteral("alpha/AGENTS.md"));
    QCOMPARE(s.view->review_box()->currentText(), QStringLiteral("angenommen"));

    // A new run in English reads the same file.
    s.start(QStringLiteral("en"));
    s.load(QStringLiteral("alpha/AGENTS.md"));
    QCOMPARE(s.view->review_box()->currentText(), QStringLiteral("accepted"));
    QVERIFY(s.view->metrics_text().contains(QStringLiteral("| Review: accepted |")));
    s.choose_review(QStringLiteral("reviewed"));
    // Only the inserted label follows the window language; the sentence around it is expected in
    // German here too.
    QCOMPARE(s.gui->status_text(), QStringLiteral("Review-Status gespeichert: reviewed"));

    // Without show_record, a render of a newly loaded record still brings its status.
    s.gui->load_record(find_record(s.gui->catalogue(), s.root.file(QStringLiteral("beta/AGENTS.md"))));
    // Alpha was just set to "reviewed" and beta has no entry, so a box that kept the old value
    // would be noticed.
    s.view->render();
    QCOMPARE(s.view->review_box()->currentText(), QStringLiteral("unreviewed"));
}

// Two roots hold a file under the same relative path. A status stored for the first must neither
// appear in the second nor be written there.
void TestContrastView::review_belongs_to_its_root()
{
    Session first;
    first.start();
    first.load(QStringLiteral("alpha/AGENTS.md"));
    first.choose_review(QStringLiteral("geprüft"));
    // The view pointer is dropped before the window it belongs to is reset. The session itself
    // lives on, so its root can still be read at the end.
    first.view = nullptr;
    first.gui.reset();

    Session second;
    second.start();
    second.load(QStringLiteral("alpha/AGENTS.md"));
    QCOMPARE(second.view->review_box()->currentText(), QStringLiteral("ungeprüft"));
    QVERIFY(second.status_file().isEmpty());
    QVERIFY(!first.status_file().isEmpty());
}

// A failed write must raise an error entry and must not report success: the status text stays as
// it was. The box still shows the choice although nothing was stored.
void TestContrastView::review_write_failure_shows_error()
{
    Session s;
    // A file where the correction folder belongs: the folder can never be created.
    s.root.write_text(QStringLiteral("versionierung"), QStringLiteral("kein Ordner"));
    s.start();
    s.load(QStringLiteral("alpha/AGENTS.md"));
    s.gui->set_status(QStringLiteral("vorher"));
    s.choose_review(QStringLiteral("geprüft"));

    const ScriptedPrompter::Entry* error = s.prompter.last(QStringLiteral("error"));
    QVERIFY(error);
    QCOMPARE(error->title, QStringLiteral("Review-Status"));
    QVERIFY(!error->text.isEmpty());
    QCOMPARE(s.gui->status_text(), QStringLiteral("vorher"));
    QCOMPARE(s.view->review_box()->currentText(), QStringLiteral("geprüft"));
    // The file blocking the folder must survive, so a failed save may not delete or overwrite it
    // to make room.
    QCOMPARE(s.root.read(QStringLiteral("versionierung")), QByteArray("kein Ordner"));
}

// The generated main sets up a QApplication, which the widgets need. The moc include below is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestContrastView)
#include "tst_contrast_view.moc"
