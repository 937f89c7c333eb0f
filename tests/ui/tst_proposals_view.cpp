/*
 * Checks the table of memory proposals from two sides: static functions for order, weights, wrap
 * lengths and detail text run on plain values, while sorting, resizing, selection and adoption are
 * driven through a real window. Columns 0, 1 and 2 are title, area and target. Order lists hold
 * catalogue indices by row, so {0, 3, 4, 5, 2, 1} puts entry 3 in row 1; the selection is a
 * catalogue index too, never a row. A press on a header can end as a sort or a resize, so gestures
 * are played with mouse events.
 */
#include "support/gui_session.h"
#include "support/scripted_prompter.h"
#include "support/temp_root.h"

#include "app/clock.h"
#include "app/settings.h"
#include "catalogue/text.h"
#include "corrections/correction_store.h"
#include "proposals/proposal_catalogue.h"
#include "ui/cell_table.h"
#include "ui/contradictions_view.h"
#include "ui/instruction_gui.h"
#include "ui/proposal_instruction_tab.h"
#include "ui/proposals_view.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTreeWidget>

#include <memory>

using namespace leitkern;

namespace {

// Shared by the pinned clock and the expected correction id; the two must agree for the adoption
// test to hold.
const QDateTime PINNED(QDate(2026, 6, 5), QTime(14, 30, 12));

// The files are potential targets of an adoption and must exist before the window opens. Their
// short contents let a test recognise an unchanged file.
struct Session : GuiSession {

    Session()
    {
        root.write_text(QStringLiteral("AGENTS.md"), QStringLiteral("# Kern\n- Deutsch.\n"));
        root.write_text(QStringLiteral("APP-BAUEN.md"), QStringLiteral("# App\n- Bauen.\n"));
        root.write_text(QStringLiteral("WEBSEITE-BAUEN.md"), QStringLiteral("# Web\n- Seiten.\n"));
    }

    void start(const QString& lang = QStringLiteral("de"))
    {
        open_window(lang);
        gui->select_tab(tab_key::PROPOSALS);
    }

    ProposalsView* view() const { return gui->proposals_view(); }

    // Reads the selection from what is painted: the grey background marks a selected row and white
    // a normal one. Any other colour adds -1, so a wrongly painted row breaks the comparison
    // instead of passing unnoticed.
    QList<int> selected_rows() const
    {
        QList<int> rows;
        for (int i = 0; i < view()->table()->row_count(); ++i) {
            if (view()->table()->row(i).background == QColor(QStringLiteral("#d6d3ce")))
                rows << i;
            else if (view()->table()->row(i).background != QColor(QStringLiteral("#ffffff")))
                rows << -1;
        }
        return rows;
    }

    // A header gesture with real mouse events: press, moves by the given offsets, release.
    void drag_header(int column, const QList<int>& moves) const
    {
        // Offsets are measured from the press point at the centre of the header, not from the
        // previous move. An empty list gives press and release on the same spot, which is a plain
        // click.
        QLabel* header = view()->header_cell(column);
        const QPoint start = header->rect().center();
        QTest::mousePress(header, Qt::LeftButton, {}, start);
        for (const int dx : moves) {
            // Built by hand so that the event reports the left button as held during the move; a
            // handler that checks for a drag would ignore it otherwise.
            QMouseEvent move(QEvent::MouseMove, QPointF(start + QPoint(dx, 0)),
                             QPointF(header->mapToGlobal(start + QPoint(dx, 0))), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(header, &move);
        }
        // The release happens at the last offset, so the gesture has no extra jump at its end.
        const QPoint end = start + QPoint(moves.isEmpty() ? 0 : moves.last(), 0);
        QTest::mouseRelease(header, Qt::LeftButton, {}, end);
    }

    // Taken from the view state of the window, which shows that a drag is stored there and not
    // only applied to the table.
    QList<double> weights() const { return gui->view_state().proposal_column_weights; }
};

// Weights come out of divisions such as 3 / 140, so they are compared with a tolerance of 0.001.
// Lists of different length are never near.
bool near(const QList<double>& a, const QList<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        if (std::abs(a[i] - b[i]) > 0.001)
            return false;
    }
    return true;
}

}  // namespace

