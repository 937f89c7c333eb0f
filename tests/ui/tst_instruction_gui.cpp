/*
 * Drives the main window on a temporary root folder and checks what the user would see and what
 * ends up on disk. A session writes its files, opens the window and stands in for the user through
 * tree selections, typing, buttons, menus and keys. Dialogs go to a scripted prompter: a test
 * queues folders and answers beforehand and then reads the log of what was asked. Files and
 * answers must be in place before the action that needs them, since the prompter replies at once.
 * The clock is fixed, so backup names can be written out.
 */
#include "support/gui_session.h"
#include "support/busy_cancel.h"
#include "support/scripted_prompter.h"
#include "support/temp_root.h"
#include "support/tip_text.h"
#include "support/unwritable.h"

#include "app/clock.h"
#include "app/json_io.h"
#include "app/platform.h"
#include "app/settings.h"
#include "catalogue/catalogue.h"
#include "catalogue/text.h"
#include "contrast/contrast.h"
#include "contrast/perfect.h"
#include "ui/contrast_table.h"
#include "ui/contrast_view.h"
#include "ui/differences_tab.h"
#include "ui/editor_tab.h"
#include "ui/file_tree.h"
#include "ui/flow_frame.h"
#include "ui/instruction_gui.h"
#include "ui/main_frame.h"
#include "ui/perfect_view.h"
#include "ui/tooltip.h"
#include "ui/window_fit.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QTreeWidget>

#include <memory>
#include <tuple>

using namespace leitkern;

namespace {

// Shows up in backup names as 20260605-140322. A change here has to be carried into the expected
// file names of the save tests.
const QDateTime PINNED(QDate(2026, 6, 5), QTime(14, 3, 22));
// Stands in the root AGENTS.md and in the one of alpha, so the comparison finds it in both and
// marks alpha's line "gleich".
const QString CENTRAL_RULE = QStringLiteral("- Antworten immer auf Deutsch geben.");
// At first only alpha holds this rule, so its row is "lokal". Tests that type it into the root
// file or leave it alone on the disk rely on that.
const QString LOCAL_RULE = QStringLiteral("- Vor jedem Release die Tests laufen lassen.");

// The window shows paths in the platform's own form, while records keep the form that the
// temporary root returns. Expected screen texts and config values therefore go through this
// function, and comparisons with current_path() do not.
QString native(const QString& path)
{
    return platform::native_path(path);
}

// A menu text as shown, without the mnemonic marker.
QString without_mnemonic(QString text)
{
    // Takes out each "&", so "&File" becomes "File". Tests can then look up an entry without
    // knowing which letter carries the mnemonic.
    return text.remove(QLatin1Char('&'));
}

// One window controller on a throw-away root with two central files and two projects.
struct Session : GuiSession {

    Session()
    {
        root.write_text(QStringLiteral("AGENTS.md"), QStringLiteral("# Kern\n") + CENTRAL_RULE + "\n");
        root.write_text(QStringLiteral("versionen.txt"),
                        QStringLiteral("- Version 1 vom Juni 2026 steht fest.\n"));
        root.write_text(QStringLiteral("alpha/AGENTS.md"),
                        QStringLiteral("# Alpha\n") + CENTRAL_RULE + "\n" + LOCAL_RULE + "\n");
        root.write_text(QStringLiteral("beta/docs/tief/beta-anweisung.md"),
                        QStringLiteral("# Beta\n- Beta ist ein eigenes Projekt.\n"));
    }

    // With from_cli true the root counts as given on the command line and no folder is asked for.
    // Tests of the start question pass false. A second call on the same session opens a window
    // anew, so pointers into the former one must not be kept.
    void start(const QString& lang = QStringLiteral("de"), bool from_cli = true) { open_window(lang, from_cli); }

    // Negative when the catalogue holds no record for the file, for example because it was written
    // after the last read.
    int index_of(const QString& relative) const { return gui->catalogue().index_of(root.file(relative)); }

    // Clicks the file's entry in the tree, as the user does.
    void click(const QString& relative)
    {
        // A failed check in here returns from this helper only. The failure is recorded, but the
        // calling test goes on with the old selection.
        const int index = index_of(relative);
        QVERIFY2(index >= 0, qPrintable(relative));
        QTreeWidgetItem* item = gui->tree()->item_for(index);
        QVERIFY(item);
        // Loading hangs on the change of the current item. Choosing the item that is already
        // current changes nothing and so loads nothing.
        gui->tree()->setCurrentItem(item);
    }

    // Inserts at the end of the text in one piece, without key events. The tests that need real
    // keys send them to the editor themselves.
    void type(const QString& text)
    {
        gui->editor()->moveCursor(QTextCursor::End);
        gui->editor()->insertPlainText(text);
    }

    // Empty when no file is open, so a test can compare paths without looking for null first.
    QString current_path() const { return gui->current() ? gui->current()->path : QString(); }

    QStringList tab_titles() const
    {
        QStringList titles;
        for (const auto& [page, button] : gui->frame()->visible_tabs())
            titles << button->text();
        return titles;
    }

    // Finds a button by its caption in the language now shown and gives null if there is none.
    // Look it up again after a language switch, since the captions and the buttons are new.
    QPushButton* toolbar_button(const QString& text) const
    {
        for (QPushButton* button : gui->frame()->toolbar()->findChildren<QPushButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    // The search goes down through the menus below the menu bar, so an entry is found without
    // naming its menu. It gives null when no text matches.
    QAction* menu_action(const QString& text) const
    {
        for (QAction* action : gui->window()->menuBar()->findChildren<QAction*>()) {
            if (without_mnemonic(action->text()) == text)
                return action;
        }
        return nullptr;
    }
};

// Joins type, line number and text of a row with "|", for instance "lokal|3|" followed by the
// rule. Colours are not part of it and need a look at the items themselves.
QStringList rows_of(const QTreeWidget* table)
{
    QStringList rows;
    for (int i = 0; i < table->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = table->topLevelItem(i);
        rows << item->text(0) + QLatin1Char('|') + item->text(1) + QLatin1Char('|') + item->text(2);
    }
    return rows;
}

// Collects the pieces that the writer hands out into one byte string, so two catalogues can be
// compared as a whole in a single check.
QByteArray catalogue_json(const Catalogue& catalogue)
{
    QByteArray out;
    write_catalogue_json(catalogue, [&out](const QByteArray& piece) { out += piece; });
    return out;
}

// Menu titles and their entries, a separator as "-".
QStringList menu_texts(QMainWindow* window)
{
    QStringList texts;
    // Each entry of the bar is taken to be a menu; an entry without one would give a null menu()
    // here. The result for a menu reads like "Hilfe: Ausführliche Hilfe, Info".
    for (QAction* menu : window->menuBar()->actions()) {
        QStringList entries;
        for (QAction* entry : menu->menu()->actions())
            entries << (entry->isSeparator() ? QStringLiteral("-") : without_mnemonic(entry->text()));
        texts << without_mnemonic(menu->text()) + QStringLiteral(": ") + entries.join(QStringLiteral(", "));
    }
    return texts;
}

}  // namespace

// Each test makes its own session, so files, window and prompter start fresh. Some tests open
// several windows on one session on purpose, to change language or root between two starts.
class TestInstructionGui : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init() before each test function and each data row, so the time is fixed
        // before a session can save anything.
        set_clock_for_tests([] { return PINNED; });
    }

