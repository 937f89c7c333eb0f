/*
 * Drives the view of the "perfect" version of an instruction file through a real window and checks
 * what the user sees and what reaches the disk. Every test builds its own session on a temporary
 * root, opens the window and loads a record where it needs one, then calls the view or clicks a
 * button. Dialogs go to a scripted prompter: file answers are queued before the action, and titles
 * and texts are read from its log afterwards. Tests that compare correction ids pin the clock
 * first, because the time is part of the id.
 */
#include "app/clock.h"
#include "app/settings.h"
#include "catalogue/text.h"
#include "contrast/perfect.h"
#include "corrections/correction_store.h"
#include "corrections/corrections.h"
#include "corrections/staging.h"
#include "support/gui_session.h"
#include "support/scripted_prompter.h"
#include "support/temp_root.h"
#include "ui/contradictions_view.h"
#include "ui/instruction_gui.h"
#include "ui/perfect_view.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <memory>

using namespace leitkern;

namespace {

// Serves both as file content and as the expected value after staging, so the tests can show that
// the original stays byte for byte the same.
const QString ALPHA = QStringLiteral("# Alpha Regeln\n"
                                     "- Immer mit Sicherung arbeiten.\n"
                                     "1. Schritt eins ausfuehren.\n");

// Files are written in the constructor, before start() opens the window on them. The exports
// directory is separate from the root, so exported files do not mix with the instruction files
// under test.
struct Session : GuiSession {
    TempRoot exports;
    PerfectView* view = nullptr;

    explicit Session(bool with_files = true)
    {
        // An empty root leaves the window without a current record, which is the case the "no
        // record" test needs.
        if (!with_files)
            return;
        root.write_text(QStringLiteral("AGENTS.md"),
                        QStringLiteral("# Zentrale Regeln\n- Antworten auf Deutsch.\n"));
        root.write_text(QStringLiteral("alpha/AGENTS.md"), ALPHA);
        root.write_text(QStringLiteral("beta/arbeitsregeln.md"), QStringLiteral("- Beta-Regel.\n"));
    }

    // Must run before load() or any use of view, which stays null until the window is open and the
    // tab is selected.
    void start()
    {
        open_window(QStringLiteral("de"));
        gui->select_tab(tab_key::PERFECT);
        view = gui->perfect_view();
        QVERIFY(view);
    }

    // Takes a path relative to the root and resolves it to a catalogue index; a negative index
    // means the catalogue has no such file.
    void load(const QString& relative)
    {
        const int index = find_record(gui->catalogue(), root.file(relative));
        QVERIFY2(index >= 0, qPrintable(relative));
        gui->load_record(index);
    }

    // Computes the expected text from the current record instead of asking the view, so
    // comparisons with the widget are independent of it. A record must be loaded, since current()
    // is dereferenced.
    QString perfect() const { return perfect_instruction_text(*gui->current()); }
    RootPaths paths() const { return root_paths(root.path()); }
};

// Looks the button up by object name, so renaming "preview_cancel" or "preview_stage" in the
// preview window breaks the tests that click them. The result is null when no such child exists.
QPushButton* preview_button(QWidget* window, const char* name)
{
    return window->findChild<QPushButton*>(QLatin1String(name));
}

// Fixed down to the second because ids carry the time: 14:30:12 becomes the 143012 in the expected
// id.
QDateTime pinned_time()
{
    return QDateTime(QDate(2026, 6, 5), QTime(14, 30, 12));
}

}  // namespace

class TestPerfectView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row, also after a failed check, so
    // a pinned clock cannot leak into the next test.
    void cleanup() { set_clock_for_tests({}); }

    void shows_perfect_text_of_current_record();
    void without_record_every_action_says_so();
    void copy_puts_whole_text_on_clipboard();
    void export_writes_the_shown_text_data();
    void export_writes_the_shown_text();
    void export_cancel_and_failure();
    void ctrl_e_exports_markdown();
    void preview_is_a_separate_window();
    void staging_writes_note_backup_and_history_and_undo_takes_it_back();
    void staging_keeps_the_previewed_record();
    void staging_failure_shows_error();
};