class TestProposalsView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function and each data row, so every session starts with the same
    // time.
    void init()
    {
        set_clock_for_tests([] { return PINNED; });
    }

    void sort_order_data();
    void sort_order();
    void header_clicks_sort_data();
    void header_clicks_sort();
    void dragged_weights_data();
    void dragged_weights();
    void wrap_lengths_data();
    void wrap_lengths();
    void drag_gestures_data();
    void drag_gestures();
    void selection_follows_its_entry_through_sorts();
    void detail_runs_data();
    void detail_runs();
    void detail_styles();
    void adoption_keeps_the_entry_selected();
    void refused_adoption_changes_nothing();
    void language_switch_keeps_sort_and_widths();
    void proposal_instruction_tab();
};

void TestProposalsView::sort_order_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("reverse");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QList<int>>("order");
    // Titles are sorted in the display language, which is why the same key gives another order in
    // the English row.
    QTest::newRow("title, German") << "title" << false << "de" << QList<int>{0, 3, 4, 5, 2, 1};
    QTest::newRow("title, English") << "title" << false << "en" << QList<int>{3, 5, 4, 2, 1, 0};
    QTest::newRow("title descending, German") << "title" << true << "de" << QList<int>{1, 2, 5, 4, 3, 0};
    // Entries 0 and 5 have the same target; the stable order keeps 0 before 5.
    QTest::newRow("target keeps equal keys in catalogue order")
        << "target" << false << "de" << QList<int>{0, 5, 4, 1, 3, 2};
    // Descending still has 0 before 5. Reversing the ascending list would end in 5, 0, so the sort
    // has to compare the other way round and stay stable.
    QTest::newRow("target descending is no reversed list")
        << "target" << true << "de" << QList<int>{2, 3, 1, 4, 0, 5};
    QTest::newRow("target is the same in English")
        << "target" << false << "en" << QList<int>{0, 5, 4, 1, 3, 2};
    QTest::newRow("area, German") << "area" << false << "de" << QList<int>{0, 1, 5, 3, 4, 2};
    QTest::newRow("area, English") << "area" << false << "en" << QList<int>{1, 5, 3, 0, 4, 2};
    // A key that matches no column falls back to the title order of the first row instead of
    // failing.
    QTest::newRow("unknown key sorts by title") << "other" << false << "de" << QList<int>{0, 3, 4, 5, 2, 1};
}

void TestProposalsView::sort_order()
{
    QFETCH(QString, key);
    QFETCH(bool, reverse);
    QFETCH(QString, lang);
    QFETCH(QList<int>, order);
    QCOMPARE(ProposalsView::sorted_indices(key, reverse, lang_from_value(lang)), order);
}

void TestProposalsView::header_clicks_sort_data()
{
    QTest::addColumn<QList<int>>("clicks");
    QTest::addColumn<QList<int>>("order");
    QTest::newRow("nothing clicked") << QList<int>{} << QList<int>{0, 3, 4, 5, 2, 1};
    // The table starts sorted by title, so the first click on that header already reverses it.
    QTest::newRow("title again turns descending") << QList<int>{0} << QList<int>{1, 2, 5, 4, 3, 0};
    QTest::newRow("title twice is ascending") << QList<int>{0, 0} << QList<int>{0, 3, 4, 5, 2, 1};
    // The first click leaves the title descending; the new column must not inherit that direction.
    QTest::newRow("another column starts ascending") << QList<int>{0, 2} << QList<int>{0, 5, 4, 1, 3, 2};
    QTest::newRow("area toggles") << QList<int>{1, 1} << QList<int>{2, 4, 3, 5, 1, 0};
}

void TestProposalsView::header_clicks_sort()
{
    QFETCH(QList<int>, clicks);
    QFETCH(QList<int>, order);
    Session s;
    s.start();
    // With no moves the gesture is a click. Each one toggles the current column or switches to
    // another, so the order of the list matters.
    for (const int column : clicks)
        s.drag_header(column, {});
    QCOMPARE(s.view()->row_indices(), order);
    // The rows shown and the order the view reports must agree, since rows are translated back to
    // entries through it.
    QCOMPARE(s.view()->proposal_sorted_indices(), order);
}

