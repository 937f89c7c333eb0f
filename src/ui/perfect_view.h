#pragma once

#include "catalogue/catalogue.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QPlainTextEdit;
class QPushButton;

namespace leitkern {

class InstructionGui;

// The perfect instructions tab: the current file's perfect text, read-only, with copy,
// export, and a preview from which the perfect version can be staged as a note.
class PerfectView : public QWidget {
public:
    PerfectView(InstructionGui& gui, QWidget* parent = nullptr);

    // Refills the text from the current record (render_perfect).
    void render();
    // Empty when no record is current.
    QString current_perfect_text() const;

    void copy_perfect_text();
    // `suffix` is ".md" or ".txt"; both write the same text.
    void export_perfect_text(const QString& suffix);
    // Opens a preview window beside the main window; it does not block.
    void preview_stage_perfect();
    // Stages `record` (the one the preview showed) if it is still part of the catalogue.
    void stage_perfect_record(const InstructionRecord& record);

    // The perfect text of `record`; touches no widget, so it may run off the user-interface thread.
    static QString prepare(const InstructionRecord& record);
    // Takes over a prepared perfect text for `record`, about to be shown.
    void adopt(const InstructionRecord& record, QString perfect);

    QPlainTextEdit* text_widget() const { return perfect_; }
    // The most recently opened preview window, while it is open.
    QWidget* preview_window() const { return preview_; }

private:
    InstructionGui& gui_;
    QPlainTextEdit* perfect_ = nullptr;
    QPointer<QWidget> preview_;
    // The last perfect text, with what it was made from.
    struct Prepared {
        QString path;
        QString title;
        QString project;
        QString text;
        QString perfect;
    };
    std::optional<Prepared> prepared_;
    QString perfect_for(const InstructionRecord& record) const;
};

}  // namespace leitkern