// Loading a second record shows that the text follows the selection and is not filled only once.
void TestPerfectView::shows_perfect_text_of_current_record()
{
    Session s;
    s.start();
    s.load(QStringLiteral("alpha/AGENTS.md"));
    QCOMPARE(s.view->text_widget()->toPlainText(), s.perfect());
    QVERIFY(s.view->text_widget()->isReadOnly());
    s.load(QStringLiteral("beta/arbeitsregeln.md"));
    QCOMPARE(s.view->text_widget()->toPlainText(), s.perfect());
    QCOMPARE(s.view->current_perfect_text(), s.perfect());
}

void TestPerfectView::without_record_every_action_says_so()
{
    Session s(false);
    s.start();
    QVERIFY(!s.gui->current());
    QCOMPARE(s.view->text_widget()->toPlainText(), QStringLiteral("Keine Datei ausgewaehlt."));
    QVERIFY(s.view->current_perfect_text().isEmpty());

    s.view->copy_perfect_text();
    s.view->export_perfect_text(QStringLiteral(".md"));
    s.view->preview_stage_perfect();
    // The kinds are logged in call order, so entries 0, 1 and 2 below belong to copy, export and
    // preview. Copy has a wording of its own; the other two share one.
    QCOMPARE(s.prompter.kinds(), (QStringList{"info", "info", "info"}));
    QCOMPARE(s.prompter.log[0].title, QStringLiteral("Kopieren"));
    QCOMPARE(s.prompter.log[0].text, QStringLiteral("Keine perfekte Fassung ausgewaehlt."));
    QCOMPARE(s.prompter.log[1].title, QStringLiteral("Export"));
    QCOMPARE(s.prompter.log[1].text, QStringLiteral("Keine Datei ausgewaehlt."));
    QCOMPARE(s.prompter.log[2].title, QStringLiteral("Vormerken"));
    QCOMPARE(s.prompter.log[2].text, QStringLiteral("Keine Datei ausgewaehlt."));
    // The refusal must come before the window is created, not only before something is written.
    QVERIFY(!s.view->preview_window());
}

void TestPerfectView::copy_puts_whole_text_on_clipboard()
{
    Session s;
    s.start();
    s.load(QStringLiteral("alpha/AGENTS.md"));
    s.view->copy_perfect_text();
    QCOMPARE(QGuiApplication::clipboard()->text(), s.perfect());
    // Guards the comparison above: the text ends in a newline, so a copy that trimmed the end
    // would fail.
    QVERIFY(s.perfect().endsWith(QLatin1Char('\n')));
    QCOMPARE(s.gui->status_text(), QStringLiteral("Perfekte Fassung in die Zwischenablage kopiert."));
    // Success is reported in the status line alone; no dialog interrupts the user.
    QVERIFY(s.prompter.log.isEmpty());
}

// The suggested name is the bare file name in lower case with its dot turned into a hyphen, then
// ".perfect" and the chosen suffix. AGENTS.md with .txt gives agents-md.perfect.txt; the folder
// alpha does not appear.
void TestPerfectView::export_writes_the_shown_text_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QString>("suggested");
    QTest::newRow("AGENTS.md as Markdown") << "alpha/AGENTS.md"
                                           << ".md"
                                           << "agents-md.perfect.md";
    QTest::newRow("AGENTS.md as text") << "alpha/AGENTS.md"
                                       << ".txt"
                                       << "agents-md.perfect.txt";
    QTest::newRow("arbeitsregeln") << "beta/arbeitsregeln.md"
                                   << ".md"
                                   << "arbeitsregeln-md.perfect.md";
}