void TestProposalsView::dragged_weights_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("delta");
    QTest::addColumn<QList<double>>("weights");  // empty: nothing changes
    QTest::addColumn<QList<int>>("stretch");
    // Starting from {2, 1, 1}, 140 pixels are worth one unit of weight, so -70 moves 0.5 from the
    // title to the area. The third column is untouched.
    QTest::newRow("70 to the left") << 0 << -70 << QList<double>{1.5, 1.5, 1.0} << QList<int>{150, 150, 100};
    // 280 pixels give 4 and -1. The negative one is raised to 0.45, then both are scaled by 3 /
    // 4.45 so that the pair keeps its sum of 3. That yields about 2.697 and 0.303, so the result
    // may lie below 0.45. Stretch factors are cut, not rounded: 269 and 30.
    QTest::newRow("280 to the right ends below the floor")
        << 0 << 280 << QList<double>{4.0 * 3.0 / 4.45, 0.45 * 3.0 / 4.45, 1.0} << QList<int>{269, 30, 100};
    // A header trades weight with its right neighbour only, so the title keeps its 2.0.
    QTest::newRow("area header moves weight to the target")
        << 1 << 70 << QList<double>{2.0, 1.5, 0.5} << QList<int>{200, 150, 50};
    // Travel has to exceed two pixels in either direction, which keeps a slightly shaky click a
    // click.
    QTest::newRow("two pixels are no drag") << 0 << 2 << QList<double>{} << QList<int>{};
    QTest::newRow("minus two pixels are no drag") << 0 << -2 << QList<double>{} << QList<int>{};
    // Just over the limit: the full three pixels count, not only the one beyond it. 1 - 3 / 140 is
    // about 0.979 and becomes 97.
    QTest::newRow("three pixels are")
        << 0 << 3 << QList<double>{2.0 + 3 / 140.0, 1.0 - 3 / 140.0, 1.0} << QList<int>{202, 97, 100};
    // The last column has no right neighbour to trade with, so no distance changes anything.
    QTest::newRow("the last header never resizes") << 2 << -100 << QList<double>{} << QList<int>{};
}

void TestProposalsView::dragged_weights()
{
    QFETCH(int, column);
    QFETCH(int, delta);
    QFETCH(QList<double>, weights);
    QFETCH(QList<int>, stretch);
    // An empty optional means "no drag" and is different from a list of unchanged weights; callers
    // can tell a click from a resize by it.
    const std::optional<QList<double>> result =
        ProposalsView::dragged_weights({2.0, 1.0, 1.0}, column, delta);
    if (weights.isEmpty()) {
        QVERIFY(!result);
        return;
    }
    QVERIFY(result);
    QVERIFY2(near(*result, weights),
             qPrintable(QStringLiteral("%1 %2 %3").arg((*result)[0]).arg((*result)[1]).arg((*result)[2])));
    QCOMPARE(ProposalsView::stretch_weights(*result), stretch);
}

void TestProposalsView::wrap_lengths_data()
{
    QTest::addColumn<QList<double>>("weights");
    QTest::addColumn<int>("width");
    QTest::addColumn<QList<int>>("wraps");
    // The numbers fit a usable width of 600 - 32 = 568, shared by weight, less 18 per cell: 568 /
    // 2 - 18 = 266 and 568 / 4 - 18 = 124.
    QTest::newRow("canvas 600") << QList<double>{2, 1, 1} << 600 << QList<int>{266, 124, 124};
    // Here 208 is usable. The title gets 104 - 18 = 86, while the others would get 34 and are held
    // at the minimum of 70.
    QTest::newRow("canvas 240") << QList<double>{2, 1, 1} << 240 << QList<int>{86, 70, 70};
    // 100 - 32 would leave 68, so 180 is used instead: 90 - 18 = 72 for the title, and the minimum
    // of 70 for the rest.
    QTest::newRow("usable never below 180") << QList<double>{2, 1, 1} << 100 << QList<int>{72, 70, 70};
    // The share follows the dragged weights: 568 * 1.5 / 4 = 213, less 18 gives 195.
    QTest::newRow("dragged weights") << QList<double>{1.5, 1.5, 1.0} << 600 << QList<int>{195, 195, 124};
}

void TestProposalsView::wrap_lengths()
{
    QFETCH(QList<double>, weights);
    QFETCH(int, width);
    QFETCH(QList<int>, wraps);
    QCOMPARE(ProposalsView::wrap_lengths(weights, width), wraps);
}

