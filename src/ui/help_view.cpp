/*
 * Both the constructor and set_language store the language and end in render_help, which renders
 * the help_html text for lang_ into this widget.
 */
#include "ui/help_view.h"

#include "ui/help_text.h"
#include "ui/mini_html_renderer.h"

#include <QFontMetrics>
#include <QTextFrame>
#include <QtMath>

namespace leitkern {

HelpView::HelpView(const QString& lang, QWidget* parent) : QTextEdit(parent), lang_(lang)
{
    setObjectName(QStringLiteral("help_text"));
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    render_help();
}

void HelpView::set_language(const QString& lang)
{
    lang_ = lang;
    render_help();
}

void HelpView::render_help()
{
    render_html_text(this, help_html(lang_));
}

QSize HelpView::sizeHint() const
{
    const QSize base = QTextEdit::sizeHint();
    const QMargins margins = contentsMargins();
    const QTextFrameFormat inner = document()->rootFrame()->frameFormat();
    // The text frame's margins are fractional, hence qCeil: 10 lines of 17 plus 4.2 and 4.2 make
    // 178.4, so 179 before the contents margins.
    const qreal height = 10 * fontMetrics().lineSpacing() + inner.topMargin() + inner.bottomMargin();
    return {base.width(), qCeil(height) + margins.top() + margins.bottom()};
}

}  // namespace leitkern