void TestPerfectView::export_writes_the_shown_text()
{
    QFETCH(QString, file);
    QFETCH(QString, suffix);
    QFETCH(QString, suggested);
    Session s;
    s.start();
    s.load(file);
    const QString target = s.exports.file(suggested);
    // The answer has to be queued first, because the export asks for the path while the call is
    // running.
    s.prompter.save_files.enqueue(target);
    s.view->export_perfect_text(suffix);

    const ScriptedPrompter::Entry* save = s.prompter.last(QStringLiteral("save"));
    QVERIFY(save);
    QCOMPARE(save->title, QStringLiteral("Perfekte Fassung exportieren"));
    // The prompter logs the suggested name after a bar, so this checks the name offered to the
    // user and not just the path that was answered.
    QCOMPARE(save->text, QLatin1Char('|') + suggested);
    // Compares raw bytes with the encoded widget text, so the file must hold exactly what is on
    // screen, encoding included.
    QCOMPARE(s.exports.read(suggested), encode_text(s.view->text_widget()->toPlainText()));
    QCOMPARE(s.gui->status_text(), QStringLiteral("Perfekte Fassung exportiert: ") + target);
}

void TestPerfectView::export_cancel_and_failure()
{
    Session s;
    s.start();
    s.load(QStringLiteral("alpha/AGENTS.md"));
    // A marker text: if it is still there afterwards, neither the cancelled nor the failed export
    // touched the status line.
    s.gui->set_status(QStringLiteral("vorher"));
    // An empty path stands for a cancelled dialog. The log must then hold the save request and
    // nothing else, neither an error nor a notice.
    s.prompter.save_files.enqueue(QString());
    s.view->export_perfect_text(QStringLiteral(".md"));
    QCOMPARE(s.prompter.kinds(), QStringList{"save"});
    QCOMPARE(s.gui->status_text(), QStringLiteral("vorher"));

    // The folder "fehlt" does not exist, so writing fails. The last check of this test makes sure
    // the export did not create it on the way.
    s.prompter.save_files.enqueue(s.exports.file(QStringLiteral("fehlt/ziel.md")));
    s.view->export_perfect_text(QStringLiteral(".md"));
    const ScriptedPrompter::Entry* error = s.prompter.last(QStringLiteral("error"));
    QVERIFY(error);
    QCOMPARE(error->title, QStringLiteral("Export fehlgeschlagen"));
    QVERIFY(!error->text.isEmpty());
    QCOMPARE(s.gui->status_text(), QStringLiteral("vorher"));
    QVERIFY(!s.exports.exists(QStringLiteral("fehlt")));
}

void TestPerfectView::ctrl_e_exports_markdown()
{
    Session s;
    s.start();
    s.load(QStringLiteral("alpha/AGENTS.md"));
    // Leaves the tab that owns the export, which shows that the shortcut works from elsewhere in
    // the window.
    s.gui->select_tab(tab_key::EDIT);
    // Qt delivers shortcuts only in the active window, so the key press has to wait until
    // activation has happened.
    QApplication::setActiveWindow(s.gui->window());
    QVERIFY(QTest::qWaitForWindowActive(s.gui->window()));
    // Cancels the dialog: the test needs only the logged request, and no file is written.
    s.prompter.save_files.enqueue(QString());
    QTest::keyClick(s.gui->window(), Qt::Key_E, Qt::ControlModifier);
    const ScriptedPrompter::Entry* save = s.prompter.last(QStringLiteral("save"));
    QVERIFY(save);
    QCOMPARE(save->text, QStringLiteral("|agents-md.perfect.md"));
}

