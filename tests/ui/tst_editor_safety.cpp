/*
 * Checks that text typed into the editor and changes made by others on disk are not lost without a
 * question or a message. A Session writes small instruction files into a temporary root, opens the
 * window on it and routes questions to a scripted prompter, so a test queues its answers before
 * the action and afterwards compares the prompt log, the file and the editor. Files the catalogue
 * should read at start must exist before start() is called. Reports of the file watcher arrive
 * through the event loop, so those tests use waiting checks. The wait for the root lock is a
 * static setting, which the Session puts back when it ends.
 */
#include "support/gui_session.h"
#include "support/scripted_prompter.h"
#include "support/temp_root.h"

#include "app/settings.h"
#include "app/store_lock.h"
#include "catalogue/catalogue.h"
#include "catalogue/text.h"
#include "ui/contrast_view.h"
#include "ui/edit_safety.h"
#include "ui/editor_tab.h"
#include "ui/file_tree.h"
#include "ui/instruction_gui.h"
#include "ui/main_frame.h"
#include "ui/paste_guard.h"
#include "ui/perfect_view.h"
#include "ui/qt_translations.h"
#include "ui/widget_prompter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLockFile>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <memory>
#include <thread>

using namespace leitkern;

namespace {

// Both texts end with a line break, so a line typed at the end of the editor gives exactly the old
// text plus that line, and tests can write the expected content as KERN + line.
const QString KERN = QStringLiteral("# Kern\n- Antworten immer auf Deutsch geben.\n");
const QString ALPHA = QStringLiteral("# Alpha\n- Vor jedem Release die Tests laufen lassen.\n");

// Adds the two instruction files and helpers for the editor, the disk and the root lock to a
// GuiSession. Opening the window is a separate step, so that a test can put further files into the
// root first.
struct Session : GuiSession {

    Session()
    {
        root.write_text(QStringLiteral("AGENTS.md"), KERN);
        root.write_text(QStringLiteral("alpha/AGENTS.md"), ALPHA);
    }
    void start(const QString& lang = QStringLiteral("de")) { open_window(lang); }

    // Appends at the end wherever the cursor stands. The text goes through the document as an
    // edit, not as key events, so it marks the editor as modified but exercises no key handling.
    void type(const QString& text)
    {
        gui->editor()->moveCursor(QTextCursor::End);
        gui->editor()->insertPlainText(text);
    }

    // Another program rewrites a file.
    void write_elsewhere(const QString& relative, const QString& text) { root.write_text(relative, text); }

    // Reads the file anew on each call and decodes it, so a comparison sees what is on disk now
    // and not what the window holds.
    QString disk(const QString& relative) const { return decode_text(root.read(relative)); }

    // The root's lock as another process holds it while it changes the root; a save waits
    // `wait_ms` for it.
    std::unique_ptr<QLockFile> hold_root_lock(int wait_ms)
    {
        // QLockFile creates its file but not the folders above it, so the folder is made first. A
        // null result tells the caller that the lock is not held; tests check it before they go
        // on.
        if (!QDir().mkpath(root.file(QStringLiteral("versionierung/leitkerne-korrekturen"))))
            return nullptr;
        // The path comes from StoreLock itself, so the test holds the very file a save competes
        // for. The returned pointer owns the lock, and destroying it releases it.
        auto lock = std::make_unique<QLockFile>(StoreLock::lock_file(root_paths(root.path())));
        // A timeout of 0 makes this fail at once if somebody else holds the lock, instead of
        // stalling the test.
        if (!lock->tryLock(0))
            return nullptr;
        // Applies to every later save in this process, not just to this lock object, which is why
        // the destructor resets it.
        StoreLock::set_wait_for_tests(wait_ms);
        return lock;
    }
    // Runs for every session, also for those that never touched the lock, and also when a failed
    // check leaves the test early. A short wait therefore cannot leak into the next test.
    ~Session() { StoreLock::set_wait_for_tests(-1); }
};

// The words "empty" and "no text" are commands and not content; any other string is put on the
// clipboard as text. A test can therefore not paste those two words themselves.
void set_clipboard(const QString& kind)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (kind == QLatin1String("empty")) {
        clipboard->clear();
    } else if (kind == QLatin1String("no text")) {
        // The clipboard takes ownership of the data object, so it is not deleted here. It carries
        // only a binary format, which makes the clipboard filled but without text.
        auto* data = new QMimeData;
        data->setData(QStringLiteral("application/octet-stream"), QByteArray("\x01\x02", 2));
        clipboard->setMimeData(data);
    } else {
        clipboard->setText(kind);
    }
}

