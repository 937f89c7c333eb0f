#include "ui/editor_tab.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QTextBlock>

#include <algorithm>

namespace leitkern {

EditorTab::EditorTab(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    connect(document(), &QTextDocument::modificationChanged, this, &EditorTab::modified_changed);
}

void EditorTab::show_text(const QString& text)
{
    setExtraSelections({});
    // setPlainText also starts a fresh undo history, so undo cannot reach into another file.
    setPlainText(text);
    document()->setModified(false);
}

void EditorTab::keyPressEvent(QKeyEvent* event)
{
    // Shift+Enter would insert a Unicode line separator, which other editors show as no
    // break at all; a typed break is always a line feed.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & Qt::ShiftModifier)) {
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier, event->text(),
                        event->isAutoRepeat(), event->count());
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

QString EditorTab::editor_text() const
{
    // toPlainText() would turn no-break spaces into plain spaces; the raw text keeps every
    // character and only the block separators need to become line feeds again.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    return text;
}

bool EditorTab::modified() const
{
    return document()->isModified();
}

void EditorTab::set_modified(bool modified)
{
    document()->setModified(modified);
}

void EditorTab::highlight_line(int line)
{
    const int count = document()->blockCount();
    const int number = std::clamp(line, 1, std::max(1, count));
    const QTextBlock block = document()->findBlockByNumber(number - 1);
    QTextCursor cursor(block);
    setTextCursor(cursor);

    QTextEdit::ExtraSelection mark;
    mark.cursor = QTextCursor(block);
    mark.cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    mark.format.setBackground(QColor(QStringLiteral("#fff08a")));
    // An empty line still shows its mark across the editor.
    mark.format.setProperty(QTextFormat::FullWidthSelection, block.length() <= 1);
    setExtraSelections({mark});

    ensureCursorVisible();
    setFocus(Qt::OtherFocusReason);
}

int EditorTab::highlighted_line() const
{
    const QList<QTextEdit::ExtraSelection> marks = extraSelections();
    if (marks.isEmpty())
        return 0;
    return marks.first().cursor.block().blockNumber() + 1;
}

}  // namespace leitkern
