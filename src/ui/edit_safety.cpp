/*
 * Keeps unsaved text and changes made on disk by other programs from silently replacing each
 * other. Each load or save records the file's path and text as a snapshot and points the file
 * watcher at it; later checks compare the disk with that snapshot. A watcher signal passes through
 * a short timer before the user hears of the change, while a save asks for a decision through
 * before_save(). Closing the window and writing to the open file go through the same question
 * about dropping edits. A shared flag holds back the watcher's question while another one is open.
 */
#include "ui/edit_safety.h"

#include "app/platform.h"
#include "ui/busy_runner.h"
#include "ui/editor_tab.h"
#include "ui/instruction_gui.h"
#include "ui/paste_guard.h"

#include <QCloseEvent>
#include <QFileInfo>
#include <QMainWindow>

namespace leitkern {

namespace {
// Qt shows this placeholder in a window title as the modified mark while the window is flagged
// modified, and hides it otherwise.
const QString MODIFIED_MARK = QStringLiteral("[*]");
}

EditSafety::EditSafety(InstructionGui& gui) : QObject(&gui), gui_(gui), window_(gui.window())
{
    window_->installEventFilter(this);
    // Whoever sets the title, it keeps the place for the modified mark.
    auto mark_title = [this](const QString& title) {
        // Setting the title emits windowTitleChanged again, and this test ends the loop: "Rules"
        // becomes "Rules[*]", and the second call finds the mark and does nothing.
        if (!title.contains(MODIFIED_MARK))
            window_->setWindowTitle(title + MODIFIED_MARK);
    };
    connect(window_, &QWidget::windowTitleChanged, this, mark_title);
    // The signal reports later titles only, so the title already set is marked by hand.
    mark_title(window_->windowTitle());

    connect(&gui, &InstructionGui::record_loaded, this, [this] {
        remember_current();
        sync_modified_marker();
    });
    // A save needs a new snapshot just as a load does; with the old one, the program's own write
    // would look like a change by another program.
    connect(&gui, &InstructionGui::record_saved, this, [this] {
        remember_current();
        sync_modified_marker();
    });
    connect(&gui, &InstructionGui::ui_rebuilt, this, [this] {
        attach_editor(gui_.editor());
        sync_modified_marker();
    });

    // Editors write a file in several steps; one look after they are done is enough.
    settle_.setSingleShot(true);
    // Each start() restarts the countdown, so signals at 0, 100 and 200 ms lead to a single look
    // at 350 ms.
    settle_.setInterval(150);
    connect(&settle_, &QTimer::timeout, this, [this] {
        // Work running in the background owns the window until it is done; look again then.
        if (BusyRunner::active()) {
            settle_.start();
            return;
        }
        gui_.run_action([this] { on_file_changed(); });
    });
    connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this](const QString& path) {
        // A replaced file drops out of the watch; take the new one in again.
        if (!watcher_.files().contains(path) && QFileInfo(path).isFile())
            watcher_.addPath(path);
        settle_.start();
    });
}

// Runs on every load and save as well as after a rebuild. The early return for a known editor
// keeps the paste guard and the signal connection from being set up twice.
void EditSafety::attach_editor(EditorTab* editor)
{
    if (!editor || editor == editor_)
        return;
    editor_ = editor;
    PasteGuard::install(editor);
    connect(editor, &EditorTab::modified_changed, this, [this] { sync_modified_marker(); });
}

void EditSafety::sync_modified_marker()
{
    window_->setWindowModified(gui_.dirty() || (editor_ && editor_->modified()));
}

// Replaces the watched path, so at most one file is watched. An empty path or a missing file
// leaves the watch empty.
void EditSafety::watch(const QString& path)
{
    if (!watcher_.files().isEmpty())
        watcher_.removePaths(watcher_.files());
    if (!path.isEmpty() && QFileInfo(path).isFile())
        watcher_.addPath(path);
}