void TestProposalsView::drag_gestures_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<QList<int>>("moves");
    QTest::addColumn<QList<double>>("weights");
    QTest::addColumn<QList<int>>("order");
    const QList<int> initial{0, 3, 4, 5, 2, 1};
    // Below the drag limit the gesture counts as a click, so the title order turns descending and
    // the weights stay.
    QTest::newRow("two pixels of travel sort")
        << 0 << QList<int>{2} << QList<double>{2, 1, 1} << QList<int>{1, 2, 5, 4, 3, 0};
    QTest::newRow("three pixels resize and do not sort")
        << 0 << QList<int>{3} << QList<double>{2 + 3 / 140.0, 1 - 3 / 140.0, 1} << initial;
    // The second move is back within the limit and changes nothing, so the widths of -70 remain.
    // The gesture is still a drag, and the release must not sort.
    QTest::newRow("coming back keeps the last widths")
        << 0 << QList<int>{-70, -1} << QList<double>{1.5, 1.5, 1} << initial;
    // Each move starts again from the weights at the press. Adding the moves up would mean -280
    // pixels and very different widths.
    QTest::newRow("weights always from the press")
        << 0 << QList<int>{-70, -140, -70} << QList<double>{1.5, 1.5, 1} << initial;
    // This header cannot resize, so even 200 pixels of travel end as a click that sorts by target.
    QTest::newRow("target header sorts however far it travels")
        << 2 << QList<int>{-200} << QList<double>{2, 1, 1} << QList<int>{0, 5, 4, 1, 3, 2};
}

void TestProposalsView::drag_gestures()
{
    QFETCH(int, column);
    QFETCH(QList<int>, moves);
    QFETCH(QList<double>, weights);
    QFETCH(QList<int>, order);
    Session s;
    s.start();
    s.drag_header(column, moves);
    QVERIFY(near(s.weights(), weights));
    QCOMPARE(s.view()->row_indices(), order);
    // The table has to receive the new factors as well; stored weights alone would not change what
    // is on screen.
    QCOMPARE(s.view()->table()->stretch(), ProposalsView::stretch_weights(weights));
}

void TestProposalsView::selection_follows_its_entry_through_sorts()
{
    Session s;
    s.start();
    QCOMPARE(s.view()->selected_proposal_index(), 0);
    QCOMPARE(s.selected_rows(), QList<int>{0});
    // Cell positions are useful only once the layout has given the table a size, so wait for that
    // before computing where to click.
    QTRY_VERIFY(s.view()->table()->viewport()->height() > 0);
    // Entry 2 stands in row 4 by German title; a click on its area cell selects it.
    QTest::mouseClick(s.view()->table()->viewport(), Qt::LeftButton, {},
                      s.view()->table()->cell_rect(4, 1).center());
    QCOMPARE(s.view()->selected_proposal_index(), 2);
    QCOMPARE(s.selected_rows(), QList<int>{4});
    // In target order entry 2 moves from row 4 to row 5. The selected index stays 2 and only the
    // highlighted row changes.
    s.view()->sort_proposals(QStringLiteral("target"));
    QCOMPARE(s.view()->selected_proposal_index(), 2);
    QCOMPARE(s.selected_rows(), QList<int>{5});
    QCOMPARE(s.view()->selection_label()->text(),
             QStringLiteral("Ausgewählt: Webseiten, Berichte und Tabellen"));
}

// The rule text is taken from the catalogue while the labels are spelled out, so editing that rule
// does not break these rows but changing the layout does.
void TestProposalsView::detail_runs_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("text");
    QTest::newRow("German")
        << "de"
        << "Arbeitsweise für E:\\codex-Projekte\n"
           "Status: Entwurf aus Erinnerungen. Nicht verbindlich, bis ausdrücklich angenommen.\n"
           "Bereich: Allgemeine Codex-Arbeit\nEmpfohlene Ziel-Datei: AGENTS.md\n"
           "Quelle/Herkunft: Erinnerung: E:-Workspace, End-to-End-Arbeit, konkrete Verifikation."
           "\n\nWarum\n"
           "Diese Regel bündelt wiederkehrende Erwartungen an Speicherort, Prüfung und Abschluss."
           "\n\nVorgeschlagene Anweisung\n" +
               MEMORY_PROPOSAL_SETS()[0].rule_de +
               "\n\nRisiko, falls falsch übernommen\n"
               "Zu breit, wenn ein Installer oder eine echte App-Runtime absichtlich "
               "%LOCALAPPDATA% nutzen muss.\n";
    QTest::newRow("English")
        << "en"
        << "Working style for E:\\codex projects\n"
           "Status: Draft from memories. Not binding until explicitly accepted.\n"
           "Area: General Codex work\nSuggested target file: AGENTS.md\n"
           "Source/origin: Memory: E: workspace, end-to-end execution, concrete verification."
           "\n\nWhy\n"
           "This rule bundles recurring expectations for storage location, verification, and "
           "closeout.\n\nProposed instruction\n" +
               MEMORY_PROPOSAL_SETS()[0].rule_en +
               "\n\nRisk if accepted incorrectly\n"
               "Too broad if an installer or real app runtime intentionally needs "
               "%LOCALAPPDATA%.\n";
}

