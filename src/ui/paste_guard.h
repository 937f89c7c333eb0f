#pragma once

#include <QObject>

class QPlainTextEdit;

namespace leitkern {

// Takes every paste of a plain text editor (the paste keys and the middle click) out of Qt's
// own paste code, which crashes on an empty or missing clipboard in Qt 6.4, and inserts the
// clipboard's plain text itself. With nothing to paste, nothing happens.
class PasteGuard : public QObject {
    Q_OBJECT

public:
    // Watches `editor`; the guard is a child of the editor and lives as long as it does.
    static PasteGuard* install(QPlainTextEdit* editor);

    // The clipboard's plain text for the given mode (clipboard or selection), empty when it
    // holds none or is missing.
    static QString clipboard_text(bool selection);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit PasteGuard(QPlainTextEdit* editor);
    bool paste(bool selection, const QPoint* at);

    QPlainTextEdit* editor_;
};

}  // namespace leitkern