// Makes the current record the new baseline for snapshot and watch together. Without a record both
// are emptied, so a late timer finds nothing to report.
void EditSafety::remember_current()
{
    attach_editor(gui_.editor());
    const InstructionRecord* record = gui_.current();
    if (!record) {
        loaded_.forget();
        watch({});
        return;
    }
    loaded_.remember(record->path, record->text);
    watch(record->path);
}

// Decides what a save may do, and leaves the writing or reloading to the caller. The user is asked
// only if the snapshot belongs to the current record and the disk differs from it; otherwise the
// answer is Write at once.
EditSafety::SaveDecision EditSafety::before_save()
{
    const InstructionRecord* record = gui_.current();
    if (!record || record->path != loaded_.path() || !loaded_.changed_on_disk())
        return SaveDecision::Write;
    const QString path = platform::native_path(record->path);
    const QString text =
        loaded_.removed_from_disk()
            ? pick(gui_.lang(),
                   QStringLiteral("%1 wurde seit dem Laden von einem anderen Programm gelöscht.\n\n"
                                  "Mit Ihrem Text neu anlegen?"),
                   QStringLiteral("%1 was deleted by another program since it was loaded.\n\n"
                                  "Create it again with your text?"))
                  .arg(path)
            : pick(gui_.lang(),
                   QStringLiteral("%1 wurde seit dem Laden von einem anderen Programm geändert.\n\n"
                                  "Überschreiben: Ihr Text ersetzt die Änderung auf der Platte.\n"
                                  "Neu laden: die Datei von der Platte zeigen, Ihre Änderungen "
                                  "verwerfen."),
                   QStringLiteral("%1 was changed by another program since it was loaded.\n\n"
                                  "Overwrite: your text replaces the change on disk.\n"
                                  "Reload: show the file from disk and discard your changes."))
                  .arg(path);
    QStringList answers{pick(gui_.lang(), QStringLiteral("Überschreiben"), QStringLiteral("Overwrite"))};
    // A deleted file offers nothing to reload, so the list shrinks: a changed file gives three
    // answers with cancel at 2, a deleted one gives two with cancel at 1.
    if (!loaded_.removed_from_disk())
        answers << pick(gui_.lang(), QStringLiteral("Neu laden"), QStringLiteral("Reload"));
    answers << pick(gui_.lang(), QStringLiteral("Abbrechen"), QStringLiteral("Cancel"));
    const int cancel = answers.size() - 1;
    // Timers can fire while a question is open; the flag makes on_file_changed() return then, so
    // no second question appears on top.
    asking_ = true;
    const int chosen =
        gui_.prompter().ask_choice(pick(gui_.lang(), QStringLiteral("Datei auf der Platte geändert"),
                                        QStringLiteral("File changed on disk")),
                                   text, answers, cancel);
    asking_ = false;
    if (chosen == 0)
        return SaveDecision::Write;
    // Index 1 means reload only in the three-answer list. For a deleted file cancel is 1, so the
    // same index falls through to Cancel.
    if (chosen == 1 && cancel == 2)
        return SaveDecision::Reload;
    gui_.set_status(pick(gui_.lang(), QStringLiteral("Nicht gespeichert."), QStringLiteral("Not saved.")));
    return SaveDecision::Cancel;
}

// Returns true when there is nothing to lose or the user agrees to lose it. The prompt defaults to
// no, so a hasty key press keeps the edits.
bool EditSafety::may_drop_edits(const QString& title, const QString& text)
{
    if (!gui_.dirty())
        return true;
    asking_ = true;
    const bool drop = gui_.prompter().ask_yes_no_default_no(title, text);
    asking_ = false;
    return drop;
}