void TestProposalsView::detail_runs()
{
    QFETCH(QString, lang);
    QFETCH(QString, text);
    const QList<ProposalsView::Run> runs =
        ProposalsView::detail_runs(MEMORY_PROPOSAL_SETS()[0], lang_from_value(lang));
    QString joined;
    QList<ProposalsView::Style> styles;
    for (const ProposalsView::Run& run : runs) {
        joined += run.text;
        styles << run.style;
    }
    // Joined without separators: line breaks belong to the runs themselves and have to add up
    // exactly.
    QCOMPARE(joined, text);
    using S = ProposalsView::Style;
    // Fixes how the text is cut into runs. The status line and the block of area, target and
    // source are two separate Meta runs, and only the risk heading is a Warning.
    QCOMPARE(styles, (QList<S>{S::Title, S::Meta, S::Meta, S::Heading, S::Body, S::Heading, S::Body,
                               S::Warning, S::Body}));

    // The window selects entry 0 at the start, so its detail pane must show the same text that was
    // built directly above.
    Session s;
    s.start(lang);
    QCOMPARE(s.view()->detail()->toPlainText(), text);
    QVERIFY(s.view()->detail()->isReadOnly());
    QVERIFY(s.view()->adopt_button()->isEnabled());
}

// Looks at the formats in the finished document, one sample block for each kind of run. A
// multi-line run becomes several blocks, so the numbers below shift when a line is added to the
// text.
void TestProposalsView::detail_styles()
{
    Session s;
    s.start();
    QTextDocument* document = s.view()->detail()->document();
    struct Expect {
        int block;
        int points;
        bool bold;
        QString foreground;
        QString background;  // empty: none
        int above;
        int below;
    };
    // Blocks: 0 title, 1 status, 2-5 area/target/source/empty, 6 why heading, 7 why, 8 empty,
    // 9 rule heading, 10 rule, 11 empty, 12 risk heading, 13 risk.
    const QList<Expect> expected = {
        {0, 15, true, "#003c74", "", 4, 8},        {1, 9, false, "#555555", "#f4f1dd", 0, 4},
        {5, 9, false, "#555555", "#f4f1dd", 0, 4}, {6, 11, true, "#003c74", "", 8, 3},
        {7, 10, false, "#111111", "", 3, 5},       {12, 11, true, "#7a3e00", "#fff4c2", 8, 3},
        {13, 10, false, "#111111", "", 3, 5},
    };
    for (const Expect& e : expected) {
        const QTextBlock block = document->findBlockByNumber(e.block);
        QVERIFY(block.isValid());
        const QTextBlockFormat format = block.blockFormat();
        QCOMPARE(int(format.topMargin()), e.above);
        QCOMPARE(int(format.bottomMargin()), e.below);
        // An unset background still returns a default brush, so its absence can be told only by
        // asking for the property.
        if (e.background.isEmpty())
            QVERIFY2(!format.hasProperty(QTextFormat::BackgroundBrush), qPrintable(block.text()));
        else
            QCOMPARE(format.background().color(), QColor(e.background));
        // An empty block has no character whose font could be read; its margins and shading have
        // been checked by now.
        if (block.text().isEmpty())
            continue;
        QTextCursor cursor(block);
        // charFormat() describes the character before the cursor, so the cursor steps past the
        // first one to read its format.
        cursor.movePosition(QTextCursor::NextCharacter);
        const QTextCharFormat chars = cursor.charFormat();
        QCOMPARE(chars.font().pointSize(), e.points);
        QCOMPARE(chars.font().bold(), e.bold);
        QCOMPARE(chars.foreground().color(), QColor(e.foreground));
    }
    // The empty line that ends the meta run is shaded too.
    QCOMPARE(document->findBlockByNumber(5).text(), QString());
}