    void frame_texts_data()
    {
        // The last entry of labels is the first status text, which the test also compares with
        // status_text(). A new label must therefore go before it.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("menus");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QString>("first_tab_tip");
        QTest::newRow("German")
            << "de"
            << QStringList{"Datei: Speichern, Neu laden, Anweisungsordner wählen, -, Beenden",
                           "Extras: Wiederholungen…", "Hilfe: Ausführliche Hilfe, Info"}
            << QStringList{"Ruvur-Avuridoro Duzudividuz",
                           "Root-Regeln, projektlokale Regeln und Unterschiede zur Leitkerne "
                           "bearbeiten",
                           "Sprache:", "Anweisungsdateien", "Bereit."}
            << "Wechselt zum Bereich \"Bearbeiten\". Die Tab-Schaltflächen brechen automatisch "
               "in weitere Zeilen um und bleiben vollständig sichtbar.";
        QTest::newRow("English")
            << "en"
            << QStringList{"File: Save, Reload, Choose instruction folder, -, Exit", "Tools: Repetitions…",
                           "Help: Detailed help, About"}
            << QStringList{"Codex Leitkern Instructions",
                           "Edit root rules, project-local rules, and differences to the "
                           "central baseline",
                           "Language:", "Instruction files", "Ready."}
            << "Switches to \"Edit\". Tab buttons wrap into additional rows and remain fully "
               "visible.";
    }
    void frame_texts()
    {
        QFETCH(QString, lang);
        QFETCH(QStringList, menus);
        QFETCH(QStringList, labels);
        QFETCH(QString, first_tab_tip);
        Session s;
        // No file to load, so the status bar keeps its first text.
        for (const char* file :
             {"AGENTS.md", "versionen.txt", "alpha/AGENTS.md", "beta/docs/tief/beta-anweisung.md"})
            QFile::remove(s.root.file(file));
        // Opening comes after the removal because the session's constructor has written the files.
        // With an empty catalogue no "geladen" message replaces the ready text.
        s.start(lang);
        QCOMPARE(menu_texts(s.gui->window()), menus);
        QStringList shown;
        for (QLabel* label : s.gui->window()->findChildren<QLabel*>())
            shown << label->text();
        // Only the presence of the expected labels is checked. The window may show further ones,
        // such as paths, that depend on the temporary root.
        for (const QString& label : labels)
            QVERIFY2(shown.contains(label), qPrintable(label));
        QCOMPARE(s.gui->status_text(), labels.last());
        QCOMPARE(tip_text(s.gui->frame()->tab_button(s.gui->editor())), first_tab_tip);
    }

    void toolbar_captions_and_tips_data()
    {
        QTest::addColumn<QString>("label_de");
        QTest::addColumn<QString>("label_en");
        QTest::addColumn<QString>("tip_de");
        QTest::addColumn<QString>("tip_en");
        QTest::newRow("save")
            << "Speichern"
            << "Save"
            << "Speichert die aktuell geöffnete Anweisungsdatei. Vor dem Schreiben wird eine "
               "Sicherung im passenden Versionierungsordner angelegt."
            << "Saves the currently opened instruction file. A backup is created in the "
               "appropriate versioning folder before writing.";
        QTest::newRow("folder")
            << "Ordner"
            << "Folder"
            << "Öffnet die Ordnerauswahl für den Anweisungsordner. Die Auswahl wird unter "
               "%APPDATA%\\RuvurAvuridoroDuzudividuz gespeichert."
            << "Opens the folder picker for the instruction folder. The selection is stored "
               "under %APPDATA%\\RuvurAvuridoroDuzudividuz.";
        QTest::newRow("reload")
            << "Neu laden"
            << "Reload"
            << "Lädt die ausgewählte Datei erneut von der Platte. Ungespeicherte "
               "Editoränderungen müssen vorher bestätigt oder verworfen werden."
            << "Reloads the selected file from disk. Unsaved editor changes must be confirmed "
               "or discarded first.";
        QTest::newRow("refresh comparison") << "Vergleich aktualisieren"
                                            << "Refresh comparison"
                                            << "Berechnet die Vergleichsansicht für die aktuell geöffnete "
                                               "Datei erneut und zeigt gleiche sowie "
                                               "abweichende Regelzeilen."
                                            << "Recalculates the comparison view for the current file and "
                                               "shows equal and differing rule lines.";
        QTest::newRow("audit json")
            << "Prüfbericht JSON"
            << "Audit JSON"
            << "Exportiert einen maschinenlesbaren Prüfbericht mit Ampel, Review-Status, "
               "Abdeckung, Lücken und Zusatzregeln für alle eingelesenen Dateien."
            << "Exports a machine-readable audit report with traffic light, review status, "
               "coverage, gaps, and added rules for all loaded files.";
        QTest::newRow("audit csv")
            << "CSV"
            << "CSV"
            << "Exportiert den Prüfbericht als Semikolon-CSV für Tabellenprogramme oder "
               "weitere Auswertung."
            << "Exports the audit report as semicolon-separated CSV for spreadsheets or "
               "further analysis.";
        QTest::newRow("audit html")
            << "HTML"
            << "HTML"
            << "Exportiert den Prüfbericht als eigenständige HTML-Tabelle mit sichtbarem "
               "Tabellenkopf und umbrechenden Zellen."
            << "Exports the audit report as a standalone HTML table with a visible header "
               "and wrapping cells.";
        // The row without captions stands for the language box, which has no button text to search
        // for. The test then takes the box from the frame.
        QTest::newRow("language box")
            << QString() << QString()
            << "Schaltet die GUI-Beschriftungen zwischen Deutsch und Englisch um. Beim Start wird Deutsch "
               "nur auf "
               "deutschem Windows gewählt, sonst Englisch."
            << "Switches the GUI chrome between German and English. At startup, German is selected only on a "
               "German Windows UI, otherwise English.";
    }
    void toolbar_captions_and_tips()
    {
        QFETCH(QString, label_de);
        QFETCH(QString, label_en);
        QFETCH(QString, tip_de);
        QFETCH(QString, tip_en);
        Session s;
        // Both languages run on the same session, one window after the other. The widget is looked
        // up after each start, because a caption like "Speichern" exists only in the German
        // window.
        for (const auto& [lang, label, tip] : {std::tuple{QStringLiteral("de"), label_de, tip_de},
                                               std::tuple{QStringLiteral("en"), label_en, tip_en}}) {
            s.start(lang);
            QWidget* item = label.isEmpty() ? static_cast<QWidget*>(s.gui->frame()->language_box())
                                            : s.toolbar_button(label);
            QVERIFY2(item, qPrintable(lang + QLatin1Char(' ') + label));
            QCOMPARE(tip_text(item), tip);
        }
    }