// Runs `check` on the first message box that opens, then closes it with `key`.
void on_next_message_box(std::function<void(QMessageBox*)> check, Qt::Key key)
{
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [check = std::move(check), key, poll] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible()) {
                // The check has to come before the key, because the key closes the box and its
                // buttons can then no longer be relied on.
                check(box);
                QTest::keyClick(box, key);
                return;
            }
        }
        // No box is open yet, so look again shortly. The search ends with the first visible box; a
        // second box needs a second call.
        QTimer::singleShot(10, *poll);
    };
    // Call this before the code that opens the box. That code blocks until the box is answered,
    // and the timer fires inside the event loop the box runs meanwhile.
    QTimer::singleShot(0, *poll);
}

}  // namespace

class TestEditorSafety : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row names the clipboard content, the key and the text expected after pasting between
    // "a" and "b". Unchanged "ab" stands for a paste that must do nothing. Qt Test stores the
    // plain literals as QString, which is what the columns ask for.
    void paste_keys_data()
    {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<bool>("shift_insert");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Ctrl+V, empty clipboard") << "empty" << false << "ab";
        QTest::newRow("Shift+Insert, empty clipboard") << "empty" << true << "ab";
        QTest::newRow("Ctrl+V, clipboard without text") << "no text" << false << "ab";
        QTest::newRow("Ctrl+V, text") << "XY" << false << "aXYb";
        QTest::newRow("Shift+Insert, text") << "XY" << true << "aXYb";
        // The pair \r\n has to become a single line break: "1\r\n2" pasted after "a" gives
        // "a1\n2b", with no stray \r and no blank line.
        QTest::newRow("Ctrl+V, Windows line ends") << "1\r\n2" << false << "a1\n2b";
    }
    void paste_keys()
    {
        QFETCH(QString, clipboard);
        QFETCH(bool, shift_insert);
        QFETCH(QString, expected);
        EditorTab editor;
        PasteGuard::install(&editor);
        editor.show_text(QStringLiteral("ab"));
        editor.show();
        // textCursor() returns a copy, so moving it has no effect until it is set again. Position
        // 1 lies between the two letters, which shows that the paste lands at the cursor: "XY"
        // gives "aXYb".
        QTextCursor cursor = editor.textCursor();
        cursor.setPosition(1);
        editor.setTextCursor(cursor);
        set_clipboard(clipboard);
        if (shift_insert)
            QTest::keyClick(&editor, Qt::Key_Insert, Qt::ShiftModifier);
        else
            QTest::keySequence(&editor, QKeySequence::Paste);
        QCOMPARE(editor.editor_text(), expected);
        // A paste without usable text must not mark the editor as modified either, or the user
        // would later be asked about edits that were never made.
        QCOMPARE(editor.modified(), expected != QLatin1String("ab"));
    }

    // A middle click pastes the mouse selection on platforms that have one, and that selection is
    // separate from the clipboard emptied here.
    void middle_click_with_nothing_selected_changes_nothing()
    {
        EditorTab editor;
        PasteGuard::install(&editor);
        editor.show_text(QStringLiteral("ab"));
        editor.show();
        set_clipboard(QStringLiteral("empty"));
        QTest::mouseClick(editor.viewport(), Qt::MiddleButton, {}, QPoint(5, 5));
        // The selection may hold text from elsewhere, so the expected text is built from whatever
        // it contains. The click near the left edge of the first line puts it before "ab". Without
        // a mouse selection the text must stay as it was.
        const QString expected = QGuiApplication::clipboard()->supportsSelection()
                                     ? PasteGuard::clipboard_text(true) + QStringLiteral("ab")
                                     : QStringLiteral("ab");
        QCOMPARE(editor.editor_text(), expected);
    }

    // The same empty paste as above, but in the full window, where the typed text and the unsaved
    // state must both survive it.
    void paste_with_an_empty_clipboard_keeps_the_window_and_its_edits()
    {
        Session s;
        s.start();
        s.type(QStringLiteral("getippt"));
        set_clipboard(QStringLiteral("empty"));
        QTest::keySequence(s.gui->editor(), QKeySequence::Paste);
        QVERIFY(s.gui->editor()->editor_text().endsWith(QStringLiteral("getippt")));
        QVERIFY(s.gui->dirty());
    }

    // A choice is the index of the button: 0 overwrites, 1 reloads, 2 cancels. After overwriting,
    // disk and editor both hold my line; after reloading, both hold the other program's line.
    // Cancelling leaves them different and the editor dirty. An empty list queues no answer, which
    // must end like a cancel.
    void save_over_a_change_on_disk_asks_data()
    {
        QTest::addColumn<QList<int>>("choices");
        QTest::addColumn<QString>("disk");
        QTest::addColumn<QString>("editor");
        QTest::addColumn<bool>("dirty");
        const QString theirs = KERN + QStringLiteral("- Von einem anderen Programm.\n");
        const QString mine = KERN + QStringLiteral("- Meine Zeile.\n");
        QTest::newRow("overwrite") << QList<int>{0} << mine << mine << false;
        QTest::newRow("reload") << QList<int>{1} << theirs << theirs << false;
        QTest::newRow("cancel") << QList<int>{2} << theirs << mine << true;
        QTest::newRow("no answer keeps both") << QList<int>{} << theirs << mine << true;
    }
    void save_over_a_change_on_disk_asks()
    {
        QFETCH(QList<int>, choices);
        QFETCH(QString, disk);
        QFETCH(QString, editor);
        QFETCH(bool, dirty);
        Session s;
        s.start();
        s.type(QStringLiteral("- Meine Zeile.\n"));
        // The event loop is not run between this write and the save, so the single question
        // counted below is the one the save asks.
        s.write_elsewhere(QStringLiteral("AGENTS.md"),
                          KERN + QStringLiteral("- Von einem anderen Programm.\n"));
        for (int choice : choices)
            s.prompter.choices.enqueue(choice);
        s.gui->save_current();

        // Compares the whole log, so any additional question or message would fail here too.
        QCOMPARE(s.prompter.kinds(), QStringList{QStringLiteral("choice")});
        const ScriptedPrompter::Entry* asked = s.prompter.last(QStringLiteral("choice"));
        QCOMPARE(asked->title, QStringLiteral("Datei auf der Platte geändert"));
        // The prompter logs the buttons in their order after the text. The queued numbers are
        // positions in this list, so a new order would change what they mean.
        QVERIFY(asked->text.endsWith(QStringLiteral("[Überschreiben|Neu laden|Abbrechen]")));
        QCOMPARE(s.disk(QStringLiteral("AGENTS.md")), disk);
        QCOMPARE(s.gui->editor()->editor_text(), editor);
        QCOMPARE(s.gui->dirty(), dirty);
    }

    void save_of_an_unchanged_or_only_touched_file_asks_nothing()
    {
        Session s;
        s.start();
        QFile file(s.root.file(QStringLiteral("AGENTS.md")));
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Moves the modification time a minute ahead but leaves the content alone. A save that
        // judged by time alone would ask here; it has to compare content.
        QVERIFY(
            file.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        file.close();
        s.type(QStringLiteral("- Neu.\n"));
        s.gui->save_current();
        QVERIFY(s.prompter.log.isEmpty());
        QCOMPARE(s.disk(QStringLiteral("AGENTS.md")), KERN + QStringLiteral("- Neu.\n"));
        // The next save compares with what was saved, not with what was first loaded.
        s.type(QStringLiteral("- Noch eine.\n"));
        s.gui->save_current();
        QVERIFY(s.prompter.log.isEmpty());
    }

    void a_file_changed_before_it_was_shown_counts_as_changed()
    {
        Session s;
        s.start();
        // The catalogue read the file at start; it changes before the user opens it.
        s.write_elsewhere(QStringLiteral("alpha/AGENTS.md"), ALPHA + QStringLiteral("- Neuer.\n"));
        // Turns the path into a record index and the index into a tree item; selecting that item
        // opens the file as a click would.
        const int alpha = s.gui->catalogue().index_of(s.root.file(QStringLiteral("alpha/AGENTS.md")));
        s.gui->tree()->setCurrentItem(s.gui->tree()->item_for(alpha));
        s.type(QStringLiteral("- Meine.\n"));
        s.gui->save_current();
        // The save must compare with what the catalogue read at start. A comparison state taken
        // when the file was opened would already contain "- Neuer.", and no difference would be
        // found. No answer is queued, so the other program's line stays on disk.
        QCOMPARE(s.prompter.kinds(), QStringList{QStringLiteral("choice")});
        QCOMPARE(s.disk(QStringLiteral("alpha/AGENTS.md")), ALPHA + QStringLiteral("- Neuer.\n"));
    }

    // First saves without a queued answer, which must not bring the file back, then saves again
    // with the choice to overwrite.
    void save_of_a_file_deleted_on_disk_asks_before_creating_it_again()
    {
        Session s;
        s.start();
        s.type(QStringLiteral("- Meine.\n"));
        QVERIFY(QFile::remove(s.root.file(QStringLiteral("AGENTS.md"))));
        s.gui->save_current();
        // There is nothing to reload from a deleted file, so only two buttons are offered and
        // cancel moves from index 2 to 1. Index 0 still overwrites, which here creates the file
        // again.
        QVERIFY(s.prompter.last(QStringLiteral("choice"))
                    ->text.endsWith(QStringLiteral("[Überschreiben|Abbrechen]")));
        QVERIFY(!s.root.exists(QStringLiteral("AGENTS.md")));
        QVERIFY(s.gui->dirty());
        s.prompter.choices.enqueue(0);
        s.gui->save_current();
        QCOMPARE(s.disk(QStringLiteral("AGENTS.md")), KERN + QStringLiteral("- Meine.\n"));
    }

    void a_change_on_disk_offers_a_reload_when_nothing_is_unsaved()
    {
        Session s;
        s.start();
        const QString theirs = KERN + QStringLiteral("- Von außen.\n");
        // Queued before the file changes, because the question is asked from the event loop while
        // the next check waits.
        s.prompter.answers.enqueue(true);
        s.write_elsewhere(QStringLiteral("AGENTS.md"), theirs);
        // The waiting check runs the event loop, which lets the watcher report the change, the
        // question be answered with yes and the file be loaded.
        QTRY_COMPARE(s.gui->editor()->editor_text(), theirs);
        QCOMPARE(s.prompter.log.first().title, QStringLiteral("Datei auf der Platte geändert"));
        QVERIFY(!s.gui->dirty());

        // A refused reload leaves the editor as it is; the next save asks.
        s.prompter.answers.enqueue(false);
        // Writing the first text back is a change as well, since the editor was last loaded with
        // the longer one.
        s.write_elsewhere(QStringLiteral("AGENTS.md"), KERN);
        QTRY_COMPARE(s.prompter.log.size(), 2);
        QCOMPARE(s.gui->editor()->editor_text(), theirs);
        // The editor has no unsaved edits at this point, yet its text differs from the disk after
        // the refused reload. Saving without a question would undo the other program's change.
        s.gui->save_current();
        QCOMPARE(s.prompter.kinds().last(), QStringLiteral("choice"));
    }

    // With unsaved edits, a reload offered at once could cost the user text. Only the status line
    // reports the change, no question is logged, and the decision is left to the next save.
    void a_change_on_disk_with_unsaved_edits_waits_for_the_save()
    {
        Session s;
        s.start();
        s.type(QStringLiteral("- Meine.\n"));
        s.write_elsewhere(QStringLiteral("AGENTS.md"), KERN + QStringLiteral("- Von außen.\n"));
        QTRY_VERIFY(s.gui->status_text().startsWith(
            QStringLiteral("Die geöffnete Datei wurde auf der Platte geändert")));
        QVERIFY(s.prompter.log.isEmpty());
        QVERIFY(s.gui->editor()->editor_text().endsWith(QStringLiteral("- Meine.\n")));
    }

    // Two saves in a row, because a report for the first may arrive after the second has already
    // changed the file. If either were taken for another program's change, a prompt would show up
    // in the log.
    void own_saves_are_not_taken_for_changes_on_disk()
    {
        Session s;
        s.start();
        s.type(QStringLiteral("- Meine.\n"));
        s.gui->save_current();
        s.type(QStringLiteral("- Zweite.\n"));
        s.gui->save_current();
        // Let the file watcher report the saves.
        QTest::qWait(400);
        QVERIFY(s.prompter.log.isEmpty());
    }

    // The first column picks the action in the test. The second is compared letter by letter,
    // including the "Ae" in the question of the tree, which the other three write as "Ä".
    void dropping_edits_asks_with_no_as_default_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("question");
        QTest::newRow("close control") << "close"
                                       << "Änderungen verwerfen und beenden?";
        QTest::newRow("language switch") << "language"
                                         << "Änderungen verwerfen und die Sprache umschalten?";
        QTest::newRow("tree selection") << "tree"
                                        << "Aenderungen verwerfen?";
        QTest::newRow("reload") << "reload"
                                << "Änderungen verwerfen?";
    }
    // Answers no to the question of each action that would drop edits, then checks that the
    // window, the text and the unsaved mark are all as before.
    void dropping_edits_asks_with_no_as_default()
    {
        QFETCH(QString, path);
        QFETCH(QString, question);
        Session s;
        s.start();
        s.type(QStringLiteral("- Meine.\n"));
        QVERIFY(s.gui->window()->isWindowModified());
        s.prompter.answers.enqueue(false);
        if (path == QLatin1String("close")) {
            s.gui->window()->close();
        } else if (path == QLatin1String("language")) {
            s.gui->set_language(QStringLiteral("en"));
            // The user has only been refused the switch if both the language and the selection box
            // still say German; a box left on "en" would contradict the window.
            QCOMPARE(s.gui->lang(), Lang::De);
            QCOMPARE(s.gui->frame()->language_box()->currentText(), QStringLiteral("de"));
        } else if (path == QLatin1String("tree")) {
            const int alpha = s.gui->catalogue().index_of(s.root.file(QStringLiteral("alpha/AGENTS.md")));
            s.gui->tree()->setCurrentItem(s.gui->tree()->item_for(alpha));
            // The selection must go back to record 0, the file still open in the editor. Otherwise
            // the tree would point at one file while the edits belong to another.
            QCOMPARE(s.gui->tree()->selected_record(), 0);
        } else {
            s.gui->reload_current();
        }
        // Exactly one question is allowed. Putting the tree selection or the language box back
        // after the no must not trigger the question a second time.
        QCOMPARE(s.prompter.safe_default_questions, QStringList{question});
        QVERIFY(s.gui->window()->isVisible());
        QVERIFY(s.gui->dirty());
        QVERIFY(s.gui->window()->isWindowModified());
        QVERIFY(s.gui->editor()->editor_text().endsWith(QStringLiteral("- Meine.\n")));
    }

    // The mark has to follow the state in both directions: absent after loading, set by a single
    // typed letter, and gone again after a save.
    void the_title_marks_unsaved_changes()
    {
        Session s;
        s.start();
        QVERIFY(!s.gui->window()->isWindowModified());
        s.type(QStringLiteral("x"));
        QVERIFY(s.gui->window()->isWindowModified());
        s.gui->save_current();
        QVERIFY(!s.gui->window()->isWindowModified());
    }

    void message_boxes_default_to_the_safe_answer_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Enter") << int(Qt::Key_Return);
        QTest::newRow("Escape") << int(Qt::Key_Escape);
    }
    // Uses the real message boxes instead of the scripted prompter. Both keys must lead to the
    // answer that loses nothing, so an Enter typed by habit does not discard edits.
    void message_boxes_default_to_the_safe_answer()
    {
        QFETCH(int, key);
        QWidget parent;
        parent.show();
        // Parent and language are passed as functions, so the prompter can ask for them when it
        // needs them instead of keeping values from its creation.
        WidgetPrompter prompter([&parent] { return &parent; }, [] { return Lang::De; });
        QString default_text;
        on_next_message_box([&](QMessageBox* box) { default_text = box->defaultButton()->text(); },
                            Qt::Key(key));
        QVERIFY(
            !prompter.ask_yes_no_default_no(QStringLiteral("Ungespeichert"), QStringLiteral("Verwerfen?")));
        QCOMPARE(default_text, QStringLiteral("&Nein"));

        // The first helper finished with the first box, so the second box needs its own.
        // default_text is overwritten and checked again below.
        on_next_message_box([&](QMessageBox* box) { default_text = box->defaultButton()->text(); },
                            Qt::Key(key));
        // The last argument names the safe button by its index. Both keys must return 2,
        // "Abbrechen", and not 0, which would overwrite.
        QCOMPARE(prompter.ask_choice(QStringLiteral("T"), QStringLiteral("?"),
                                     {QStringLiteral("Überschreiben"), QStringLiteral("Neu laden"),
                                      QStringLiteral("Abbrechen")},
                                     2),
                 2);
        QCOMPARE(default_text, QStringLiteral("Abbrechen"));
    }

    void qt_texts_follow_the_ui_language()
    {
        // The German texts come from a file of the Qt installation. Without it the test is
        // skipped, as a failure would say nothing about the program.
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) +
                           QStringLiteral("/qtbase_de.qm")))
            QSKIP("Qt's German translation is not installed (qt6-translations-l10n)");
        Session s;
        s.start(QStringLiteral("de"));
        QCOMPARE(QtTranslations::installed(), QStringLiteral("de"));
        // Looks the word up among Qt's own texts, not the program's, to prove that Qt's
        // translation is really in use. The source text is English, so removing the translation is
        // enough to get "Cancel".
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
        s.gui->set_language(QStringLiteral("en"));
        QCOMPARE(QtTranslations::installed(), QString());
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
        // Switching back shows that the translation can be installed again after it was removed.
        s.gui->set_language(QStringLiteral("de"));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Abbrechen"));
    }

    void a_save_waits_for_another_writer_of_the_root()
    {
        Session s;
        s.start();
        // The test holds the lock through the whole first save, so a wait of 100 ms is enough to
        // see it give up.
        const std::unique_ptr<QLockFile> other = s.hold_root_lock(100);
        QVERIFY(other);
        s.type(QStringLiteral("- Meine.\n"));
        s.gui->save_current();
        // Giving up must be reported, must leave the file as it was and must keep the edits marked
        // as unsaved, so that the same save can be repeated once the lock is free.
        QVERIFY2(s.prompter.last(QStringLiteral("error"))->text.contains(QStringLiteral("anderer Vorgang")),
                 qPrintable(s.prompter.last(QStringLiteral("error"))->text));
        QCOMPARE(s.disk(QStringLiteral("AGENTS.md")), KERN);
        QVERIFY(s.gui->dirty());
        other->unlock();
        s.gui->save_current();
        QCOMPARE(s.disk(QStringLiteral("AGENTS.md")), KERN + QStringLiteral("- Meine.\n"));
    }

    void a_change_written_while_the_save_waits_for_the_lock_is_kept()
    {
        Session s;
        s.start();
        // The wait of ten seconds is far longer than the 200 ms the writer needs, so the save gets
        // the lock in the end instead of giving up.
        const std::unique_ptr<QLockFile> other = s.hold_root_lock(10000);
        QVERIFY(other);
        const QString theirs = KERN + QStringLiteral("- Von der Kommandozeile.\n");
        // Another writer finishes its change while the save waits for the lock.
        std::thread writer([&] {
            // Gives the main thread time to type, enter the save and start waiting for the lock.
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            // The write must come before the unlock. The save then finds the changed file as soon
            // as it gets the lock, which is the case this test is about.
            s.write_elsewhere(QStringLiteral("AGENTS.md"), theirs);
            other->unlock();
        });
        s.type(QStringLiteral("- Meine.\n"));
        s.gui->save_current();
        // Join before the checks below: they could otherwise end the test while the thread still
        // uses its local variables, and destroying a running std::thread ends the program.
        writer.join();
        QCOMPARE(s.disk(QStringLiteral("AGENTS.md")), theirs);
        // A warning and not a choice: the change only turned up after the wait, so the save backs
        // out and leaves both versions alone. The next save then asks the normal question.
        QVERIFY(s.prompter.last(QStringLiteral("warning"))->text.contains(QStringLiteral("eben von einem anderen")));
        QVERIFY(s.gui->dirty());
        // Saving again asks, as for any change on disk.
        s.gui->save_current();
        QCOMPARE(s.prompter.kinds().last(), QStringLiteral("choice"));
    }

    void a_file_over_the_size_limit_is_shown_read_only_with_the_reason_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("words");
        QTest::newRow("German") << "de" << "nicht eingelesen";
        QTest::newRow("English") << "en" << "neither read nor analysed";
    }
    void a_file_over_the_size_limit_is_shown_read_only_with_the_reason()
    {
        QFETCH(QString, lang);
        QFETCH(QString, words);
        Session s;
        QFile big(s.root.file(QStringLiteral("APP-BAUEN.md")));
        QVERIFY(big.open(QIODevice::WriteOnly));
        // One byte over the limit is the smallest size that must be refused. Resizing sets the
        // length without writing the content. This happens before start(), so the catalogue meets
        // the file on its first read.
        QVERIFY(big.resize(CENTRAL_MAX_BYTES + 1));
        big.close();
        s.start(lang);
        // A failed check inside the lambda marks the test as failed but returns only from the
        // lambda, so the lines after the call still run.
        const auto show = [&s](const QString& relative) {
            const int index = s.gui->catalogue().index_of(s.root.file(relative));
            QVERIFY(index >= 0);
            s.gui->tree()->setCurrentItem(s.gui->tree()->item_for(index));
        };
        show(QStringLiteral("APP-BAUEN.md"));
        QVERIFY(s.gui->editor()->isReadOnly());
        const QString limit = QString::number(CENTRAL_MAX_BYTES);
        QVERIFY2(s.gui->editor()->placeholderText().contains(words), qPrintable(s.gui->editor()->placeholderText()));
        // The limit must appear as plain digits without separators, in the editor and in the
        // status line, whatever the language.
        QVERIFY(s.gui->editor()->placeholderText().contains(limit));
        QVERIFY2(s.gui->status_text().contains(limit), qPrintable(s.gui->status_text()));
        // The next file is read and editable again.
        show(QStringLiteral("alpha/AGENTS.md"));
        QVERIFY(!s.gui->editor()->isReadOnly());
        QVERIFY(s.gui->editor()->placeholderText().isEmpty());
        QCOMPARE(s.gui->editor()->editor_text(), ALPHA);
    }

    void menus_have_mnemonics_and_shortcuts_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QStringList>("menus");
        QTest::newRow("German") << "de" << QStringList{"&Datei", "&Extras", "&Hilfe"};
        QTest::newRow("English") << "en" << QStringList{"&File", "&Tools", "&Help"};
    }
    // Titles are compared with their "&", which marks the letter for the keyboard: "&Datei"
    // answers to D. Comparing the whole list also fixes the number and order of the menus.
    void menus_have_mnemonics_and_shortcuts()
    {
        QFETCH(QString, lang);
        QFETCH(QStringList, menus);
        Session s;
        s.start(lang);
        QStringList titles;
        for (QAction* menu : s.gui->window()->menuBar()->actions())
            titles << menu->text();
        QCOMPARE(titles, menus);
        // Relies on saving being the first entry of the first menu. The shortcut is compared with
        // the platform's standard key instead of a fixed Ctrl+S.
        QAction* save = s.gui->window()->menuBar()->actions().first()->menu()->actions().first();
        QCOMPARE(save->shortcut(), QKeySequence(QKeySequence::Save));
    }

    void control_s_saves_from_the_editor()
    {
        Session s;
        s.start();
        s.gui->window()->activateWindow();
        // Shortcuts only work in the active window, and activation may be completed later by the
        // window system, so the test waits for it before pressing the key.
        QVERIFY(QTest::qWaitForWindowActive(s.gui->window()));
        s.gui->editor()->setFocus();
        s.type(QStringLiteral("- Per Taste.\n"));
        QTest::keyClick(s.gui->editor(), Qt::Key_S, Qt::ControlModifier);
        QCOMPARE(s.disk(QStringLiteral("AGENTS.md")), KERN + QStringLiteral("- Per Taste.\n"));
        QVERIFY(!s.gui->dirty());
    }

    void a_correction_of_the_open_file_asks_before_edits_are_lost()
    {
        Session s;
        s.start();
        EditSafety* safety = s.gui->edit_safety();
        const QStringList open{s.root.file(QStringLiteral("AGENTS.md"))};
        const QStringList other{s.root.file(QStringLiteral("alpha/AGENTS.md"))};
        // Without unsaved edits the open file may be written at once. With edits, writing another
        // file is still allowed silently; only the open file leads to the question, and a no must
        // forbid the write.
        QVERIFY(safety->may_write_open_file(open));
        s.type(QStringLiteral("- Meine.\n"));
        QVERIFY(safety->may_write_open_file(other));
        QVERIFY(s.prompter.log.isEmpty());
        s.prompter.answers.enqueue(false);
        QVERIFY(!safety->may_write_open_file(open));
        QCOMPARE(s.prompter.safe_default_questions.size(), 1);
    }

    void enter_in_the_entry_search_steps_to_the_next_hit()
    {
        Session s;
        s.start();
        s.gui->select_tab(tab_key::SIDE_BY_SIDE);
        ContrastView* view = s.gui->contrast_view();
        // The index is -1 until the first step, so Enter has to move to the first hit at 0 and not
        // skip it.
        QCOMPARE(view->jump_index(), -1);
        QTest::keyClick(view->search_edit(), Qt::Key_Return);
        QCOMPARE(view->jump_index(), 0);
    }

    void the_preview_closes_with_escape_and_presses_buttons_with_enter_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("Escape") << int(Qt::Key_Escape);
        QTest::newRow("Enter on Abbrechen") << int(Qt::Key_Return);
    }
    void the_preview_closes_with_escape_and_presses_buttons_with_enter()
    {
        QFETCH(int, key);
        Session s;
        s.start();
        s.gui->perfect_view()->preview_stage_perfect();
        // A QPointer turns null when the window is deleted. The check after the key can thus
        // accept both a hidden and a deleted preview without touching freed memory.
        QPointer<QWidget> preview = s.gui->perfect_view()->preview_window();
        QVERIFY(preview);
        preview->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(preview));
        // Found by its object name, so the lookup does not depend on the language of the label.
        auto* cancel = preview->findChild<QPushButton*>(QStringLiteral("preview_cancel"));
        // With the focus here, Enter has to press this button and not some default button of the
        // window. Escape is sent to the same button and has to reach the window from there.
        cancel->setFocus();
        QTest::keyClick(cancel, Qt::Key(key));
        QTRY_VERIFY(preview.isNull() || !preview->isVisible());
        // Nothing was staged.
        QVERIFY(s.prompter.log.isEmpty());
    }

    void start_up_folder_question_comes_over_the_window()
    {
        // Notes for each folder question whether a main window was visible at that moment, then
        // hands over to the scripted prompter for the queued answer.
        struct Watching : ScriptedPrompter {
            QList<bool> window_shown;
            QString choose_folder(const QString& title, const QString& start) override
            {
                bool shown = false;
                for (QWidget* widget : QApplication::topLevelWidgets())
                    shown = shown || (qobject_cast<QMainWindow*>(widget) && widget->isVisible());
                window_shown << shown;
                return ScriptedPrompter::choose_folder(title, start);
            }
        };
        TempSettings settings;
        TempRoot root;
        root.write_text(QStringLiteral("AGENTS.md"), KERN);
        Watching prompter;
        prompter.folders.enqueue(root.path());
        // States that the root was not given on the command line. The flag lives outside the
        // window, so it is set before the window is created.
        set_root_from_cli(false);
        InstructionGui::Options options;
        options.prompter = &prompter;
        options.lang = QStringLiteral("de");
        // The question has to be asked during construction, since no event loop runs before the
        // check below. A list with one true means asked once, with the window already on screen.
        InstructionGui gui(options);
        QCOMPARE(prompter.window_shown, QList<bool>{true});
    }
};

// Supplies main() with an application object. The include after it brings in the moc output,
// needed because the class with Q_OBJECT is defined in a source file.
QTEST_MAIN(TestEditorSafety)
#include "tst_editor_safety.moc"