// Asks only if the open record has unsaved edits and is among the paths about to be written; any
// other write goes ahead without a question.
bool EditSafety::may_write_open_file(const QStringList& paths)
{
    const InstructionRecord* record = gui_.current();
    if (!record || !gui_.dirty())
        return true;
    // Both sides are made absolute before comparing, so with /work as the working directory
    // "rules/a.md" matches "/work/rules/a.md".
    const QString open = QFileInfo(record->path).absoluteFilePath();
    bool touched = false;
    for (const QString& path : paths)
        touched = touched || QFileInfo(path).absoluteFilePath() == open;
    if (!touched)
        return true;
    return may_drop_edits(
        pick(gui_.lang(), QStringLiteral("Ungespeichert"), QStringLiteral("Unsaved")),
        pick(gui_.lang(),
             QStringLiteral("%1 ist im Editor mit ungespeicherten Änderungen geöffnet. Die Änderung "
                            "schreibt in diese Datei und lädt sie neu; Ihre Änderungen gehen dabei "
                            "verloren. Trotzdem fortfahren?"),
             QStringLiteral("%1 is open in the editor with unsaved changes. This change writes to "
                            "the file and reloads it; your changes would be lost. Continue anyway?"))
            .arg(platform::native_path(record->path)));
}

// Runs once the timer has settled. The watcher also reports the program's own saves, but the
// snapshot renewed after a save matches the disk, so those end at the first test.
void EditSafety::on_file_changed()
{
    if (asking_ || !loaded_.known() || !loaded_.changed_on_disk())
        return;
    const InstructionRecord* record = gui_.current();
    // The snapshot must describe the record on screen, or the message would name the wrong file.
    if (!record || record->path != loaded_.path())
        return;
    const QString path = platform::native_path(record->path);
    // This comes before the reload question because a deleted file can only be reported; the text
    // stays in the editor.
    if (loaded_.removed_from_disk()) {
        gui_.set_status(pick(gui_.lang(),
                             QStringLiteral("Die geöffnete Datei wurde auf der Platte gelöscht: "),
                             QStringLiteral("The open file was deleted on disk: ")) +
                        path);
        return;
    }
    if (gui_.dirty()) {
        // The save asks what to do with both versions.
        gui_.set_status(pick(gui_.lang(),
                             QStringLiteral("Die geöffnete Datei wurde auf der Platte geändert: "),
                             QStringLiteral("The open file was changed on disk: ")) +
                        path);
        return;
    }
    asking_ = true;
    const bool reload = gui_.prompter().ask_yes_no(
        pick(gui_.lang(), QStringLiteral("Datei auf der Platte geändert"),
             QStringLiteral("File changed on disk")),
        pick(gui_.lang(), QStringLiteral("%1 wurde von einem anderen Programm geändert. Neu laden?"),
             QStringLiteral("%1 was changed by another program. Reload it?"))
            .arg(path));
    asking_ = false;
    // Edits typed while the question was open are not thrown away by the reload.
    if (reload && !gui_.dirty())
        gui_.reload_current();
    else if (!reload)
        gui_.set_status(pick(gui_.lang(),
                             QStringLiteral("Die geöffnete Datei wurde auf der Platte geändert: "),
                             QStringLiteral("The open file was changed on disk: ")) +
                        path);
}

// Catches the window's close event before the window handles it and lets it through only if the
// edits may be dropped.
bool EditSafety::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Close) {
        bool close = true;
        // The action writes its answer into a local variable by reference, so it has to finish
        // before run_action() returns.
        gui_.run_action([this, &close] {
            close =
                may_drop_edits(pick(gui_.lang(), QStringLiteral("Ungespeichert"), QStringLiteral("Unsaved")),
                               pick(gui_.lang(), QStringLiteral("Änderungen verwerfen und beenden?"),
                                    QStringLiteral("Discard changes and exit?")));
        });
        if (!close) {
            // Both steps are needed: ignore() tells Qt the close is refused, and returning true
            // keeps the event from reaching the window, whose own handler could accept it.
            event->ignore();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace leitkern
