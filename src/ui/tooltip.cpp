/*
 * Shows a text popup while the pointer rests over a widget, driven by an event filter on that
 * widget. Entering calls show(), which builds a new label from the getter's text; leaving,
 * pressing a button or hiding the widget calls hide(), which closes it. tip_window_ is the only
 * state and is null while no popup exists.
 */
#include "ui/tooltip.h"

#include "catalogue/text.h"
#include "ui/look.h"

#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QWidget>

#include <algorithm>

namespace leitkern {

Tooltip::Tooltip(QWidget* widget, std::function<QString()> text_getter)
    : QObject(widget), widget_(widget), text_getter_(std::move(text_getter))
{
    widget_->installEventFilter(this);
}

Tooltip::~Tooltip()
{
    hide();
}

bool Tooltip::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == widget_) {
        switch (event->type()) {
        case QEvent::Enter:
            show();
            break;
        case QEvent::Leave:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Hide:
            hide();
            break;
        case QEvent::ToolTip:
            // Our own popup replaces Qt's tooltip.
            return true;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

void Tooltip::show()
{
    // A second call while the popup is up keeps it, with the text it already has.
    if (tip_window_)
        return;
    const QString text = trim_space(text_getter_ ? text_getter_() : QString());
    if (text.isEmpty())
        return;
    auto* label =
        new QLabel(text, nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus);
    // The label has no parent, so closing it is what frees it.
    label->setAttribute(Qt::WA_DeleteOnClose);
    label->setAttribute(Qt::WA_ShowWithoutActivating);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setFont(role_font(FontRole::Body));
    label->setStyleSheet(
        QStringLiteral("QLabel { background: #ffffe1; color: #000000; border: 1px solid #000000;"
                       " padding: 6px 8px 6px 8px; }"));
    // Wrap at 420 pixels of text; shorter texts keep their natural width.
    int natural = 0;
    // The widest line decides, since a text may hold line breaks of its own.
    for (const QString& line : text.split(QLatin1Char('\n')))
        natural = std::max(natural, label->fontMetrics().horizontalAdvance(line));
    // The fixed width includes 8 pixels of padding and 1 of border on each side: 420 + 16 + 2 =
    // 438.
    if (natural > 420)
        label->setFixedWidth(420 + 16 + 2);
    label->adjustSize();
    const QPoint below = widget_->mapToGlobal(QPoint(0, widget_->height()));
    label->move(below.x() + 18, below.y() + 8);
    label->show();
    tip_window_ = label;
}

void Tooltip::hide()
{
    if (tip_window_) {
        tip_window_->close();
        // Cleared at once, so that a following show() builds a new label.
        tip_window_ = nullptr;
    }
}

bool Tooltip::is_shown() const
{
    return !tip_window_.isNull();
}

QLabel* Tooltip::popup() const
{
    return tip_window_;
}

}  // namespace leitkern