void TestPerfectView::preview_is_a_separate_window()
{
    Session s;
    s.start();
    s.load(QStringLiteral("alpha/AGENTS.md"));
    s.view->preview_stage_perfect();
    // The QPointer turns null when the window is destroyed, which lets the test observe closing
    // without touching a dead pointer.
    QPointer<QWidget> window = s.view->preview_window();
    QVERIFY(window);
    QVERIFY(window->isWindow());
    QVERIFY(window->isVisible());
    QCOMPARE(window->windowModality(), Qt::NonModal);
    QCOMPARE(window->windowTitle(), QStringLiteral("Perfekte Fassung pruefen und vormerken"));
    QCOMPARE(window->size(), QSize(900, 650));
    auto* text = window->findChild<QPlainTextEdit*>(QStringLiteral("preview_text"));
    QVERIFY(text);
    QVERIFY(text->isReadOnly());
    // Pins the whole layout. ALPHA already ends in a newline, so the two that follow leave two
    // blank lines before the second heading.
    QCOMPARE(text->toPlainText(), QStringLiteral("ORIGINAL\n========\n\n") + ALPHA +
                                      QStringLiteral("\n\nPERFEKTE FASSUNG\n================\n\n") +
                                      s.perfect());

    // The main window stays usable while the preview is open.
    s.view->copy_perfect_text();
    QCOMPARE(s.gui->status_text(), QStringLiteral("Perfekte Fassung in die Zwischenablage kopiert."));

    preview_button(window, "preview_cancel")->click();
    // Retries while events are processed, since the window may be deleted only after the click has
    // returned.
    QTRY_VERIFY(!window);
    // Cancelling must not even create the empty correction folder.
    QVERIFY(!QFileInfo::exists(s.paths().correction_dir));
}

void TestPerfectView::staging_writes_note_backup_and_history_and_undo_takes_it_back()
{
    Session s;
    s.start();
    s.load(QStringLiteral("alpha/AGENTS.md"));
    // Pinned before the preview opens, so the id is predictable whenever the view reads the time.
    set_clock_for_tests(pinned_time);
    QSignalSpy history_renders(s.gui.get(), &InstructionGui::history_changed);
    const QString file = s.root.file(QStringLiteral("alpha/AGENTS.md"));
    // Taken before staging: an unchanged time later shows that the original was not rewritten,
    // even with equal content.
    const QDateTime modified = QFileInfo(file).lastModified();

    s.view->preview_stage_perfect();
    QPointer<QWidget> window = s.view->preview_window();
    preview_button(window, "preview_stage")->click();
    QTRY_VERIFY(!window);

    // Pinned time plus the file name in the same form as in export names. Note, backup folder and
    // history entry all share this id.
    const QString id = QStringLiteral("20260605-143012-agents-md");
    const QString note =
        s.paths().correction_notes + QStringLiteral("/") + id + QStringLiteral("-perfekte-fassung.md");
    // Spells the folders out literally while note comes from root_paths(), so a change of the
    // layout on disk is noticed here.
    QCOMPARE(s.root.read(QStringLiteral("versionierung/leitkerne-korrekturen/notizen/") + id +
                         QStringLiteral("-perfekte-fassung.md")),
             encode_text(staged_note_text(*s.gui->current(), s.perfect())));
    // The backup repeats the path relative to the root below the id, which keeps files of the same
    // name in different folders apart.
    QCOMPARE(s.root.read(QStringLiteral("versionierung/leitkerne-korrekturen/backups/") + id +
                         QStringLiteral("/alpha/AGENTS.md")),
             ALPHA.toUtf8());
    QCOMPARE(s.root.read(QStringLiteral("alpha/AGENTS.md")), ALPHA.toUtf8());
    QCOMPARE(QFileInfo(file).lastModified(), modified);

    // A store created by the test reads the history from disk, so the entry must really have been
    // saved and not just held by the window.
    const CorrectionStore store(s.root.path());
    QList<CorrectionEntry> history = store.load_history();
    QCOMPARE(history.size(), 1);
    QCOMPARE(history[0].id, id);
    QCOMPARE(history[0].status, QStringLiteral("applied"));
    QCOMPARE(history[0].title, QStringLiteral("Perfekte Fassung: AGENTS.md"));
    QCOMPARE(history[0].created_files, QStringList{path_to_json(note)});
    // One staging must announce itself exactly once; the spy was attached before the action.
    QCOMPARE(history_renders.count(), 1);
    // The contradictions tab listens and lists the staging on top.
    QTreeWidget* list = s.gui->contradictions_view()->history_list();
    QCOMPARE(list->topLevelItemCount(), 1);
    QCOMPARE(list->topLevelItem(0)->text(2), QStringLiteral("Perfekte Fassung: AGENTS.md"));
    QCOMPARE(s.gui->status_text(), QStringLiteral("Perfekte Fassung vorgemerkt: ") + id);
    const ScriptedPrompter::Entry* info = s.prompter.last(QStringLiteral("info"));
    QVERIFY(info);
    QCOMPARE(info->title, QStringLiteral("Vorgemerkt"));
    QCOMPARE(info->text, QStringLiteral("Die perfekte Fassung wurde als Vorschlag gespeichert.\n\n") +
                             path_to_json(note));

    // Undo deletes the created note but keeps the backup, and the history entry stays with the
    // status "undone" instead of being removed.
    const ActionOutcome undone = undo_last_correction(store, s.prompter);
    QVERIFY(undone.done());
    QVERIFY(!QFileInfo::exists(note));
    QVERIFY(s.root.exists(QStringLiteral("versionierung/leitkerne-korrekturen/backups/") + id +
                          QStringLiteral("/alpha/AGENTS.md")));
    QCOMPARE(s.root.read(QStringLiteral("alpha/AGENTS.md")), ALPHA.toUtf8());
    history = store.load_history();
    QCOMPARE(history.size(), 1);
    QCOMPARE(history[0].status, QStringLiteral("undone"));
}

