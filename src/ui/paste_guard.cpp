/*
 * Filters the events of a plain text editor and performs pastes itself. eventFilter() recognises
 * the paste keys and the middle button, paste() cleans and inserts the text, and clipboard_text()
 * reads it with each missing piece yielding an empty string.
 */
#include "ui/paste_guard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>

namespace leitkern {

PasteGuard* PasteGuard::install(QPlainTextEdit* editor)
{
    return new PasteGuard(editor);
}

PasteGuard::PasteGuard(QPlainTextEdit* editor) : QObject(editor), editor_(editor)
{
    // Keys arrive at the editor, mouse events at its viewport, so both need the filter.
    editor->installEventFilter(this);
    editor->viewport()->installEventFilter(this);
}

QString PasteGuard::clipboard_text(bool selection)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard)
        return {};
    const QClipboard::Mode mode = selection ? QClipboard::Selection : QClipboard::Clipboard;
    if (selection && !clipboard->supportsSelection())
        return {};
    const QMimeData* data = clipboard->mimeData(mode);
    if (!data || !data->hasText())
        return {};
    return data->text();
}

bool PasteGuard::paste(bool selection, const QPoint* at)
{
    QString text = clipboard_text(selection);
    // True even with nothing inserted: the event counts as handled and does not reach the editor's
    // own paste code.
    if (text.isEmpty() || editor_->isReadOnly())
        return true;
    // The editor keeps line feeds only; a pasted CR LF or CR would become a second break.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Must follow the pair replacement; done first, it would turn "\r\n" into two breaks.
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (at)
        editor_->setTextCursor(editor_->cursorForPosition(*at));
    editor_->insertPlainText(text);
    editor_->ensureCursorVisible();
    return true;
}

bool PasteGuard::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: {
        if (watched != editor_)
            break;
        auto* key = static_cast<QKeyEvent*>(event);
        // The keypad flag is masked out, so Shift+Insert on the number pad counts too.
        const bool shift_insert =
            key->key() == Qt::Key_Insert && (key->modifiers() & ~Qt::KeypadModifier) == Qt::ShiftModifier;
        if (key->matches(QKeySequence::Paste) || shift_insert)
            return paste(false, nullptr);
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick: {
        if (watched != editor_->viewport())
            break;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::MiddleButton)
            break;
        if (event->type() == QEvent::MouseButtonRelease) {
            const QPoint at = mouse->position().toPoint();
            return paste(true, &at);
        }
        // Press and double click are swallowed; the paste happens once, on release, at the
        // pointer's position.
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace leitkern