    void questions_and_messages_data()
    {
        // The test reads the action word by word: "unsaved" at the end types into the editor
        // first, "folder" or "reload" at the start picks the command, and what remains clicks
        // another file. "start" is a case of its own, because there the question comes up while
        // the window opens.
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString no_root_de = QStringLiteral(
            "Es wurde kein Anweisungsordner gewählt. Die App startet mit einem leeren oder unvollständigen "
            "Ordner. Über Datei > Anweisungsordner wählen kann der Ordner jederzeit geändert werden.");
        const QString no_root_en = QStringLiteral("No instruction folder was selected. The app starts with "
                                                  "an empty or incomplete folder. Use File > "
                                                  "Choose instruction folder to change it at any time.");
        QTest::newRow("start cancelled, de") << "de"
                                             << "start"
                                             << "warning"
                                             << "Kein Anweisungsordner gewählt" << no_root_de;
        QTest::newRow("start cancelled, en") << "en"
                                             << "start"
                                             << "warning"
                                             << "No instruction folder selected" << no_root_en;
        QTest::newRow("folder with unsaved changes, de")
            << "de"
            << "folder unsaved"
            << "question"
            << "Ungespeichert"
            << "Änderungen verwerfen und den Anweisungsordner wechseln?";
        QTest::newRow("folder with unsaved changes, en")
            << "en"
            << "folder unsaved"
            << "question"
            << "Unsaved"
            << "Discard changes and switch the instruction folder?";
        QTest::newRow("folder without instructions, de")
            << "de"
            << "folder empty"
            << "question"
            << "Keine Anweisungen erkannt"
            << "In diesem Ordner wurden keine typischen Anweisungsdateien wie AGENTS.md erkannt. Trotzdem "
               "verwenden?";
        QTest::newRow("folder without instructions, en") << "en"
                                                         << "folder empty"
                                                         << "question"
                                                         << "No instructions recognized"
                                                         << "No typical instruction files such as AGENTS.md "
                                                            "were recognized in this folder. Use it anyway?";
        QTest::newRow("reload with unsaved changes, de") << "de"
                                                         << "reload unsaved"
                                                         << "question"
                                                         << "Ungespeichert"
                                                         << "Änderungen verwerfen?";
        QTest::newRow("reload with unsaved changes, en") << "en"
                                                         << "reload unsaved"
                                                         << "question"
                                                         << "Unsaved"
                                                         << "Discard changes?";
        QTest::newRow("other file with unsaved changes, de") << "de"
                                                             << "select unsaved"
                                                             << "question"
                                                             << "Ungespeichert"
                                                             << "Aenderungen verwerfen?";
        QTest::newRow("other file with unsaved changes, en is German too") << "en"
                                                                           << "select unsaved"
                                                                           << "question"
                                                                           << "Ungespeichert"
                                                                           << "Aenderungen verwerfen?";
    }
    void questions_and_messages()
    {
        QFETCH(QString, lang);
        QFETCH(QString, action);
        QFETCH(QString, kind);
        QFETCH(QString, title);
        QFETCH(QString, text);
        Session s;
        TempRoot empty;
        // With each question refused the action stops at the one it asked last, so the last entry
        // of the wanted kind is the one under test.
        s.prompter.default_answer = false;
        if (action == QLatin1String("start")) {
            // The false leaves the config file alone, so the start still finds no stored root. The
            // empty folder string queued next plays a cancelled dialog, and the root without files
            // then brings the warning.
            set_instruction_root(empty.path(), false);
            s.prompter.folders.enqueue(QString());
            s.start(lang, false);
        } else {
            s.start(lang);
            if (action.endsWith(QLatin1String("unsaved")))
                s.type(QStringLiteral("x"));
            if (action.startsWith(QLatin1String("folder"))) {
                // For "folder unsaved" this entry stays in the queue, because the refused question
                // comes before the dialog. For "folder empty" the dialog returns it, and the
                // missing instruction files bring up the question.
                s.prompter.folders.enqueue(empty.path());
                s.gui->choose_instruction_root();
            } else if (action.startsWith(QLatin1String("reload"))) {
                s.gui->reload_current();
            } else {
                s.click(QStringLiteral("alpha/AGENTS.md"));
            }
        }
        const ScriptedPrompter::Entry* entry = s.prompter.last(kind);
        QVERIFY(entry);
        QCOMPARE(entry->title, title);
        QCOMPARE(entry->text, text);
    }

    // The state after a plain start: the first record is open, selected in the tree and named in
    // the status line, the edit tab is in front, and loading the text has not marked the editor as
    // changed.
    void start_loads_the_first_file()
    {
        Session s;
        s.start();
        QCOMPARE(s.current_path(), s.root.file(QStringLiteral("AGENTS.md")));
        QCOMPARE(s.gui->frame()->path_text(), native(s.root.file(QStringLiteral("AGENTS.md"))));
        QCOMPARE(s.gui->editor()->editor_text(), QStringLiteral("# Kern\n") + CENTRAL_RULE + "\n");
        QCOMPARE(s.gui->status_text(), QStringLiteral("AGENTS.md geladen."));
        QCOMPARE(s.gui->frame()->root_text(), QStringLiteral("Anweisungsordner: ") + native(s.root.path()));
        QVERIFY(!s.gui->dirty());
        QCOMPARE(s.gui->current_tab(), tab_key::EDIT);
        QVERIFY(s.gui->frame()->tab_button(s.gui->editor())->isChecked());
        QCOMPARE(s.gui->tree()->selected_record(), 0);
        // "[*]" is where the window shows that the editor holds unsaved changes.
        QCOMPARE(s.gui->window()->windowTitle(), QStringLiteral("Ruvur-Avuridoro Duzudividuz - Editor[*]"));
        // The minimum is cut down to the space of the screen, so the check also holds on a display
        // smaller than 920 by 560.
        QCOMPARE(s.gui->window()->minimumSize(),
                 QSize(920, 560).boundedTo(available_screen_size(s.gui->window())));
    }

    // The root's own files form the first group, which starts open, and each project is a closed
    // group after it. Files sit directly under their project: docs and tief between beta and its
    // file do not appear.
    void tree_groups_files_by_project()
    {
        Session s;
        s.start();
        FileTree* tree = s.gui->tree();
        QCOMPARE(tree->topLevelItemCount(), 3);
        QCOMPARE(tree->topLevelItem(0)->text(0), QStringLiteral("Leitkerne"));
        QVERIFY(tree->topLevelItem(0)->isExpanded());
        QCOMPARE(tree->topLevelItem(0)->child(0)->text(0),
                 QStringLiteral("AGENTS.md  (Globale Arbeitsregeln)"));
        QCOMPARE(tree->topLevelItem(0)->child(1)->text(0), QStringLiteral("versionen.txt  (Versionen)"));
        QCOMPARE(tree->topLevelItem(1)->text(0), QStringLiteral("alpha"));
        QVERIFY(!tree->topLevelItem(1)->isExpanded());
        QCOMPARE(tree->topLevelItem(1)->child(0)->text(0), QStringLiteral("AGENTS.md  (Projekt-AGENTS)"));
        QCOMPARE(tree->topLevelItem(2)->text(0), QStringLiteral("beta"));
        QCOMPARE(tree->topLevelItem(2)->child(0)->text(0), QStringLiteral("beta-anweisung.md  (Anweisung)"));
    }

    void tabs_come_in_their_order()
    {
        Session s;
        s.start();
        QCOMPARE(s.tab_titles(), (QStringList{"Bearbeiten", "Unterschiede", "Widersprüche", "Rückfragen",
                                              "Perfekte Anweisungen", "Erinnerungs-Vorschläge",
                                              "Vorschlags-Anweisung", "Hilfe", "Gegenüberstellen"}));
        // Nine pages stand against nine visible titles, so no page is left without a button. A new
        // tab needs a title in the list above and a higher count here.
        QCOMPARE(s.gui->frame()->notebook()->count(), 9);
    }

    void selecting_a_file_loads_it_and_a_project_entry_does_nothing()
    {
        Session s;
        s.start();
        s.click(QStringLiteral("alpha/AGENTS.md"));
        QCOMPARE(s.current_path(), s.root.file(QStringLiteral("alpha/AGENTS.md")));
        QCOMPARE(s.gui->status_text(), QStringLiteral("AGENTS.md geladen."));
        QVERIFY(s.gui->editor()->editor_text().contains(LOCAL_RULE));

        // Index 2 is the group entry of beta, which stands for no record. The file from alpha has
        // to stay open, and no question may come up.
        s.gui->tree()->setCurrentItem(s.gui->tree()->topLevelItem(2));
        QCOMPARE(s.current_path(), s.root.file(QStringLiteral("alpha/AGENTS.md")));
        QVERIFY(s.prompter.log.isEmpty());
    }

    void differences_mark_central_lines()
    {
        Session s;
        s.start();
        QTreeWidget* table = s.gui->differences()->table();
        // A central file has no compare lines before it is saved or reloaded.
        QCOMPARE(table->topLevelItemCount(), 0);

        s.click(QStringLiteral("alpha/AGENTS.md"));
        QCOMPARE(rows_of(table), (QStringList{"gleich|2|" + CENTRAL_RULE, "lokal|3|" + LOCAL_RULE}));
        // Lines shared with the root are grey on light grey and local ones black on white, so the
        // project's own rules stand out.
        QCOMPARE(table->topLevelItem(0)->foreground(2).color(), QColor(QStringLiteral("#777777")));
        QCOMPARE(table->topLevelItem(0)->background(2).color(), QColor(QStringLiteral("#eeeeee")));
        QCOMPARE(table->topLevelItem(1)->foreground(0).color(), QColor(QStringLiteral("#000000")));
        QCOMPARE(table->topLevelItem(1)->background(0).color(), QColor(QStringLiteral("#ffffff")));
        QCOMPARE(table->headerItem()->text(0), QStringLiteral("Typ"));
    }