// Adoption rewrites a target file and refreshes the window, and neither may disturb the sort order
// or the selection.
void TestProposalsView::adoption_keeps_the_entry_selected()
{
    Session s;
    s.start();
    s.view()->sort_proposals(QStringLiteral("target"));
    s.view()->select_proposal(1);
    s.view()->adopt_button()->click();
    QCOMPARE(s.prompter.last(QStringLiteral("question"))->title, QStringLiteral("Vorschlag übernehmen?"));
    QVERIFY(decode_text(s.root.read(QStringLiteral("APP-BAUEN.md")))
                .contains(QStringLiteral("## Vorschlag aus Erinnerungen: Windows-App, Setup und Release")));
    QCOMPARE(s.view()->selected_proposal_index(), 1);
    // Entry 1 stands in row 3 of the target order, before and after the adoption.
    QCOMPARE(s.view()->row_indices(), (QList<int>{0, 5, 4, 1, 3, 2}));
    QCOMPARE(s.selected_rows(), QList<int>{3});
    // Built from the pinned time and the title, so it matches only if the adoption takes its time
    // from the same clock.
    const QString id = make_correction_id(PINNED, MEMORY_PROPOSAL_SETS()[1].title_de);
    QCOMPARE(s.gui->status_text(), "Erinnerungsvorschlag übernommen. Backup-Aufbewahrung: 7 Tage. ID: " + id);
    QCOMPARE(s.prompter.last(QStringLiteral("info"))->title, QStringLiteral("Übernommen"));
    // The history list lives on another tab; its new entry shows that adoption informs the other
    // views.
    QTreeWidget* history = s.gui->contradictions_view()->history_list();
    QCOMPARE(history->topLevelItemCount(), 1);
    QCOMPARE(history->topLevelItem(0)->text(2),
             "Erinnerungsvorschlag: " + MEMORY_PROPOSAL_SETS()[1].title_de);
}

void TestProposalsView::refused_adoption_changes_nothing()
{
    Session s;
    s.start(QStringLiteral("en"));
    // Removed after the window has opened, so the target must be looked up at the moment of
    // adoption and not taken from the start.
    QFile::remove(s.root.file(QStringLiteral("WEBSEITE-BAUEN.md")));
    s.view()->select_proposal(3);
    s.view()->adopt_button()->click();
    // A single error and no question: the missing file is noticed before the user is asked to
    // confirm.
    QCOMPARE(s.prompter.kinds(), QStringList{"error"});
    QCOMPARE(s.prompter.last(QStringLiteral("error"))->title, QStringLiteral("Target file missing"));
    QCOMPARE(decode_text(s.root.read(QStringLiteral("APP-BAUEN.md"))), QStringLiteral("# App\n- Bauen.\n"));
    QCOMPARE(s.view()->selected_proposal_index(), 3);
}

void TestProposalsView::language_switch_keeps_sort_and_widths()
{
    Session s;
    s.start();
    // The first call selects the area column ascending and the second turns it descending.
    s.view()->sort_proposals(QStringLiteral("area"));
    s.view()->sort_proposals(QStringLiteral("area"));
    // A drag of 70 pixels resizes only, so the area order set above survives it.
    s.drag_header(0, {-70});
    s.view()->select_proposal(4);
    // The order is computed anew with English names: ascending by area is {1, 5, 3, 0, 4, 2}, and
    // descending is its reverse. The selection does not survive: entry 4 gives way to entry 0,
    // which now stands in row 2.
    s.gui->set_language(QStringLiteral("en"));
    // Area descending by the English areas; entry 0 selected again.
    QCOMPARE(s.view()->row_indices(), (QList<int>{2, 4, 0, 3, 5, 1}));
    QCOMPARE(s.view()->selected_proposal_index(), 0);
    QCOMPARE(s.selected_rows(), QList<int>{2});
    // The widths come from the drag before the switch, so they must be carried over to the new
    // table.
    QVERIFY(near(s.weights(), {1.5, 1.5, 1.0}));
    QCOMPARE(s.view()->table()->stretch(), (QList<int>{150, 150, 100}));
    QCOMPARE(s.view()->header_cell(1)->text(), QStringLiteral("Area"));
    QCOMPARE(s.view()->selection_label()->text(),
             QStringLiteral("Selected: Working style for E:\\codex projects"));
}

void TestProposalsView::proposal_instruction_tab()
{
    Session s;
    s.start();
    // The cast yields null if the page is another kind of widget, so the check below also fixes
    // the type of the tab.
    auto* tab = qobject_cast<QPlainTextEdit*>(s.gui->page(tab_key::PROPOSAL_INSTRUCTION));
    QVERIFY(tab);
    QVERIFY(tab->isReadOnly());
    QCOMPARE(tab->toPlainText(), s.gui->proposal_instruction_text());
    // Without this the comparison above would also pass if both texts were empty.
    QVERIFY(!tab->toPlainText().isEmpty());
}

QTEST_MAIN(TestProposalsView)
#include "tst_proposals_view.moc"
