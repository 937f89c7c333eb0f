/*
 * Drives the repetitions window of the real main window from end to end and checks what it shows,
 * opens and writes. Except for the test of the plain search functions, each test builds its own
 * Session: the constructor writes five small instruction files into a temporary root, start()
 * opens the main window in a language, and open() goes through the menu and waits until the first
 * analysis is done. The tests then click and type like a user and compare the table model, the
 * editor, the files on disk and the questions logged by the scripted prompter. The expected
 * counts, line numbers and project names follow from the texts written by Session, so a change to
 * those texts moves numbers in many tests.
 */
#include "support/gui_session.h"
#include "support/scripted_prompter.h"
#include "support/temp_root.h"
#include "support/tip_text.h"

#include "app/settings.h"
#include "ui/editor_tab.h"
#include "ui/file_tree.h"
#include "ui/instruction_gui.h"
#include "ui/repeat_table_model.h"
#include "ui/repetitions_window.h"
#include "ui/tooltip.h"

#include <QAccessible>
#include <QAction>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTest>
#include <QThreadPool>
#include <QTreeWidget>

#include <memory>

using namespace leitkern;

namespace {

const QString TESTS = QStringLiteral("- Immer die Tests vor dem Commit ausführen.");
// The root file holds this line and alpha repeats it, which makes it the one row that repeats a
// central rule. It counts 1 project, since the root is not counted as one.
const QString BACKUP = QStringLiteral("- Vor dem Überschreiben eine Sicherung anlegen.");
// The two release rules differ in their last word only, so they form one group by meaning.
// RELEASE_A also stands word for word in alpha and gamma, so the same wording appears a second
// time as a plain repeated row with 2 projects.
const QString RELEASE_A = QStringLiteral("- Vor jedem Release die Versionsnummer erhöhen und prüfen.");
const QString RELEASE_B = QStringLiteral("- Vor jedem Release die Versionsnummer erhöhen und testen.");
const QString COMMITS = QStringLiteral("- Commits klein und einzeln halten.");
// Stands once in beta and ten times in delta: 2 projects but 11 occurrences. That gap is what
// tells a count of projects from a count of lines.
const QString SHORT = QStringLiteral("- Kurze Antworten geben.");

// Four projects with known repetitions; delta repeats one line often, so the occurrences
// reach two digits.
struct Session : GuiSession {
    Session()
    {
        root.write_text(QStringLiteral("AGENTS.md"), QStringLiteral("# Kern\n") + BACKUP + QLatin1Char('\n'));
        root.write_text(QStringLiteral("alpha/AGENTS.md"),
                        QStringLiteral("# Alpha\n%1\n%2\n%3\n").arg(TESTS, BACKUP, RELEASE_A));
        root.write_text(QStringLiteral("beta/AGENTS.md"),
                        QStringLiteral("# Beta\n%1\n%2\n%3\n%4\n").arg(RELEASE_B, TESTS, COMMITS, SHORT));
        root.write_text(QStringLiteral("gamma/AGENTS.md"),
                        QStringLiteral("# Gamma\n%1\n%2\n%3\n").arg(COMMITS, TESTS, RELEASE_A));
        // The sum is turned into a QString first because, with Qt's string builder switched on,
        // the plus sign yields a helper type that has no repeated().
        root.write_text(QStringLiteral("delta/AGENTS.md"),
                        QStringLiteral("# Delta\n") + QString(SHORT + QLatin1Char('\n')).repeated(10));
    }
    void start(const QString& lang = QStringLiteral("de")) { open_window(lang); }

    // Opens the window through its menu entry and waits for the first analysis.
    RepetitionsWindow* open()
    {
        // Menu 1, entry 0 is the second menu's first action. Going by position and not by label
        // lets the same helper serve both languages.
        QAction* entry = menu_entry(1, 0);
        if (!entry)
            return nullptr;
        entry->trigger();
        RepetitionsWindow* window = gui->repetitions_window();
        // The analysis finishes later through the event loop, so qWaitFor keeps events running
        // until analysing() is false. A timeout gives null, as a missing window does, and callers
        // check the result before they use it.
        if (!window || !QTest::qWaitFor([window] { return !window->analysing(); }))
            return nullptr;
        return window;
    }

    QAction* menu_entry(int menu, int entry) const
    {
        const QList<QAction*> menus = gui->window()->menuBar()->actions();
        // An action in the menu bar need not carry a menu, so both the position and the menu are
        // checked before the menu is used.
        if (menu >= menus.size() || !menus[menu]->menu())
            return nullptr;
        // value() returns a null action for a position past the end, where at() would assert.
        return menus[menu]->menu()->actions().value(entry);
    }

    // Looks the index up anew on each call instead of keeping it, because saving or lifting a rule
    // can have the catalogue read again.
    int record(const QString& relative) const { return gui->catalogue().index_of(root.file(relative)); }