void TestPerfectView::staging_keeps_the_previewed_record()
{
    Session s;
    s.start();
    s.load(QStringLiteral("alpha/AGENTS.md"));
    set_clock_for_tests(pinned_time);
    s.view->preview_stage_perfect();
    QPointer<QWidget> window = s.view->preview_window();
    // Has to be a copy made now, because current() refers to the beta record after the next load.
    const InstructionRecord previewed = *s.gui->current();
    s.load(QStringLiteral("beta/arbeitsregeln.md"));
    // The preview does not block the main window, so the selection can change beneath it. Staging
    // must still use the record that was previewed, hence AGENTS.md in the title and alpha's text
    // in the note.
    preview_button(window, "preview_stage")->click();

    const QList<CorrectionEntry> history = CorrectionStore(s.root.path()).load_history();
    QCOMPARE(history.size(), 1);
    QCOMPARE(history[0].title, QStringLiteral("Perfekte Fassung: AGENTS.md"));
    QCOMPARE(s.root.read(QStringLiteral("versionierung/leitkerne-korrekturen/notizen/"
                                        "20260605-143012-agents-md-perfekte-fassung.md")),
             encode_text(staged_note_text(previewed, perfect_instruction_text(previewed))));
}

void TestPerfectView::staging_failure_shows_error()
{
    Session s;
    // A plain file occupies the name of the folder that staging needs, so creating the note's path
    // fails on every platform.
    s.root.write_text(QStringLiteral("versionierung"), QStringLiteral("kein Ordner"));
    s.start();
    s.load(QStringLiteral("alpha/AGENTS.md"));
    s.gui->set_status(QStringLiteral("vorher"));
    s.view->preview_stage_perfect();
    preview_button(s.view->preview_window(), "preview_stage")->click();
    const ScriptedPrompter::Entry* error = s.prompter.last(QStringLiteral("error"));
    QVERIFY(error);
    QCOMPARE(error->title, QStringLiteral("Vormerken fehlgeschlagen"));
    QCOMPARE(s.gui->status_text(), QStringLiteral("vorher"));
    // The error must replace the success notice, not come in addition to it.
    QVERIFY(!s.prompter.last(QStringLiteral("info")));
}

// Generates main() with an application object and runs the slots. The moc include below is needed
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestPerfectView)
#include "tst_perfect_view.moc"
