// What a screen reader or a UI automation tool sees of the window: a name and a fitting role
// for every control, and the rows of the painted tables as table cells.
#include "support/gui_session.h"

#include "ui/cell_table.h"
#include "ui/contradictions_view.h"
#include "ui/contrast_table.h"
#include "ui/contrast_view.h"
#include "ui/instruction_gui.h"
#include "ui/main_frame.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>

using namespace leitkern;

namespace {

// Gives the failure lists a readable entry such as "QLineEdit (search)"; a widget without an
// object name shows empty parentheses.
QString describe(QWidget* widget)
{
    return QStringLiteral("%1 (%2)").arg(QString::fromLatin1(widget->metaObject()->className()),
                                         widget->objectName());
}

// Picks the widgets that need a name and a role of their own. The exclusions have to come before
// the casts, because a QHeaderView is itself a QAbstractScrollArea and would otherwise count as a
// control.
bool is_control(QWidget* widget)
{
    // Qt's own inner parts (a spin box's line edit, a tree's header) are read through the
    // control they belong to.
    if (widget->objectName().startsWith(QLatin1String("qt_")) || qobject_cast<QHeaderView*>(widget))
        return false;
    // The casts name base classes, so subclasses are covered too: check boxes through
    // QAbstractButton, text editors and item views through QAbstractScrollArea. Labels and plain
    // containers match none of them.
    return qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
           qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractScrollArea*>(widget);
}

}  // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills the rows for the slot of
// the same name.
class TestAccessibility : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void every_control_has_a_name_and_a_role_data()
    {
        // Two languages times nine tabs give 18 rows, tagged with language and tab key. A tab
        // whose key is not in the list below is not opened by this test.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("tab");
        for (const char* lang : {"de", "en"}) {
            for (const QString& tab : {tab_key::EDIT, tab_key::DIFFERENCES, tab_key::CONTRADICTIONS,
                                       tab_key::QUESTIONS, tab_key::PERFECT, tab_key::PROPOSALS,
                                       tab_key::PROPOSAL_INSTRUCTION, tab_key::HELP, tab_key::SIDE_BY_SIDE})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(lang), tab)))
                    << QString::fromLatin1(lang) << tab;
        }
    }

    // Gathers the offenders first and judges them after the loop, so one failing run lists them
    // together instead of stopping at the first.
    void every_control_has_a_name_and_a_role()
    {
        QFETCH(QString, lang);
        QFETCH(QString, tab);
        GuiSession s;
        s.start(lang);
        s.gui->select_tab(tab);
        // Handles pending show and layout events, so that isVisible() below reflects the tab just
        // selected.
        QCoreApplication::processEvents();
        QStringList unnamed;
        QStringList without_role;
        for (QWidget* widget : s.gui->window()->findChildren<QWidget*>()) {
            // Widgets on pages that are not showing report isVisible() as false, so a row covers
            // the selected page and the parts of the window around it.
            if (!widget->isVisible() || !is_control(widget))
                continue;
            // Qt's accessibility cache owns the interface; it must not be deleted here.
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(widget);
            QVERIFY(face);
            // A name made of blanks counts as missing.
            if (face->text(QAccessible::Name).trimmed().isEmpty())
                unnamed << describe(widget);
            // Client is the role QAccessibleWidget falls back to when none is given, so it says as
            // little about a control as NoRole.
            if (face->role() == QAccessible::Client || face->role() == QAccessible::NoRole)
                without_role << describe(widget);
        }
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
        QVERIFY2(without_role.isEmpty(), qPrintable(without_role.join(QStringLiteral(", "))));
    }

    void tab_buttons_are_page_tabs_that_can_be_pressed()
    {
        GuiSession s;
        s.start(QStringLiteral("en"));
        QPushButton* help = nullptr;
        for (const auto& [page, button] : s.gui->frame()->visible_tabs()) {
            QAccessibleInterface* face = QAccessible::queryAccessibleInterface(button);
            QCOMPARE(face->role(), QAccessible::PageTab);
            QCOMPARE(face->text(QAccessible::Name), button->text());
            // The state holds one-bit integer fields; the cast gives QCOMPARE the same type on
            // both sides.
            QCOMPARE(bool(face->state().selected), page == s.gui->frame()->current_page());
            if (page == s.gui->page(tab_key::HELP))
                help = button;
        }
        QVERIFY(help);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(help);
        QVERIFY(face->actionInterface());
        // Presses through the interface, as an automation tool would, with no mouse event
        // involved. The page must change all the same.
        face->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(s.gui->frame()->current_page(), s.gui->page(tab_key::HELP));
        // Asks the interface obtained before the press, so the state has to follow the current
        // page.
        QVERIFY(face->state().selected);
    }

    void table_rows_are_readable_as_cells()
    {
        GuiSession s;
        s.root.write_text(QStringLiteral("web/AGENTS.md"), QStringLiteral("# Web\n- Nutze Tabs.\n"));
        s.start(QStringLiteral("de"));
        s.gui->refresh_all_data();
        s.gui->select_tab(tab_key::SIDE_BY_SIDE);
        QCoreApplication::processEvents();

        auto* contrast = s.gui->window()->findChild<ContrastTable*>();
        QVERIFY(contrast);
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(contrast);
        QCOMPARE(face->role(), QAccessible::Table);
        QAccessibleTableInterface* table = face->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->rowCount(), contrast->row_count());
        QCOMPARE(table->columnCount(), 2);
        QVERIFY(contrast->row_count() > 0);
        for (int row = 0; row < contrast->row_count(); ++row) {
            QAccessibleInterface* left = table->cellAt(row, 0);
            QAccessibleInterface* right = table->cellAt(row, 1);
            QVERIFY(left && right);
            QCOMPARE(left->role(), QAccessible::Cell);
            QCOMPARE(left->text(QAccessible::Name), contrast->rows().at(row).left);
            QCOMPARE(right->text(QAccessible::Name), contrast->rows().at(row).right);
            // Tools also walk upwards, so a cell has to lead back to the very interface of its
            // table.
            QCOMPARE(left->parent(), face);
        }
        // Children are counted row by row without header cells: cell (row, column) is child 2 *
        // row + column, so (1, 1) is child 3.
        QCOMPARE(face->childCount(), 2 * contrast->row_count());
        QCOMPARE(face->indexOfChild(table->cellAt(1, 1)), 3);

        // New rows replace the old cells: nothing stale is read out.
        s.gui->select_tab(tab_key::CONTRADICTIONS);
        QCoreApplication::processEvents();
        auto* issues = s.gui->window()->findChild<CellTable*>();
        QVERIFY(issues);
        // This interface is kept across set_rows() below, which is how the test shows that it
        // reads the current rows.
        QAccessibleTableInterface* issue_table =
            QAccessible::queryAccessibleInterface(issues)->tableInterface();
        QVERIFY(issue_table);
        QCOMPARE(issue_table->rowCount(), issues->row_count());
        QCOMPARE(issue_table->columnCount(), 3);
        if (issues->row_count() > 0)
            QCOMPARE(issue_table->cellAt(0, 2)->text(QAccessible::Name), issues->row(0).cells.at(2));
        issues->set_rows({CellTable::Row{{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}}});
        QCOMPARE(issue_table->rowCount(), 1);
        QCOMPARE(issue_table->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("b"));
        // A position past the last row gives null, not a cell left over from the earlier rows.
        QVERIFY(!issue_table->cellAt(1, 1));
    }
};

QTEST_MAIN(TestAccessibility)
#include "tst_accessibility.moc"