    QMap<QString, QByteArray> files() const
    {
        // Raw bytes are kept, not decoded text, so comparing two of these maps also notices a
        // changed line ending or encoding. The map covers the five files the constructor writes; a
        // new fixture file has to be added to this list as well.
        QMap<QString, QByteArray> out;
        for (const char* name :
             {"AGENTS.md", "alpha/AGENTS.md", "beta/AGENTS.md", "gamma/AGENTS.md", "delta/AGENTS.md"})
            out.insert(QString::fromLatin1(name), root.read(QString::fromLatin1(name)));
        return out;
    }
};

// The shown rows as "kind projects wording".
QStringList shown_rows(const RepetitionsWindow* window)
{
    QStringList rows;
    // This is the model after filtering and sorting, so the strings come out in the order on
    // screen. For the TESTS line in German the result is "wiederholt, nicht zentral 3 immer die
    // tests vor dem commit ausführen."
    const QAbstractItemModel* model = window->shown_rows();
    for (int r = 0; r < model->rowCount(); ++r) {
        rows << model->index(r, RepeatTableModel::KIND).data().toString() + QLatin1Char(' ') +
                    model->index(r, RepeatTableModel::PROJECTS).data().toString() + QLatin1Char(' ') +
                    model->index(r, RepeatTableModel::WORDING).data().toString();
    }
    return rows;
}

// Searches all rows, even those the filter hides. The kind is needed as well as the wording, since
// "vor jedem release" starts both a repeated row and a meaning row. Wordings are stored in lower
// case and without the list dash, so the start must be given that way. Without a match the id is
// empty.
QString id_of(const RepetitionsWindow* window, RepeatKind kind, const QString& wording_start)
{
    for (const RepeatRow& row : window->rows()) {
        if (row.kind == kind && row.wording.startsWith(wording_start))
            return row.id;
    }
    return {};
}

void double_click(QTreeWidget* tree, QTreeWidgetItem* item)
{
    // The item has to be scrolled into view first: the rectangle of an item outside the viewport
    // would put the click where no item is hit.
    tree->scrollToItem(item);
    const QPoint at = tree->visualItemRect(item).center();
    // Item views take mouse events on their viewport, not on the tree itself. The single click
    // comes first, as with a real mouse, so the item is already current when the double click
    // activates it.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
}

}  // namespace