    void saving_a_central_file_compares_with_the_index_as_last_read()
    {
        Session s;
        s.start();
        // The root file ends in a line feed, so the typed rule becomes its third line, matching
        // the number in the "lokal" row below.
        s.type(LOCAL_RULE + "\n");
        s.gui->save_current();
        // The central index is not rebuilt by a save: the new line stays "lokal" until a refresh,
        // and the project file's rows do not change.
        QCOMPARE(rows_of(s.gui->differences()->table()),
                 (QStringList{"gleich|2|" + CENTRAL_RULE, "lokal|3|" + LOCAL_RULE}));
        s.click(QStringLiteral("alpha/AGENTS.md"));
        QCOMPARE(s.gui->differences()->table()->topLevelItem(1)->text(0), QStringLiteral("lokal"));
        // The refresh reads the root again, and its AGENTS.md now holds the rule that was local to
        // alpha. The same row therefore turns to "gleich", although alpha's file has not changed.
        s.gui->refresh_all_data();
        QCOMPARE(s.gui->differences()->table()->topLevelItem(1)->text(0), QStringLiteral("gleich"));
    }

    // Follows a save from the button to the disk: the old text goes to the backup, the new text to
    // the file, and the status line names the backup. Only empty lines are typed, so the trimmed
    // file ends up with the same bytes as before.
    void editing_and_saving_a_central_file()
    {
        Session s;
        s.start();
        s.type(QStringLiteral("\n\n\n"));
        QVERIFY(s.gui->dirty());
        QCOMPARE(s.gui->status_text(), QStringLiteral("Geändert, noch nicht gespeichert."));

        QPushButton* save = s.toolbar_button(QStringLiteral("Speichern"));
        QVERIFY(save);
        QTest::mouseClick(save, Qt::LeftButton);

        // The name is built from the file name without its suffix, the pinned date and time, and
        // the suffix followed by ".bak".
        const QString backup = s.root.file(QStringLiteral("versionierung/AGENTS-20260605-140322.md.bak"));
        QVERIFY(QFileInfo::exists(backup));
        QCOMPARE(s.root.read(QStringLiteral("versionierung/AGENTS-20260605-140322.md.bak")),
                 encode_text(QStringLiteral("# Kern\n") + CENTRAL_RULE + "\n"));
        QCOMPARE(s.root.read(QStringLiteral("AGENTS.md")),
                 encode_text(QStringLiteral("# Kern\n") + CENTRAL_RULE + "\n"));
        QCOMPARE(s.gui->status_text(), QStringLiteral("Gespeichert. Backup: ") + native(backup));
        // The window and the editor each keep a flag for unsaved changes, and a save has to clear
        // both.
        QVERIFY(!s.gui->dirty());
        QVERIFY(!s.gui->editor()->modified());
        // The editor keeps what was typed; only the file is trimmed.
        QVERIFY(s.gui->editor()->editor_text().endsWith(QStringLiteral("\n\n\n\n")));
        QCOMPARE(rows_of(s.gui->differences()->table()), (QStringList{"gleich|2|" + CENTRAL_RULE}));
    }

    // The file lies two folders deep, yet its backup goes to versionierung at the top of beta and
    // not beside the file or into the root.
    void saving_a_project_file_backs_up_into_the_project()
    {
        Session s;
        s.start(QStringLiteral("en"));
        s.click(QStringLiteral("beta/docs/tief/beta-anweisung.md"));
        s.type(QStringLiteral("- Noch eine Regel fuer Beta.\n"));
        s.gui->save_current();
        const QString backup =
            s.root.file(QStringLiteral("beta/versionierung/beta-anweisung-20260605-140322.md.bak"));
        QVERIFY(QFileInfo::exists(backup));
        QCOMPARE(s.gui->status_text(), QStringLiteral("Saved. Backup: ") + native(backup));
        // The root's own folder holds no backup of it, only the correction folder with the
        // lock that every save shares with the command line.
        QCOMPARE(QDir(s.root.file(QStringLiteral("versionierung")))
                     .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 QStringList{QStringLiteral("leitkerne-korrekturen")});
    }

    void saving_keeps_every_character()
    {
        Session s;
        s.start();
        // A no-break space, a line separator, umlauts and a character outside the basic plane.
        // Qt's toPlainText() turns the first into a blank and the second into a line feed, so the
        // saved text must not be taken from it unchanged.
        const QString typed = QStringLiteral("A\u00a0B \u2028C äöü 😀\n");
        s.gui->editor()->show_text(typed);
        // The text is put into the editor here and not typed, so the mark for unsaved changes is
        // set by hand before the save.
        s.gui->editor()->set_modified(true);
        s.gui->save_current();
        QCOMPARE(s.root.read(QStringLiteral("AGENTS.md")), encode_text(typed));
    }

