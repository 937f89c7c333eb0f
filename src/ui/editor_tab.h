#pragma once

#include <QPlainTextEdit>

namespace leitkern {

// The "Bearbeiten" tab: a plain editor with word wrap and undo. The document's modified
// flag tells the controller about unsaved changes.
class EditorTab : public QPlainTextEdit {
    Q_OBJECT

public:
    explicit EditorTab(QWidget* parent = nullptr);

    // Replaces the whole content; clears the modified flag, the undo history and the jump mark.
    void show_text(const QString& text);
    // The content exactly as typed, with LF between lines.
    QString editor_text() const;
    bool modified() const;
    void set_modified(bool modified);

    // Marks line `line` (1-based, clamped to the text) with the jump colour, puts the cursor
    // at its start, scrolls it into view and takes the focus.
    void highlight_line(int line);
    // The line the jump mark is on, or 0 when there is none.
    int highlighted_line() const;

Q_SIGNALS:
    void modified_changed(bool modified);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace leitkern