// Qt Test pairs each slot with the slot of the same name ending in _data and runs it once for each
// row added there. As every run makes its own session, a file changed or a filter typed in one run
// cannot reach the next.
class TestRepetitionsWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void menu_entry_opens_one_window_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("menu");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("kind");
        QTest::newRow("German") << "de"
                                << "&Extras"
                                << "&Wiederholungen…"
                                << "Wiederholungen"
                                << "wiederholt, nicht zentral";
        QTest::newRow("English") << "en"
                                 << "&Tools"
                                 << "&Repetitions…"
                                 << "Repetitions"
                                 << "repeated, not central";
    }
    void menu_entry_opens_one_window()
    {
        QFETCH(QString, lang);
        QFETCH(QString, menu);
        QFETCH(QString, entry);
        QFETCH(QString, title);
        QFETCH(QString, kind);
        Session s;
        s.start(lang);
        QCOMPARE(s.gui->window()->menuBar()->actions().at(1)->text(), menu);
        QCOMPARE(s.menu_entry(1, 0)->text(), entry);

        RepetitionsWindow* window = s.open();
        QVERIFY(window);
        QVERIFY(window->isVisible());
        // The window has the main window as its parent and is still a top-level window. The parent
        // gives it an owner and makes it findable by findChildren; being non-modal keeps the main
        // window usable.
        QVERIFY(window->isWindow());
        QCOMPARE(window->parentWidget(), s.gui->window());
        QCOMPARE(window->windowModality(), Qt::NonModal);
        QCOMPARE(window->windowTitle(), title);
        QCOMPARE(shown_rows(window).first(),
                 kind + QStringLiteral(" 3 immer die tests vor dem commit ausführen."));

        // The main window stays usable while it is open.
        s.gui->load_record(s.record(QStringLiteral("beta/AGENTS.md")));
        QCOMPARE(s.gui->current()->path, s.root.file(QStringLiteral("beta/AGENTS.md")));

        // Triggering the entry again must bring back the same object. The count of child windows
        // also rules out a second window that the accessor would not report.
        s.menu_entry(1, 0)->trigger();
        QCOMPARE(s.gui->repetitions_window(), window);
        QCOMPARE(s.gui->window()->findChildren<RepetitionsWindow*>().size(), 1);
    }

    void rows_of_every_kind()
    {
        Session s;
        s.start();
        RepetitionsWindow* window = s.open();
        QVERIFY(window);
        // The order is part of the check. Rows with more projects come first: 3, 3, 2, 2, 2, 1.
        // The release rule appears twice, as a meaning group over alpha, beta and gamma and as an
        // exact repetition in alpha and gamma.
        QCOMPARE(shown_rows(window),
                 (QStringList{
                     "wiederholt, nicht zentral 3 immer die tests vor dem commit ausführen.",
                     "sinngleich 3 vor jedem release die versionsnummer erhöhen und prüfen.",
                     "wiederholt, nicht zentral 2 commits klein und einzeln halten.",
                     "wiederholt, nicht zentral 2 kurze antworten geben.",
                     "wiederholt, nicht zentral 2 vor jedem release die versionsnummer erhöhen und prüfen.",
                     "wiederholt Leitkerne 1 vor dem überschreiben eine sicherung anlegen.",
                 }));
        QVERIFY(window->summary()->text().startsWith(QStringLiteral("6 Zeilen")));
        // A screen reader reads the summary's name and its text.
        QCOMPARE(window->summary()->accessibleDescription(), window->summary()->text());
        // Asks the accessibility interface as well as the widget property, since the interface is
        // what assistive software reads and it could answer differently for a label.
        QCOMPARE(QAccessible::queryAccessibleInterface(window->summary())->text(QAccessible::Description),
                 window->summary()->text());
    }

    void filter_narrows_rows_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("shown");
        QTest::newRow("nothing typed") << "" << 6;
        QTest::newRow("part of a wording") << "commits" << 1;
        // Two rows hold "commit" in some form: the TESTS line with "dem commit" and the COMMITS
        // line with "commits". The lower-case "commits" above fits only the second of them.
        QTest::newRow("any letter case") << "COMMIT" << 2;
        QTest::newRow("a kind") << "sinngleich" << 1;
        // RELEASE_B is not the wording shown for its group, which is RELEASE_A. The row is found
        // only if the other wordings of the group are searched too.
        QTest::newRow("a member wording of a group") << "und testen" << 1;
        // No wording contains "delta". The match comes from the project names of the SHORT row.
        QTest::newRow("a project") << "delta" << 1;
        QTest::newRow("nothing matches") << "zzz" << 0;
    }
    void filter_narrows_rows()
    {
        QFETCH(QString, typed);
        QFETCH(int, shown);
        Session s;
        s.start();
        RepetitionsWindow* window = s.open();
        QVERIFY(window);
        QTest::keyClicks(window->filter_field(), typed);
        QCOMPARE(window->shown_rows()->rowCount(), shown);
        // The "von" form belongs to a narrowed table, so the unfiltered case is left out.
        // section() with 0 to 3 keeps the first four words, for example "2 von 6 Zeilen" for
        // "COMMIT", and ignores whatever follows.
        if (shown != 6)
            QCOMPARE(window->summary()->text().section(QLatin1Char(' '), 0, 3),
                     QStringLiteral("%1 von 6 Zeilen").arg(shown));
        window->filter_field()->clear();
        QCOMPARE(window->shown_rows()->rowCount(), 6);
    }

    void search_names_each_project_once_by_its_text()
    {
        // Names of one project made apart (one string per record) are one project; the
        // texts are folded, and a meaning row's members are searched with it.
        const auto occurrence = [](const char* project) {
            // Each call builds a new string, so the two "Alpha" entries are equal in text but do
            // not share storage. Merging by pointer instead of by text would list alpha twice.
            return RepeatOccurrence{QString::fromLatin1(project), QStringLiteral("/r/x.md"), 1, {}, 1.0};
        };
        const QList<RepeatRow> rows{
            {QStringLiteral("1"),
             RepeatKind::Repeated,
             QStringLiteral("Tests laufen"),
             2,
             {occurrence("Alpha"), occurrence("Alpha"), occurrence("Beta")},
             {}},
            {QStringLiteral("2"),
             RepeatKind::Meaning,
             QStringLiteral("immer testen"),
             2,
             {occurrence("Beta"), occurrence("Gamma")},
             {{QStringLiteral("Stets TESTEN"), 0.8, 1, {}}}},
        };
        const RepeatSearch search = repeat_search(rows, QStringLiteral("en"));
        QCOMPARE(search.projects, (QStringList{"alpha", "beta", "gamma"}));
        // The project numbers of all rows lie in one flat list, and projects_end says where each
        // row stops. Row 0 owns positions 0 to 1, numbers 0 and 1 for alpha and beta; row 1 owns
        // positions 2 to 3, numbers 1 and 2 for beta and gamma. The second "Alpha" adds nothing.
        QCOMPARE(search.row_projects, (std::vector<int>{0, 1, 1, 2}));
        QCOMPARE(search.projects_end, (std::vector<qsizetype>{2, 4}));
        // One searchable text for each row: wording, kind label and then member wordings,
        // lower-cased and separated by line breaks. The break keeps a typed phrase from matching
        // across the end of one part and the start of the next.
        QCOMPARE(search.texts, (QStringList{"tests laufen\nrepeated, not central",
                                            "immer testen\nsame meaning\nstets testen"}));
        RepeatTableModel model;
        model.set_rows(rows, QStringLiteral("en"));
        QCOMPARE(model.rows_holding(QStringLiteral("beta")), (std::vector<char>{1, 1}));
        QCOMPARE(model.rows_holding(QStringLiteral("alpha")), (std::vector<char>{1, 0}));
        QCOMPARE(model.rows_holding(QStringLiteral("stets")), (std::vector<char>{0, 1}));
        // Beta is in both rows, but the mask lets only row 0 be looked at, so row 1 stays 0. This
        // is how a longer search text can reuse the result of the shorter one.
        const std::vector<char> only_first{1, 0};
        QCOMPARE(model.rows_holding(QStringLiteral("beta"), &only_first), (std::vector<char>{1, 0}));
    }

    void filter_widens_again_and_holds_for_new_rows()
    {
        // Each key that lengthens the text looks only through the rows shown; taking a key
        // back and analysing again must look through all of them once more.
        Session s;
        s.start();
        RepetitionsWindow* window = s.open();
        QVERIFY(window);
        QTest::keyClicks(window->filter_field(), QStringLiteral("Commits"));
        QCOMPARE(window->shown_rows()->rowCount(), 1);
        // "Commit" fits two rows where "Commits" fitted one. Searching only the one row still
        // shown would leave the count at 1.
        QTest::keyClick(window->filter_field(), Qt::Key_Backspace);
        QCOMPARE(window->shown_rows()->rowCount(), 2);
        QTest::keyClicks(window->filter_field(), QStringLiteral("s"));
        QCOMPARE(window->shown_rows()->rowCount(), 1);
        // The new text does not extend the old one. The single row shown so far is the COMMITS
        // row, which does not belong to delta, so narrowing from it would give 0 rows.
        window->filter_field()->setText(QStringLiteral("delta"));
        QCOMPARE(window->shown_rows()->rowCount(), 1);
        // The analysis hands the model new rows while the text stays in the field. The filter has
        // to be applied to them without another key press.
        window->analyse();
        QTRY_VERIFY(!window->analysing());
        QCOMPARE(window->shown_rows()->rowCount(), 1);
        window->filter_field()->setText(QStringLiteral("DELTA"));
        QCOMPARE(window->shown_rows()->rowCount(), 1);
        window->filter_field()->clear();
        QCOMPARE(window->shown_rows()->rowCount(), 6);
    }

    void header_click_sorts_by_number_data()
    {
        QTest::addColumn<int>("column");
        QTest::newRow("projects") << int(RepeatTableModel::PROJECTS);
        // As text, 11 would sort before 2. The SHORT row has 11 occurrences, so this column shows
        // whether numbers are compared as numbers.
        QTest::newRow("occurrences, past nine") << int(RepeatTableModel::OCCURRENCES);
    }
    void header_click_sorts_by_number()
    {
        QFETCH(int, column);
        Session s;
        s.start();
        RepetitionsWindow* window = s.open();
        QVERIFY(window);
        QHeaderView* header = window->table()->horizontalHeader();
        auto values = [window, column] {
            QList<int> out;
            for (int r = 0; r < window->shown_rows()->rowCount(); ++r)
                out << window->shown_rows()->index(r, column).data().toInt();
            return out;
        };
        // The middle of the section is used because a press near its edge would start a resize
        // instead of a sort.
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                        header->height() / 2);
        QList<int> first;
        for (int click = 0; click < 2; ++click) {
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
            QCOMPARE(header->sortIndicatorSection(), column);
            // The expected order is made by sorting the values shown, and the direction is read
            // from the header. So the test does not depend on which direction the first click
            // picks, nor on the order of rows with equal values.
            QList<int> expected = values();
            std::sort(expected.begin(), expected.end());
            if (header->sortIndicatorOrder() == Qt::DescendingOrder)
                std::reverse(expected.begin(), expected.end());
            QCOMPARE(values(), expected);
            if (click == 0)
                first = values();
            else
                QVERIFY(values() != first);
        }
    }

    void header_click_sorts_by_text_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("lang");
        QTest::newRow("wording") << int(RepeatTableModel::WORDING) << "de";
        // The labels sort differently in the two languages. In German "sinngleich" comes before
        // "wiederholt", while in English "repeated" comes before "same meaning". Sorting by the
        // enum value could not suit both.
        QTest::newRow("kind, German labels") << int(RepeatTableModel::KIND) << "de";
        QTest::newRow("kind, English labels") << int(RepeatTableModel::KIND) << "en";
    }
    void header_click_sorts_by_text()
    {
        QFETCH(int, column);
        QFETCH(QString, lang);
        Session s;
        s.start(lang);
        RepetitionsWindow* window = s.open();
        QVERIFY(window);
        auto values = [window, column] {
            QStringList out;
            for (int r = 0; r < window->shown_rows()->rowCount(); ++r)
                out << window->shown_rows()->index(r, column).data().toString();
            return out;
        };
        for (const Qt::SortOrder order : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            window->table()->sortByColumn(column, order);
            QStringList expected = values();
            std::sort(expected.begin(), expected.end());
            if (order == Qt::DescendingOrder)
                std::reverse(expected.begin(), expected.end());
            QCOMPARE(values(), expected);
        }
    }

    void occurrence_opens_at_its_line_data()
    {
        QTest::addColumn<bool>("by_key");
        QTest::newRow("double click") << false;
        QTest::newRow("Enter") << true;
    }
    void occurrence_opens_at_its_line()
    {
        QFETCH(bool, by_key);
        Session s;
        s.start();
        // Starts on another tab, so the later check for the edit tab proves that opening an
        // occurrence switches to it.
        s.gui->select_tab(tab_key::HELP);
        RepetitionsWindow* window = s.open();
        QVERIFY(window);
        QVERIFY(window->select_row(id_of(window, RepeatKind::Repeated, QStringLiteral("immer die tests"))));
        QCOMPARE(window->occurrences()->topLevelItemCount(), 3);
        QTreeWidgetItem* gamma = nullptr;
        // Gamma is looked up by name because it is not the first entry and its line differs from
        // the one in alpha, which is 2. Opening the first occurrence by mistake would then show.
        for (int i = 0; i < window->occurrences()->topLevelItemCount(); ++i) {
            if (window->occurrences()->topLevelItem(i)->text(0) == QLatin1String("gamma"))
                gamma = window->occurrences()->topLevelItem(i);
        }
        QVERIFY(gamma);
        QCOMPARE(gamma->text(2), QStringLiteral("3"));
        QCOMPARE(gamma->text(3), TESTS);

        if (by_key) {
            window->occurrences()->setCurrentItem(gamma);
            QTest::keyClick(window->occurrences(), Qt::Key_Return);
        } else {
            double_click(window->occurrences(), gamma);
        }
        QCOMPARE(s.gui->current()->path, s.root.file(QStringLiteral("gamma/AGENTS.md")));
        QCOMPARE(s.gui->tree()->selected_record(), s.record(QStringLiteral("gamma/AGENTS.md")));
        QCOMPARE(s.gui->current_tab(), tab_key::EDIT);
        QCOMPARE(s.gui->editor()->textCursor().blockNumber() + 1, 3);
        QCOMPARE(s.gui->editor()->highlighted_line(), 3);
        QVERIFY(s.prompter.log.isEmpty());
    }

    void same_meaning_lists_its_wordings()
    {
        Session s;
        s.start();
        RepetitionsWindow* window = s.open();
        QVERIFY(window);
        QVERIFY(window->select_row(id_of(window, RepeatKind::Meaning, QStringLiteral("vor jedem release"))));
        QTreeWidget* tree = window->occurrences();
        // For a meaning row the tree has two levels: wordings on top and the places where each
        // occurs below. Column 4, the score of a wording, has to be visible here.
        QVERIFY(!tree->isColumnHidden(4));
        QCOMPARE(tree->topLevelItemCount(), 2);
        QTreeWidgetItem* centre = tree->topLevelItem(0);
        QTreeWidgetItem* other = tree->topLevelItem(1);
        QCOMPARE(centre->text(3), QStringLiteral("vor jedem release die versionsnummer erhöhen und prüfen."));
        QCOMPARE(centre->text(4), QStringLiteral("1.00"));
        // RELEASE_A stands in alpha and gamma, hence two children, and RELEASE_B only in beta,
        // hence one.
        QCOMPARE(centre->childCount(), 2);
        QCOMPARE(other->text(3), QStringLiteral("vor jedem release die versionsnummer erhöhen und testen."));
        QVERIFY(other->text(4).toDouble() >= 0.72 && other->text(4).toDouble() < 1.0);
        QCOMPARE(other->childCount(), 1);
        QCOMPARE(other->child(0)->text(0), QStringLiteral("beta"));

        // A wording entry is no file: activating it leaves the editor alone.
        const QString before = s.gui->current()->path;
        tree->setCurrentItem(other);
        QVERIFY(!window->open_button()->isEnabled());
        QVERIFY(!window->open_selected_occurrence());
        QCOMPARE(s.gui->current()->path, before);
        tree->setCurrentItem(other->child(0));
        QVERIFY(window->open_button()->isEnabled());
        QTest::mouseClick(window->open_button(), Qt::LeftButton);
        QCOMPARE(s.gui->current()->path, s.root.file(QStringLiteral("beta/AGENTS.md")));
        QCOMPARE(s.gui->editor()->highlighted_line(), 2);
    }

    void unsaved_edits_are_asked_about_data()
    {
        QTest::addColumn<bool>("drop");
        QTest::newRow("no keeps the editor") << false;
        QTest::newRow("yes opens the file") << true;
    }
    void unsaved_edits_are_asked_about()
    {
        QFETCH(bool, drop);
        Session s;
        s.start();
        const int alpha = s.record(QStringLiteral("alpha/AGENTS.md"));
        s.gui->tree()->select_record(alpha);
        s.gui->load_record(alpha);
        // insertPlainText() writes at the cursor, so the cursor goes to the end first and the
        // existing lines keep their numbers.
        s.gui->editor()->moveCursor(QTextCursor::End);
        s.gui->editor()->insertPlainText(QStringLiteral("- Ungespeichert.\n"));
        QVERIFY(s.gui->dirty());
        const QString typed = s.gui->editor()->editor_text();

        RepetitionsWindow* window = s.open();
        QVERIFY(window);
        QVERIFY(window->select_row(id_of(window, RepeatKind::Repeated, QStringLiteral("commits"))));
        QTreeWidgetItem* beta = window->occurrences()->topLevelItem(0);
        QCOMPARE(beta->text(0), QStringLiteral("beta"));
        // The answer has to be queued before the double click, because the question is asked and
        // answered while the click is still being handled.
        s.prompter.answers.enqueue(drop);
        double_click(window->occurrences(), beta);

        QCOMPARE(s.prompter.kinds(), QStringList{QStringLiteral("question")});
        QCOMPARE(s.prompter.log.first().title, QStringLiteral("Ungespeichert"));
        // Shows that the question was put in the form whose default answer is the harmless one, so
        // a hasty Enter does not throw the edits away.
        QVERIFY(s.prompter.safe_default_questions.size() == 1);
        if (drop) {
            QCOMPARE(s.gui->current()->path, s.root.file(QStringLiteral("beta/AGENTS.md")));
            QCOMPARE(s.gui->editor()->highlighted_line(), 4);
            QVERIFY(!s.gui->dirty());
        } else {
            QCOMPARE(s.gui->current()->path, s.root.file(QStringLiteral("alpha/AGENTS.md")));
            // After a no, the tree must still point at alpha. If the selection had moved to beta,
            // tree and editor would name different files.
            QCOMPARE(s.gui->tree()->selected_record(), alpha);
            QCOMPARE(s.gui->editor()->editor_text(), typed);
            QVERIFY(s.gui->dirty());
            QVERIFY(s.gui->editor()->document()->isModified());
        }
    }

    void a_line_of_the_open_file_opens_without_a_question()
    {
        Session s;
        s.start();
        const int gamma = s.record(QStringLiteral("gamma/AGENTS.md"));
        s.gui->load_record(gamma);
        s.gui->editor()->moveCursor(QTextCursor::End);
        s.gui->editor()->insertPlainText(QStringLiteral("- Ungespeichert.\n"));
        RepetitionsWindow* window = s.open();
        QVERIFY(window);
        QVERIFY(window->select_row(id_of(window, RepeatKind::Repeated, QStringLiteral("commits"))));
        // COMMITS occurs in beta and gamma in that order, so entry 1 is the file already open.
        // Nothing would be lost by jumping within it, so no question may appear and the unsaved
        // text must survive.
        double_click(window->occurrences(), window->occurrences()->topLevelItem(1));
        QVERIFY(s.prompter.log.isEmpty());
        QVERIFY(s.gui->dirty());
        QVERIFY(s.gui->editor()->editor_text().endsWith(QStringLiteral("- Ungespeichert.\n")));
        QCOMPARE(s.gui->editor()->highlighted_line(), 2);
    }

    void a_save_analyses_again()
    {
        Session s;
        s.start();
        s.gui->load_record(s.record(QStringLiteral("alpha/AGENTS.md")));
        RepetitionsWindow* window = s.open();
        QVERIFY(window);
        const QString commits = id_of(window, RepeatKind::Repeated, QStringLiteral("commits"));
        QVERIFY(window->select_row(commits));
        s.gui->editor()->moveCursor(QTextCursor::End);
        s.gui->editor()->insertPlainText(COMMITS + QLatin1Char('\n'));
        // The save's request arrives while an analysis of the old texts is still running.
        window->analyse();
        s.gui->save_current();
        // One wait has to cover both runs, so analysing() may not turn false between the old
        // analysis and the one the save asked for. Otherwise the old count of 2 projects could be
        // read here.
        QTRY_VERIFY(!window->analysing());
        // The row keeps its id although it gained an occurrence in alpha, and that is what lets
        // the selection be found again. Beta and gamma become alpha, beta and gamma, so both
        // counts are 3.
        QCOMPARE(window->selected_row()->id, commits);
        QCOMPARE(window->selected_row()->projects, 3);
        QCOMPARE(window->occurrences()->topLevelItemCount(), 3);
    }

    void language_switch_rebuilds_the_window()
    {
        Session s;
        s.start();
        // QPointer turns null once the window is destroyed, so the check after the language switch
        // can tell a rebuilt window from one that was only relabelled. A plain pointer would
        // dangle there.
        QPointer<RepetitionsWindow> window = s.open();
        QVERIFY(window);
        QTest::keyClicks(window->filter_field(), QStringLiteral("commit"));
        const QString tests = id_of(window, RepeatKind::Repeated, QStringLiteral("immer die tests"));
        QVERIFY(window->select_row(tests));

        s.gui->set_language(QStringLiteral("en"));
        QVERIFY(!window);
        RepetitionsWindow* rebuilt = s.gui->repetitions_window();
        QVERIFY(rebuilt);
        QVERIFY(rebuilt->isVisible());
        QCOMPARE(rebuilt->windowTitle(), QStringLiteral("Repetitions"));
        QCOMPARE(rebuilt->filter_field()->text(), QStringLiteral("commit"));
        QTRY_VERIFY(!rebuilt->analysing());
        // The carried-over text "commit" fits the TESTS and COMMITS rows. The selected TESTS row
        // is one of them, and its id must not depend on the language for the selection to be
        // restored.
        QCOMPARE(rebuilt->shown_rows()->rowCount(), 2);
        QCOMPARE(rebuilt->selected_row()->id, tests);
        QCOMPARE(rebuilt->shown_rows()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Wording"));
        QCOMPARE(rebuilt->analyse_button()->text(), QStringLiteral("&Analyse again"));
    }

    void analyse_again_picks_up_the_catalogue()
    {
        Session s;
        s.start();
        RepetitionsWindow* window = s.open();
        QVERIFY(window);
        QTest::mouseClick(window->analyse_button(), Qt::LeftButton);
        // Directly after the click no events have been handled yet, so the run is still under way
        // and its interim text can be read.
        QVERIFY(window->analysing());
        QCOMPARE(window->summary()->text(), QStringLiteral("Analysiere …"));
        // Painting hands parts of large fills to the global pool and waits for them, so
        // the analysis keeps out of it.
        QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
        QTRY_VERIFY(!window->analysing());
        QCOMPARE(window->rows().size(), 6);
    }

    void rows_by_wording_come_first()
    {
        Session s;
        s.start();
        RepetitionsWindow* window = s.open();
        QVERIFY(window);
        QStringList early;
        QString early_summary;
        // Starts as true so that the later check fails if the signal never arrives, instead of
        // passing on the initial value.
        bool lift_offered = true;
        // The state is copied inside the handler because the finished analysis soon replaces these
        // rows. Once the wait below ends, the interim table can no longer be seen.
        QObject::connect(window, &RepetitionsWindow::wording_rows_shown, window, [&] {
            early = shown_rows(window);
            early_summary = window->summary()->text();
            lift_offered = window->lift_button()->isEnabled();
        });
        QSignalSpy done(window, &RepetitionsWindow::analysed);
        const QString commits = id_of(window, RepeatKind::Repeated, QStringLiteral("commits"));
        QVERIFY(window->select_row(commits));
        QTest::mouseClick(window->analyse_button(), Qt::LeftButton);
        // Waits for analysed(), which marks the end of the whole run, and expects it once although
        // the rows were shown in two steps.
        QTRY_COMPARE(done.size(), 1);
        // Everything but the group by meaning, while the analysis still ran.
        QCOMPARE(early,
                 (QStringList{
                     "wiederholt, nicht zentral 3 immer die tests vor dem commit ausführen.",
                     "wiederholt, nicht zentral 2 commits klein und einzeln halten.",
                     "wiederholt, nicht zentral 2 kurze antworten geben.",
                     "wiederholt, nicht zentral 2 vor jedem release die versionsnummer erhöhen und prüfen.",
                     "wiederholt Leitkerne 1 vor dem überschreiben eine sicherung anlegen.",
                 }));
        QCOMPARE(early_summary, QStringLiteral("5 Zeilen; Gruppen gleicher Bedeutung folgen …"));
        QVERIFY(!lift_offered);
        QCOMPARE(window->rows().size(), 6);
        QVERIFY(window->summary()->text().startsWith(QStringLiteral("6 Zeilen")));
        // The selection made before outlasts both.
        QCOMPARE(window->selected_row()->id, commits);
        QVERIFY(window->lift_button()->isEnabled());
    }

    void lift_moves_the_rule_and_undo_takes_it_back_data()
    {
        QTest::addColumn<QString>("row");  // "repeated" or "meaning", then the wording entry picked
        QTest::addColumn<int>("member");   // -1: none picked
        QTest::addColumn<QString>("lifted");
        QTest::addColumn<QStringList>("changed");
        QTest::newRow("repeated line")
            << "repeated" << -1 << TESTS
            << QStringList{"AGENTS.md", "alpha/AGENTS.md", "beta/AGENTS.md", "gamma/AGENTS.md"};
        QTest::newRow("same meaning, first wording")
            << "meaning" << -1 << RELEASE_A
            << QStringList{"AGENTS.md", "alpha/AGENTS.md", "beta/AGENTS.md", "gamma/AGENTS.md"};
        // Entry 1 of the group is RELEASE_B, so picking beta's occurrence makes that wording the
        // one written to the central file. The same files change either way, since all members of
        // the group are replaced.
        QTest::newRow("same meaning, wording picked")
            << "meaning" << 1 << RELEASE_B
            << QStringList{"AGENTS.md", "alpha/AGENTS.md", "beta/AGENTS.md", "gamma/AGENTS.md"};
    }
    void lift_moves_the_rule_and_undo_takes_it_back()
    {
        QFETCH(QString, row);
        QFETCH(int, member);
        QFETCH(QString, lifted);
        QFETCH(QStringList, changed);
        Session s;
        s.start();
        const QMap<QString, QByteArray> before = s.files();
        RepetitionsWindow* window = s.open();
        QVERIFY(window);
        const bool meaning = row == QLatin1String("meaning");
        const QString id = meaning ? id_of(window, RepeatKind::Meaning, QStringLiteral("vor jedem release"))
                                   : id_of(window, RepeatKind::Repeated, QStringLiteral("immer die tests"));
        QVERIFY(window->select_row(id));
        // A place below the wording is selected, not the wording entry itself. Its parent decides
        // which text is lifted.
        if (member >= 0)
            window->occurrences()->setCurrentItem(window->occurrences()->topLevelItem(member)->child(0));
        QVERIFY(window->lift_button()->isEnabled());

        s.prompter.answers.enqueue(true);
        QTest::mouseClick(window->lift_button(), Qt::LeftButton);
        const ScriptedPrompter::Entry* question = s.prompter.last(QStringLiteral("question"));
        QVERIFY(question);
        // The question must name each file that will be written, in the path form of the platform.
        // Delta does not hold the rule and must not be mentioned.
        for (const QString& file : changed)
            QVERIFY2(question->text.contains(QDir::toNativeSeparators(s.root.file(file))), qPrintable(file));
        QVERIFY(!question->text.contains(QStringLiteral("delta")));

        const QMap<QString, QByteArray> after = s.files();
        const QString central = QString::fromUtf8(after.value(QStringLiteral("AGENTS.md")));
        QVERIFY(central.contains(QStringLiteral("Aus Projekten übernommen")));
        QVERIFY2(central.contains(lifted), qPrintable(central));
        // Position 0 is the central file, which was checked above by its content. The rest are the
        // projects that give up their own copy.
        for (const QString& file : changed.mid(1))
            QVERIFY(after.value(file) != before.value(file));
        QCOMPARE(after.value(QStringLiteral("delta/AGENTS.md")),
                 before.value(QStringLiteral("delta/AGENTS.md")));
        // The catalogue was read again and the window analysed it.
        QTRY_VERIFY(!window->analysing());
        // The lifted rule is no longer repeated in the projects, so at least its row goes. Lifting
        // the release rule also removes the exact repetition of RELEASE_A, so the test asks for
        // fewer than 6 rather than one fixed number.
        QVERIFY(window->rows().size() < 6);
        QCOMPARE(s.gui->catalogue().records.at(s.record(QStringLiteral("AGENTS.md"))).text, central);

        s.prompter.answers.enqueue(true);
        s.gui->undo_last_correction();
        // Undo has to restore all five files byte for byte, the central one included. The row
        // count returning to 6 then shows that the window analysed the restored texts.
        QCOMPARE(s.files(), before);
        QTRY_VERIFY(!window->analysing());
        QCOMPARE(window->rows().size(), 6);
    }

    void lift_answered_no_changes_nothing()
    {
        Session s;
        s.start();
        const QMap<QString, QByteArray> before = s.files();
        RepetitionsWindow* window = s.open();
        QVERIFY(window);
        QVERIFY(window->select_row(id_of(window, RepeatKind::Repeated, QStringLiteral("commits"))));
        s.prompter.answers.enqueue(false);
        QTest::mouseClick(window->lift_button(), Qt::LeftButton);
        QCOMPARE(s.prompter.kinds(), QStringList{QStringLiteral("question")});
        QCOMPARE(s.files(), before);
    }

    void lift_is_offered_for_repeated_and_meaning_rows_only_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("wording");
        QTest::addColumn<bool>("offered");
        QTest::newRow("repeated") << int(RepeatKind::Repeated) << "commits" << true;
        QTest::newRow("same meaning") << int(RepeatKind::Meaning) << "vor jedem" << true;
        // "vor dem" is the start of the BACKUP line, which is already in the central file, so
        // there is nothing to lift.
        QTest::newRow("repeats central") << int(RepeatKind::Central) << "vor dem" << false;
    }
    void lift_is_offered_for_repeated_and_meaning_rows_only()
    {
        QFETCH(int, kind);
        QFETCH(QString, wording);
        QFETCH(bool, offered);
        Session s;
        s.start();
        RepetitionsWindow* window = s.open();
        QVERIFY(window);
        // With no row selected there is nothing to act on, so the button starts disabled.
        QVERIFY(!window->lift_button()->isEnabled());
        QVERIFY(window->select_row(id_of(window, RepeatKind(kind), wording)));
        QCOMPARE(window->lift_button()->isEnabled(), offered);
        // Not while an analysis is under way: its rows may name lines that moved.
        window->analyse();
        QVERIFY(!window->lift_button()->isEnabled());
        QTRY_VERIFY(!window->analysing());
        // The selection outlasts the new run, and the button returns to the state that fits the
        // kind of the row: enabled for the first two cases, still disabled for the central one.
        QCOMPARE(window->lift_button()->isEnabled(), offered);
    }

    void every_control_has_help_and_a_name_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("German") << "de";
        QTest::newRow("English") << "en";
    }
    void every_control_has_help_and_a_name()
    {
        QFETCH(QString, lang);
        Session s;
        s.start(lang);
        RepetitionsWindow* window = s.open();
        QVERIFY(window);
        const QList<QWidget*> controls{window->filter_field(), window->table(),
                                       window->occurrences(),  window->open_button(),
                                       window->lift_button(),  window->analyse_button()};
        for (QWidget* control : controls) {
            QVERIFY2(!control->accessibleName().isEmpty(), qPrintable(control->objectName()));
            QVERIFY2(!tip_text(control).isEmpty(), qPrintable(control->accessibleName()));
        }
        // The list above is written by hand. This loop also reaches push buttons that are not in
        // it, so a button added later cannot go without a name and a tooltip.
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            QVERIFY2(!button->accessibleName().isEmpty(), qPrintable(button->text()));
            QVERIFY2(!tip_text(button).isEmpty(), qPrintable(button->text()));
        }
    }
};

// Supplies main() with a full QApplication, which widgets need. The .moc include that follows is
// required because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestRepetitionsWindow)
#include "tst_repetitions_window.moc"