    // In Qt's text editors Shift+Enter inserts a line separator within the same block instead of
    // starting a new one. Typed that way it must reach the file as a line feed, while a separator
    // that is part of the shown text is kept, as the test before this one demands.
    void a_typed_line_break_is_saved_as_a_line_feed_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("Shift+Enter") << int(Qt::Key_Return) << int(Qt::ShiftModifier);
        QTest::newRow("Shift+Enter on the keypad")
            << int(Qt::Key_Enter) << int(Qt::ShiftModifier | Qt::KeypadModifier);
    }
    void a_typed_line_break_is_saved_as_a_line_feed()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Session s;
        s.start();
        s.gui->editor()->moveCursor(QTextCursor::End);
        QTest::keyClicks(s.gui->editor(), QStringLiteral("- a"));
        QTest::keyClick(s.gui->editor(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTest::keyClicks(s.gui->editor(), QStringLiteral("- b"));
        s.gui->save_current();
        // No line end was typed after "- b". The save adds one, so the file ends in exactly one
        // line feed.
        QCOMPARE(s.root.read(QStringLiteral("AGENTS.md")),
                 encode_text(QStringLiteral("# Kern\n") + CENTRAL_RULE + "\n- a\n- b\n"));
    }

    // After a write error nothing may look saved: the window stays dirty, and the record still
    // holds the text that was read from the disk.
    void a_failed_save_shows_the_error_and_keeps_the_changes()
    {
        Session s;
        s.start(QStringLiteral("en"));
        s.type(QStringLiteral("- Neu\n"));
        // Taken after the file has been loaded and edited, so only the write can fail. The object
        // has to live until the end of the test, past the save.
        Unwritable lock(s.root.file(QStringLiteral("AGENTS.md")));
        if (!lock.ok())
            QSKIP("cannot make a file unwritable here");
        s.gui->save_current();
        QCOMPARE(s.prompter.kinds(), QStringList{QStringLiteral("error")});
        QCOMPARE(s.prompter.last(QStringLiteral("error"))->title, QStringLiteral("Save failed"));
        QVERIFY(!s.prompter.last(QStringLiteral("error"))->text.isEmpty());
        QVERIFY(s.gui->dirty());
        // Were the record's text replaced before the write succeeded, a later language switch
        // would show text that is not in the file.
        QCOMPARE(s.gui->current()->text, QStringLiteral("# Kern\n") + CENTRAL_RULE + "\n");
    }

    // The backup comes before the write, and its failure ends the save. Otherwise the old text
    // would be gone without a copy.
    void a_blocked_backup_folder_stops_the_save_with_a_message()
    {
        Session s;
        s.start();
        s.click(QStringLiteral("alpha/AGENTS.md"));
        // A file where the project's backup folder belongs: no backup, so no write either.
        s.root.write_text(QStringLiteral("alpha/versionierung"), QStringLiteral("kein Ordner\n"));
        s.type(QStringLiteral("- Neu\n"));
        s.gui->save_current();
        QCOMPARE(s.prompter.kinds(), QStringList{QStringLiteral("error")});
        QCOMPARE(s.prompter.last(QStringLiteral("error"))->title, QStringLiteral("Speichern fehlgeschlagen"));
        QCOMPARE(s.root.read(QStringLiteral("alpha/AGENTS.md")),
                 encode_text(QStringLiteral("# Alpha\n") + CENTRAL_RULE + "\n" + LOCAL_RULE + "\n"));
        QVERIFY(s.gui->dirty());
        // Neither a success text nor an empty line replaces the message, so the status goes on
        // telling that changes are pending.
        QCOMPARE(s.gui->status_text(), QStringLiteral("Geändert, noch nicht gespeichert."));
    }

    void unsaved_changes_are_asked_about_before_another_file_loads()
    {
        Session s;
        s.start(QStringLiteral("en"));
        s.type(QStringLiteral("ungespeichert"));
        // The refusal has to be queued before the click, because the question comes up inside it.
        s.prompter.answers.enqueue(false);
        s.click(QStringLiteral("alpha/AGENTS.md"));
        QCOMPARE(s.prompter.log.size(), 1);
        // The question is German in both languages.
        QCOMPARE(s.prompter.log.at(0).title, QStringLiteral("Ungespeichert"));
        QCOMPARE(s.prompter.log.at(0).text, QStringLiteral("Aenderungen verwerfen?"));
        QCOMPARE(s.current_path(), s.root.file(QStringLiteral("AGENTS.md")));
        QVERIFY(s.gui->editor()->editor_text().endsWith(QStringLiteral("ungespeichert")));
        // The tree goes on showing the file the editor holds.
        QCOMPARE(s.gui->tree()->selected_record(), s.index_of(QStringLiteral("AGENTS.md")));
        QVERIFY(s.gui->dirty());

        // This time the question is accepted, so the typed text is dropped and the new file opens
        // with a clean state.
        s.prompter.answers.enqueue(true);
        s.click(QStringLiteral("beta/docs/tief/beta-anweisung.md"));
        QCOMPARE(s.current_path(), s.root.file(QStringLiteral("beta/docs/tief/beta-anweisung.md")));
        QVERIFY(!s.gui->dirty());
    }

    void reload_reads_the_disk_after_asking()
    {
        Session s;
        s.start();
        s.click(QStringLiteral("alpha/AGENTS.md"));
        // The disk changes behind the open file, and the editor gets a change of its own. A
        // refused reload must keep the "x", and an accepted one must show the new text from the
        // disk.
        s.root.write_text(QStringLiteral("alpha/AGENTS.md"), QStringLiteral("# Neu\n") + LOCAL_RULE + "\n");
        s.type(QStringLiteral("x"));
        s.prompter.answers.enqueue(false);
        s.gui->reload_current();
        QCOMPARE(s.prompter.log.last().title, QStringLiteral("Ungespeichert"));
        QCOMPARE(s.prompter.log.last().text, QStringLiteral("Änderungen verwerfen?"));
        QVERIFY(s.gui->dirty());
        QVERIFY(s.gui->editor()->editor_text().endsWith(QLatin1Char('x')));

        s.prompter.answers.enqueue(true);
        s.gui->reload_current();
        QCOMPARE(s.gui->editor()->editor_text(), QStringLiteral("# Neu\n") + LOCAL_RULE + "\n");
        QCOMPARE(s.gui->current()->text, s.gui->editor()->editor_text());
        QCOMPARE(rows_of(s.gui->differences()->table()), (QStringList{"lokal|2|" + LOCAL_RULE}));
        QVERIFY(!s.gui->dirty());
        QCOMPARE(s.gui->status_text(), QStringLiteral("AGENTS.md geladen."));
    }

    void reload_of_a_vanished_file_changes_nothing()
    {
        // Nothing is typed here, so the reload has no reason to ask, and an empty log also shows
        // that the failure opened no message box.
        Session s;
        s.start();
        s.click(QStringLiteral("alpha/AGENTS.md"));
        QFile::remove(s.root.file(QStringLiteral("alpha/AGENTS.md")));
        const QString before = s.gui->editor()->editor_text();
        // The failure ends the action at the window's boundary, without a message box.
        QTest::mouseClick(s.toolbar_button(QStringLiteral("Neu laden")), Qt::LeftButton);
        QCOMPARE(s.gui->editor()->editor_text(), before);
        QVERIFY(s.prompter.log.isEmpty());
        QVERIFY(s.gui->window()->isVisible());
        // The status line says so instead of still claiming the file was loaded.
        QVERIFY2(s.gui->status_text().startsWith(QStringLiteral("Neu laden fehlgeschlagen: ")),
                 qPrintable(s.gui->status_text()));
    }

    void folder_action_data()
    {
        // asked lists the kinds of dialog in the order they came up. Unsaved changes are asked
        // about before the folder dialog, and a folder without instruction files only after it,
        // once the choice is known.
        QTest::addColumn<bool>("dirty");
        QTest::addColumn<bool>("empty_folder");
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<QStringList>("asked");
        QTest::addColumn<bool>("switched");
        QTest::newRow("instruction folder")
            << false << false << QList<bool>{} << QStringList{"folder"} << true;
        QTest::newRow("empty folder, keep it")
            << false << true << QList<bool>{true} << QStringList{"folder", "question"} << true;
        QTest::newRow("empty folder, refused")
            << false << true << QList<bool>{false} << QStringList{"folder", "question"} << false;
        // The refusal comes first, so the folder dialog does not appear and "folder" is missing
        // from the list.
        QTest::newRow("unsaved changes kept")
            << true << false << QList<bool>{false} << QStringList{"question"} << false;
        QTest::newRow("unsaved changes dropped")
            << true << false << QList<bool>{true} << QStringList{"question", "folder"} << true;
    }
    void folder_action()
    {
        QFETCH(bool, dirty);
        QFETCH(bool, empty_folder);
        QFETCH(QList<bool>, answers);
        QFETCH(QStringList, asked);
        QFETCH(bool, switched);

        Session s;
        TempRoot other;
        // Two files in two places: one central record and one project, so after a switch the test
        // expects two records and two groups in the tree. Without them the folder counts as one
        // without instructions.
        if (!empty_folder) {
            other.write_text(QStringLiteral("AGENTS.md"), QStringLiteral("# Andere Regeln\n"));
            other.write_text(QStringLiteral("gamma/AGENTS.md"), QStringLiteral("# Gamma\n"));
        }
        s.start(QStringLiteral("en"));
        if (dirty)
            s.type(QStringLiteral("x"));
        for (bool answer : answers)
            s.prompter.answers.enqueue(answer);
        // Queued in all rows, also where the refused question keeps the dialog from opening. The
        // entry then simply stays unused.
        s.prompter.folders.enqueue(other.path());

        s.gui->choose_instruction_root();

        QCOMPARE(s.prompter.kinds(), asked);
        if (asked.contains(QStringLiteral("folder"))) {
            QCOMPARE(s.prompter.last(QStringLiteral("folder"))->title,
                     QStringLiteral("Choose instruction folder"));
            // For a folder dialog the logged text is the path it was opened with, here the root
            // still in use.
            QCOMPARE(s.prompter.last(QStringLiteral("folder"))->text, s.root.path());
        }
        if (empty_folder)
            QCOMPARE(s.prompter.last(QStringLiteral("question"))->title,
                     QStringLiteral("No instructions recognized"));
        if (dirty)
            QCOMPARE(s.prompter.log.first().text,
                     QStringLiteral("Discard changes and switch the instruction folder?"));

        if (switched) {
            QCOMPARE(ROOT(), other.path());
            // A switch is also stored, in the platform's form of the path, so the next start can
            // find it. In the refused rows below the config file must not even exist.
            QCOMPARE(read_app_config().value("instruction_root", std::string()),
                     native(other.path()).toStdString());
            QCOMPARE(s.gui->frame()->root_text(),
                     QStringLiteral("Instruction folder: ") + native(other.path()));
            QCOMPARE(s.gui->status_text(), QStringLiteral("Instruction folder set: ") + native(other.path()));
            QCOMPARE(s.gui->catalogue().records.size(), empty_folder ? 0 : 2);
            if (!empty_folder) {
                QCOMPARE(s.current_path(), other.file(QStringLiteral("AGENTS.md")));
                QCOMPARE(s.gui->tree()->topLevelItemCount(), 2);
                QVERIFY(!s.gui->dirty());
            } else {
                // Nothing to load: the open file stays shown.
                QCOMPARE(s.current_path(), s.root.file(QStringLiteral("AGENTS.md")));
            }
        } else {
            QCOMPARE(ROOT(), s.root.path());
            QVERIFY(!QFileInfo::exists(APP_CONFIG_FILE()));
            QCOMPARE(s.current_path(), s.root.file(QStringLiteral("AGENTS.md")));
            // A refused switch leaves the typed text in place, so the state is the one the row
            // began with.
            QCOMPARE(s.gui->dirty(), dirty);
        }
    }

    // The cancelled dialog must leave no trace, neither in the root nor in the config file nor in
    // the status line, which still reports the file loaded at the start.
    void cancelled_folder_dialog_changes_nothing()
    {
        Session s;
        s.start();
        s.prompter.folders.enqueue(QString());
        s.gui->choose_instruction_root();
        QCOMPARE(ROOT(), s.root.path());
        QVERIFY(!QFileInfo::exists(APP_CONFIG_FILE()));
        QCOMPARE(s.gui->status_text(), QStringLiteral("AGENTS.md geladen."));
    }

    // A refresh builds new records, so the open file is found again by its path and not by its old
    // position. When it has vanished from the disk, the first file takes its place.
    void refresh_keeps_the_open_file()
    {
        Session s;
        s.start();
        s.click(QStringLiteral("alpha/AGENTS.md"));
        s.root.write_text(QStringLiteral("alpha/zweite-anweisung.md"), QStringLiteral("# Zweite\n"));
        s.gui->refresh_all_data();
        QCOMPARE(s.current_path(), s.root.file(QStringLiteral("alpha/AGENTS.md")));
        QVERIFY(s.index_of(QStringLiteral("alpha/zweite-anweisung.md")) >= 0);

        QFile::remove(s.root.file(QStringLiteral("alpha/AGENTS.md")));
        s.gui->refresh_all_data();
        QCOMPARE(s.current_path(), s.root.file(QStringLiteral("AGENTS.md")));
    }

    void refresh_reads_the_catalogue_the_core_reads()
    {
        Session s;
        s.start();
        s.root.write_text(QStringLiteral("gamma/AGENTS.md"),
                          QStringLiteral("# Gamma\n") + CENTRAL_RULE + "\n");
        s.gui->refresh_all_data();
        // A build from scratch of the same folder serves as the reference. The refresh may take
        // shortcuts, but its result has to match this one.
        const Catalogue expected = build_catalogue(s.root.path());
        // The window reads the compare lines of a file when it shows it; asked for, each
        // record's are those of a whole build.
        Catalogue read = s.gui->catalogue();
        for (int i = 0; i < read.records.size(); ++i)
            ensure_compare_lines(read, i);
        // The written form, the central index and the compare lines are checked one after another,
        // so a failure tells which part differs.
        QCOMPARE(catalogue_json(read), catalogue_json(expected));
        QCOMPARE(read.central_index, expected.central_index);
        for (qsizetype i = 0; i < expected.records.size(); ++i)
            QCOMPARE(read.records[i].compare, expected.records[i].compare);
    }

    void refresh_after_a_change_on_disk_has_no_cancel()
    {
        Session s;
        s.start();
        s.root.write_text(QStringLiteral("gamma/AGENTS.md"), QStringLiteral("# Gamma\n"));
        // Would press cancel at the first progress report. As clicked() stays false and the new
        // file is in the catalogue, the refresh ran through without offering a cancel.
        CancelAtFirstReport cancel;
        s.gui->refresh_all_data();
        QVERIFY(!cancel.clicked());
        QVERIFY(s.index_of(QStringLiteral("gamma/AGENTS.md")) >= 0);
    }

    // The new folder is read before anything of the old one is given up. A cancel can therefore
    // leave root, config, catalogue and open file as they were, and only the status line changes.
    void cancelled_reading_of_a_new_folder_keeps_the_old_one()
    {
        Session s;
        TempRoot other;
        other.write_text(QStringLiteral("AGENTS.md"), QStringLiteral("# Andere Regeln\n"));
        s.start();
        s.click(QStringLiteral("alpha/AGENTS.md"));
        const QByteArray before = catalogue_json(s.gui->catalogue());
        s.prompter.folders.enqueue(other.path());
        {
            // The inner block limits the helper to this one action, so it cannot press cancel on
            // anything that follows.
            CancelAtFirstReport cancel;
            s.gui->choose_instruction_root();
            QVERIFY(cancel.clicked());
        }
        QCOMPARE(ROOT(), s.root.path());
        QVERIFY(!QFileInfo::exists(APP_CONFIG_FILE()));
        QCOMPARE(catalogue_json(s.gui->catalogue()), before);
        QCOMPARE(s.current_path(), s.root.file(QStringLiteral("alpha/AGENTS.md")));
        QCOMPARE(s.gui->frame()->root_text(), QStringLiteral("Anweisungsordner: ") + native(s.root.path()));
        QCOMPARE(s.gui->status_text(), QStringLiteral("Einlesen abgebrochen, der Anweisungsordner bleibt: ") +
                                           native(s.root.path()));
    }

    void a_large_file_opens_off_the_window_thread_and_can_be_cancelled()
    {
        Session s;
        // Lines are added until the text reaches the size from which a file is opened in the
        // background. The running number makes each rule different from the others.
        QString large = QStringLiteral("# Gross\n");
        for (int i = 0; large.size() < InstructionGui::OPEN_IN_BACKGROUND_CHARS; ++i)
            large += QStringLiteral("- Regel %1 gilt nur fuer das grosse Projekt.\n").arg(i);
        s.root.write_text(QStringLiteral("gross/AGENTS.md"), large);
        s.start();
        // Gives the cancelled opening a file to return to that is not the first one, so staying
        // put can be told from falling back to the start.
        s.click(QStringLiteral("alpha/AGENTS.md"));
        {
            CancelAtFirstReport cancel;
            s.click(QStringLiteral("gross/AGENTS.md"));
            QVERIFY(cancel.clicked());
        }
        QCOMPARE(s.current_path(), s.root.file(QStringLiteral("alpha/AGENTS.md")));
        // The selection has to go back to alpha. If it stayed on the large file, the next click
        // there would change nothing and load nothing.
        QCOMPARE(s.gui->tree()->currentItem(),
                 s.gui->tree()->item_for(s.index_of(QStringLiteral("alpha/AGENTS.md"))));
        QVERIFY(s.gui->editor()->editor_text().contains(LOCAL_RULE));
        QCOMPARE(s.gui->status_text(), QStringLiteral("Öffnen abgebrochen."));

        // The same click without the cancel helper runs to its end, so the earlier cancel has left
        // nothing behind that blocks a second try.
        s.click(QStringLiteral("gross/AGENTS.md"));
        QCOMPARE(s.current_path(), s.root.file(QStringLiteral("gross/AGENTS.md")));
        QCOMPARE(s.gui->editor()->editor_text(), large);
        // The views are filled with results computed in the background. Computing them here again
        // directly from the record shows that both ways agree.
        QCOMPARE(s.gui->contrast_view()->shown_rows(), semantic_contrast_rows(*s.gui->current()));
        QCOMPARE(s.gui->perfect_view()->text_widget()->toPlainText(),
                 perfect_instruction_text(*s.gui->current()));
        QCOMPARE(s.gui->status_text(), QStringLiteral("AGENTS.md geladen."));

        // The row heights measured off the window's thread are the ones the table measures.
        ContrastTable* table = s.gui->contrast_view()->table();
        auto heights = [table] {
            QList<int> all;
            for (int i = 0; i < table->row_count(); ++i)
                all << table->row_height(i);
            return all;
        };
        // The first pass reads the prepared heights, the second measures again after the cache is
        // cleared. The check for more than 1000 rows keeps the comparison from passing on a nearly
        // empty table.
        const QList<int> prepared = heights();
        QVERIFY(prepared.size() > 1000);
        table->clear_height_cache();
        QCOMPARE(prepared, heights());
    }

    void language_switch_rebuilds_the_window_and_keeps_the_file()
    {
        Session s;
        s.start();
        s.click(QStringLiteral("alpha/AGENTS.md"));
        // Another tab than the first is chosen on purpose: the rebuilt window has to start on the
        // edit tab again.
        s.gui->select_tab(tab_key::DIFFERENCES);
        s.type(QStringLiteral("verworfen"));
        QPointer<MainFrame> old_frame = s.gui->frame();

        // No answer is queued, and the prompter agrees by default, so the switch goes ahead
        // although text was typed. The long name "English" is accepted as well as the code.
        s.gui->set_language(QStringLiteral("English"));
        // The old frame goes through deleteLater, and no event loop runs in the test. Sending the
        // deferred deletes by hand lets the QPointer turn null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QVERIFY(old_frame.isNull());
        QCOMPARE(s.gui->lang(), Lang::En);
        QCOMPARE(s.current_path(), s.root.file(QStringLiteral("alpha/AGENTS.md")));
        QCOMPARE(s.gui->frame()->path_text(), native(s.root.file(QStringLiteral("alpha/AGENTS.md"))));
        // Unsaved edits are dropped: the stored text is shown again.
        QVERIFY(!s.gui->editor()->editor_text().contains(QStringLiteral("verworfen")));
        QVERIFY(!s.gui->dirty());
        QCOMPARE(s.gui->current_tab(), tab_key::EDIT);
        QCOMPARE(s.gui->status_text(), QStringLiteral("Language switched."));
        QCOMPARE(s.gui->window()->windowTitle(), QStringLiteral("Codex Leitkern Instructions - Editor[*]"));
        QCOMPARE(s.gui->frame()->root_text(), QStringLiteral("Instruction folder: ") + native(s.root.path()));
        QCOMPARE(s.tab_titles().first(), QStringLiteral("Edit"));
        QCOMPARE(s.gui->window()->menuBar()->actions().first()->text(), QStringLiteral("&File"));
        QVERIFY(s.toolbar_button(QStringLiteral("Refresh comparison")));
        QCOMPARE(s.gui->frame()->language_box()->currentText(), QStringLiteral("en"));
        QCOMPARE(s.gui->differences()->table()->headerItem()->text(1), QStringLiteral("Line"));
        QCOMPARE(s.gui->tree()->topLevelItemCount(), 3);
        // Dropping the typed text was agreed to first.
        QCOMPARE(s.prompter.safe_default_questions,
                 QStringList{QStringLiteral("Änderungen verwerfen und die Sprache umschalten?")});
    }

    // After the change to an empty root the open file is no longer in the catalogue, so the
    // rebuilt window cannot find it there by its path. It has to carry the record over, or the
    // file would vanish from the editor.
    void language_switch_keeps_a_file_the_new_root_does_not_hold()
    {
        Session s;
        TempRoot empty;
        s.start();
        s.prompter.folders.enqueue(empty.path());
        s.gui->choose_instruction_root();
        QVERIFY(s.gui->catalogue().records.isEmpty());

        s.gui->set_language(QStringLiteral("en"));
        QCOMPARE(s.current_path(), s.root.file(QStringLiteral("AGENTS.md")));
        QCOMPARE(s.gui->editor()->editor_text(), QStringLiteral("# Kern\n") + CENTRAL_RULE + "\n");
        QVERIFY(!s.gui->dirty());
        // A save from the rebuilt window keeps the file's text.
        s.gui->save_current();
        QCOMPARE(s.root.read(QStringLiteral("AGENTS.md")),
                 encode_text(QStringLiteral("# Kern\n") + CENTRAL_RULE + "\n"));
    }

    void language_switch_without_a_file_forgets_typed_text()
    {
        // Starting on an empty folder leaves no file open, but the editor still takes text and
        // marks it as changed. The switch asks once and must then drop text and mark together.
        Session s;
        TempRoot empty;
        s.prompter.folders.enqueue(empty.path());
        s.start(QStringLiteral("de"), false);
        QVERIFY(!s.gui->current());
        // Removes the folder question of the start, so the list at the end holds only what came
        // after it.
        s.prompter.log.clear();
        s.type(QStringLiteral("getippt"));
        QVERIFY(s.gui->dirty());
        s.gui->set_language(QStringLiteral("en"));
        QVERIFY(!s.gui->dirty());
        // If the mark had survived the switch, a second question would come before this cancelled
        // dialog.
        s.prompter.folders.enqueue(QString());
        s.gui->choose_instruction_root();
        // Only the switch asked; no question about changes the rebuilt window no longer holds.
        QCOMPARE(s.prompter.kinds(), (QStringList{QStringLiteral("question"), QStringLiteral("folder")}));
    }

    // Windows opened from the main window hold texts in the old language, so a switch closes them
    // while the main window stays visible.
    void language_switch_closes_secondary_windows()
    {
        Session s;
        s.start();
        // The main window owns the new widget as its parent. The QPointer only watches it and
        // turns null once it is deleted.
        QPointer<QWidget> about = new QWidget(s.gui->window(), Qt::Window);
        about->show();
        s.gui->set_language(QStringLiteral("en"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(about.isNull());
        QVERIFY(s.gui->window()->isVisible());
    }

    // The German code and both German names give German, and what remains gives English, here
    // shown with "fr".
    void language_values_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("lang");
        QTest::newRow("de") << "de"
                            << "de";
        QTest::newRow("German") << "German"
                                << "de";
        QTest::newRow("Deutsch") << "Deutsch"
                                 << "de";
        QTest::newRow("en") << "en"
                            << "en";
        QTest::newRow("anything else") << "fr"
                                       << "en";
    }
    void language_values()
    {
        QFETCH(QString, value);
        QFETCH(QString, lang);
        Session s;
        // Starts in English, so the German values cause a real switch. The English ones must leave
        // the language as it is.
        s.start(QStringLiteral("en"));
        s.gui->set_language(value);
        QCOMPARE(lang_code(s.gui->lang()), lang);
    }

    void choosing_the_same_language_does_nothing()
    {
        Session s;
        s.start();
        s.type(QStringLiteral("bleibt"));
        // The same frame pointer afterwards shows that nothing was rebuilt. The typed text
        // survives for the same reason, and no question is needed.
        MainFrame* frame = s.gui->frame();
        s.gui->set_language(QStringLiteral("de"));
        QCOMPARE(s.gui->frame(), frame);
        QVERIFY(s.gui->dirty());
        QCOMPARE(s.gui->status_text(), QStringLiteral("Geändert, noch nicht gespeichert."));
    }

    void language_box_switches_after_its_own_signal()
    {
        Session s;
        s.start();
        QComboBox* box = s.gui->frame()->language_box();
        box->setCurrentIndex(box->findText(QStringLiteral("en")));
        // setCurrentIndex() does not emit activated, which Qt keeps for a choice made by the user,
        // so the signal is sent by hand.
        Q_EMIT box->activated(box->currentIndex());
        // The switch removes the box that is still emitting, so it waits until the signal has
        // returned. The check therefore runs the event loop, and the box is fetched again from the
        // new frame.
        QTRY_COMPARE(s.gui->lang(), Lang::En);
        QCOMPARE(s.gui->frame()->language_box()->currentText(), QStringLiteral("en"));
    }

    // Without a root from the command line or the config, the start opens the folder dialog.
    // Unlike a later change of folder, it takes the choice without asking whether a folder without
    // instruction files is meant.
    void start_asks_for_a_folder_without_a_stored_root()
    {
        Session s;
        TempRoot picked;
        s.prompter.folders.enqueue(picked.path());
        s.start(QStringLiteral("de"), false);
        QCOMPARE(s.prompter.kinds(), QStringList{QStringLiteral("folder")});
        QCOMPARE(s.prompter.log.first().title, QStringLiteral("Anweisungsordner wählen"));
        // A picked folder is taken whatever it holds, and remembered.
        QCOMPARE(ROOT(), picked.path());
        QCOMPARE(read_app_config().value("instruction_root", std::string()),
                 native(picked.path()).toStdString());
        QVERIFY(s.gui->catalogue().records.isEmpty());
        QVERIFY(!s.gui->current());
    }

    void cancelled_start_question_warns_only_for_an_empty_root()
    {
        Session s;
        TempRoot empty;
        set_instruction_root(empty.path(), false);
        // No folder is queued, which the prompter treats as a cancel. The root set before holds no
        // files, so the warning follows the dialog.
        s.start(QStringLiteral("en"), false);
        QCOMPARE(s.prompter.kinds(), (QStringList{"folder", "warning"}));
        QCOMPARE(s.prompter.last(QStringLiteral("warning"))->title,
                 QStringLiteral("No instruction folder selected"));
        QVERIFY(!QFileInfo::exists(APP_CONFIG_FILE()));

        // Second start on the same session, now with a root of four files. The dialog still comes
        // up because nothing was stored, but with files to show there is nothing to warn about.
        s.prompter.log.clear();
        set_instruction_root(s.root.path(), false);
        s.start(QStringLiteral("en"), false);
        QCOMPARE(s.prompter.kinds(), QStringList{QStringLiteral("folder")});
        QCOMPARE(s.gui->catalogue().records.size(), 4);
    }

    void stored_root_or_command_line_root_asks_nothing()
    {
        Session s;
        // The true writes the root to the config file, which makes the difference to the tests
        // that pass false and are asked.
        set_instruction_root(s.root.path(), true);
        s.start(QStringLiteral("de"), false);
        QVERIFY(s.prompter.log.isEmpty());
        s.start(QStringLiteral("de"), true);
        QVERIFY(s.prompter.log.isEmpty());
    }

    // Leaving with a clean editor asks nothing. With unsaved text a question comes first, and
    // refusing it keeps the window open.
    void exit_asks_only_when_edits_would_be_lost()
    {
        Session s;
        s.start();
        s.menu_action(QStringLiteral("Beenden"))->trigger();
        QVERIFY(!s.gui->window()->isVisible());
        QVERIFY(s.prompter.log.isEmpty());

        // Exit only hides the window here, so the same session can show it again and go on with
        // unsaved text.
        s.gui->window()->show();
        s.type(QStringLiteral("ungespeichert"));
        s.prompter.answers.enqueue(false);
        s.menu_action(QStringLiteral("Beenden"))->trigger();
        QVERIFY(s.gui->window()->isVisible());
        // This list holds the questions asked with the safe answer as the default, so a hasty
        // Enter does not throw the text away.
        QCOMPARE(s.prompter.safe_default_questions,
                 QStringList{QStringLiteral("Änderungen verwerfen und beenden?")});
        s.prompter.answers.enqueue(true);
        s.menu_action(QStringLiteral("Beenden"))->trigger();
        QVERIFY(!s.gui->window()->isVisible());
        // Nothing is written at exit.
        QCOMPARE(s.root.read(QStringLiteral("AGENTS.md")),
                 encode_text(QStringLiteral("# Kern\n") + CENTRAL_RULE + "\n"));
    }

    // The tab buttons are separate from the notebook pages and have to follow each change of page,
    // whether it comes from the menu or from a direct call on the notebook.
    void help_menu_marks_the_help_tab()
    {
        Session s;
        s.start();
        s.menu_action(QStringLiteral("Ausführliche Hilfe"))->trigger();
        QCOMPARE(s.gui->current_tab(), tab_key::HELP);
        QVERIFY(s.gui->frame()->tab_button(s.gui->page(tab_key::HELP))->isChecked());
        QVERIFY(!s.gui->frame()->tab_button(s.gui->editor())->isChecked());
        // A page shown directly by another view marks its button too.
        s.gui->frame()->notebook()->setCurrentWidget(s.gui->page(tab_key::DIFFERENCES));
        QVERIFY(s.gui->frame()->tab_button(s.gui->page(tab_key::DIFFERENCES))->isChecked());
        QVERIFY(!s.gui->frame()->tab_button(s.gui->page(tab_key::HELP))->isChecked());
    }

    void jump_to_an_editor_line()
    {
        Session s;
        s.start();
        s.click(QStringLiteral("alpha/AGENTS.md"));
        // Begins on another tab, because the jump has to bring the editor to the front before its
        // line can be seen.
        s.gui->select_tab(tab_key::SIDE_BY_SIDE);
        s.gui->jump_to_editor_line(3);
        QCOMPARE(s.gui->current_tab(), tab_key::EDIT);
        QCOMPARE(s.gui->editor()->highlighted_line(), 3);
        QCOMPARE(s.gui->editor()->textCursor().blockNumber(), 2);
        QCOMPARE(s.gui->editor()->textCursor().positionInBlock(), 0);
    }

    void f3_steps_through_the_side_by_side_rows_from_anywhere()
    {
        Session s;
        s.start();
        s.click(QStringLiteral("alpha/AGENTS.md"));
        s.gui->window()->activateWindow();
        // Qt delivers shortcuts only in the active window, so the keys have to wait for it.
        QVERIFY(QTest::qWaitForWindowActive(s.gui->window()));
        s.gui->editor()->setFocus();
        // The index is -1 before the first jump. F3 then goes to 0 and 1, and Shift+F3 goes back
        // to 0. The keys are sent to the editor and the tree in turn, since the position belongs
        // to the view and not to the widget with the focus.
        QCOMPARE(s.gui->contrast_view()->jump_index(), -1);
        QTest::keyClick(s.gui->editor(), Qt::Key_F3);
        QCOMPARE(s.gui->contrast_view()->jump_index(), 0);
        QTest::keyClick(s.gui->tree(), Qt::Key_F3);
        QCOMPARE(s.gui->contrast_view()->jump_index(), 1);
        QTest::keyClick(s.gui->tree(), Qt::Key_F3, Qt::ShiftModifier);
        QCOMPARE(s.gui->contrast_view()->jump_index(), 0);
    }

    void control_e_exports_the_perfect_version_from_anywhere()
    {
        Session s;
        s.start();
        s.gui->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(s.gui->window()));
        // The editor handles many keys itself and the tree uses letters for its search, so both
        // are tried. In both cases the key has to reach the window and open the save dialog.
        for (QWidget* focus :
             {static_cast<QWidget*>(s.gui->editor()), static_cast<QWidget*>(s.gui->tree())}) {
            s.prompter.log.clear();
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_E, Qt::ControlModifier);
            QCOMPARE(s.prompter.kinds(), QStringList{QStringLiteral("save")});
        }
        // Typing in the editor is not taken for the shortcut.
        QVERIFY(!s.gui->dirty());
    }

    void minimum_size_keeps_every_button_visible()
    {
        Session s;
        s.start();
        // The smallest size the window allows on a large screen, and so the tightest case for the
        // two bars.
        s.gui->window()->resize(920, 560);
        QVERIFY(QTest::qWaitForWindowExposed(s.gui->window()));
        // The bars lay out when idle, and their new height reaches the window one pass later.
        auto outside = [](FlowFrame* bar) {
            QStringList names;
            for (QWidget* item : bar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
                if (!item->isWindow() && !bar->rect().contains(item->geometry()))
                    names << item->property("text").toString();
            }
            return names;
        };
        for (FlowFrame* bar : {s.gui->frame()->toolbar(), s.gui->frame()->tab_button_bar()}) {
            // Repeats the check while the event loop runs, since the rows are right only after the
            // bars have laid out and the window has followed.
            QTRY_COMPARE(outside(bar), QStringList());
            QVERIFY(bar->row_count() >= 1);
        }
        // The nine tab buttons do not fit in one row at this width, so a single row would mean
        // that some are squeezed or hidden.
        QVERIFY(s.gui->frame()->tab_button_bar()->row_count() >= 2);
    }
};

// The window tests need an application object with widgets, which this macro creates before it
// runs the slots.
QTEST_MAIN(TestInstructionGui)
#include "tst_instruction_gui.moc"
