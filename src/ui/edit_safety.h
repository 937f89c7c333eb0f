#pragma once

#include "catalogue/loaded_file.h"

#include <QFileSystemWatcher>
#include <QObject>
#include <QPointer>
#include <QTimer>

class QMainWindow;

namespace leitkern {

class EditorTab;
class InstructionGui;

// Keeps the user's edits and other programs' changes safe around the editor: remembers what
// the open file looked like when it was loaded, asks before a save would overwrite a change
// made on disk, offers to reload a file changed on disk while the editor holds no edits,
// asks before the window closes with unsaved edits, and marks the window title as modified.
class EditSafety : public QObject {
    Q_OBJECT

public:
    enum class SaveDecision { Write, Reload, Cancel };

    explicit EditSafety(InstructionGui& gui);

    // Before the editor's text is written over the open file: Write when the file is as it
    // was loaded or the user chose to overwrite it; Reload or Cancel otherwise.
    SaveDecision before_save();
    // Asks before unsaved edits are dropped (default: keep them). True when nothing is
    // unsaved or the user agreed.
    bool may_drop_edits(const QString& title, const QString& text);
    // Before a correction or adoption writes `paths` and reloads them: when one of them is
    // the open file and the editor holds unsaved changes, asks (default: keep the edits).
    bool may_write_open_file(const QStringList& paths);
    // Remembers the open file as it is on disk now (after a load, save or reload).
    void remember_current();
    // Takes the editor of a (re)built window under guard.
    void attach_editor(EditorTab* editor);

    const LoadedFile& loaded_file() const { return loaded_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void on_file_changed();
    void sync_modified_marker();
    void watch(const QString& path);

    InstructionGui& gui_;
    QMainWindow* window_;
    QPointer<EditorTab> editor_;
    LoadedFile loaded_;
    QFileSystemWatcher watcher_;
    QTimer settle_;
    bool asking_ = false;
};

}  // namespace leitkern
