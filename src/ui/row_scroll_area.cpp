/*
 * Scrolls a column of rows of differing heights and measures and draws their text. Everything
 * rests on tops_, which holds the top of each row and, as one more entry, the height of the whole
 * body; row i reaches from tops_[i] up to tops_[i + 1]. The queries for rows call ensure_layout()
 * before they read it. Measuring and drawing share lay_out_lines(), so a text fills its measured
 * height if width and options are the same.
 */
#include "ui/row_scroll_area.h"

#include "ui/row_table_accessible.h"

#include <QAccessible>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace leitkern {

namespace {

const QColor GROOVE_DARK(0xa0, 0xa0, 0xa0);
const QColor GROOVE_LIGHT(0xff, 0xff, 0xff);

}  // namespace

RowScrollArea::RowScrollArea(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAutoFillBackground(false);
    install_row_table_accessibility();
}

RowScrollArea::~RowScrollArea()
{
    drop_accessible_cells();
}

void RowScrollArea::drop_accessible_cells()
{
    for (const unsigned id : std::as_const(accessible_cells_))
        QAccessible::deleteAccessibleInterface(id);
    accessible_cells_.clear();
}

void RowScrollArea::rows_replaced()
{
    // The old cells go before the reset is announced, so that a screen reader asking again does
    // not meet cells of replaced rows.
    drop_accessible_cells();
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent event(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&event);
    }
}

void RowScrollArea::update_scroll_range()
{
    const int view = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    // Reads tops_ as it stands, without ensure_layout(). A body of 1000 in a view of 300 scrolls
    // from 0 to 700; a shorter body gives 0 to 0.
    bar->setRange(0, std::max(0, tops_.value(row_count()) - view));
    bar->setPageStep(std::max(1, view));
    // Tk's canvas steps a tenth of the window per scroll unit.
    bar->setSingleStep(std::max(1, view / 10));
}

int RowScrollArea::row_top(int index)
{
    ensure_layout();
    // An index past the end gives the height of the body, a negative one the top of the first row.
    return tops_.value(std::clamp(index, 0, row_count()));
}

int RowScrollArea::row_height(int index)
{
    ensure_layout();
    if (index < 0 || index >= row_count())
        return 0;
    return tops_[index + 1] - tops_[index];
}

int RowScrollArea::body_height()
{
    ensure_layout();
    return tops_.value(row_count());
}

int RowScrollArea::row_at(int y_in_body)
{
    ensure_layout();
    const int rows = row_count();
    if (rows == 0 || y_in_body < 0 || y_in_body >= tops_[rows])
        return -1;
    // Finds the first row that begins below y and steps back one. With tops 0, 20, 50, y = 19
    // gives row 0 and y = 20 gives row 1.
    const auto it = std::upper_bound(tops_.begin(), tops_.begin() + rows, y_in_body);
    return int(it - tops_.begin()) - 1;
}

int RowScrollArea::row_at_viewport(const QPoint& pos)
{
    return row_at(pos.y() + verticalScrollBar()->value());
}

QString RowScrollArea::layout_text(const QString& text)
{
    QString result = text;
    // QTextLayout does not break a line at a newline character, but does at this separator.
    result.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return result;
}

QTextOption RowScrollArea::wrap_option()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(Qt::AlignLeft);
    return option;
}

void RowScrollArea::draw_groove(QPainter& painter, const QRect& rect)
{
    painter.setPen(GROOVE_DARK);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    // Drawn last, so the corners shared with the dark lines end up light.
    painter.setPen(GROOVE_LIGHT);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

qreal RowScrollArea::lay_out_lines(QTextLayout& layout, int width)
{
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return height;
}

int RowScrollArea::text_height(const QString& text, int width) const
{
    if (text.isEmpty())
        return fontMetrics().height();
    QTextLayout layout(layout_text(text), font());
    layout.setTextOption(wrap_option());
    layout.setCacheEnabled(false);
    const qreal height = lay_out_lines(layout, width);
    // Rounded up so the last line is not cut: 30.2 becomes 31.
    return std::max(fontMetrics().height(), int(std::ceil(height)));
}

void RowScrollArea::draw_cell_text(QPainter& painter, const QString& text, const QRect& cell, int width,
                                   const QTextOption& option, const QColor& colour) const
{
    QTextLayout layout(layout_text(text), font());
    layout.setTextOption(option);
    lay_out_lines(layout, width);
    painter.setPen(colour);
    painter.save();
    // Keeps text that is too long off the border. restore() lifts the clip again, while the pen,
    // set before save(), stays changed.
    painter.setClipRect(cell.adjusted(BORDER, BORDER, -BORDER, -BORDER));
    layout.draw(&painter, QPointF(cell.left() + BORDER + PAD_X, cell.top() + BORDER + PAD_Y));
    painter.restore();
}

}  // namespace leitkern
