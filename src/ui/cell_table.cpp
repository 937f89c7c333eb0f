/*
 * Measures and paints wrapped text rows from a cached list of row tops, tops_, which has one entry
 * more than there are rows; the last is the total height. New rows, weights, wrap lengths or a
 * changed width only mark the cache as stale, and ensure_layout() measures again when positions
 * are next needed. Row positions are in content coordinates, and the scroll bar's value converts
 * them to the viewport for painting and for cell_rect().
 */
#include "ui/cell_table.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace leitkern {

namespace {

const QColor BODY_BG(0xff, 0xff, 0xff);

}  // namespace

// Until told otherwise, columns share the width equally and wrap at 220 pixels.
CellTable::CellTable(int columns, Borders borders, QWidget* parent)
    : RowScrollArea(parent), columns_(columns), borders_(borders), stretch_(columns, 1), wraps_(columns, 220)
{
}

void CellTable::set_rows(QList<Row> rows)
{
    rows_ = std::move(rows);
    layout_valid_ = false;
    // Measured before rows_replaced(), so that a visible table has positions matching the new rows
    // by then.
    ensure_layout();
    rows_replaced();
    viewport()->update();
}

void CellTable::set_row_background(int index, const QColor& colour)
{
    // A colour does not affect heights, so the layout stays valid and a repaint is enough.
    if (index < 0 || index >= rows_.size() || rows_[index].background == colour)
        return;
    rows_[index].background = colour;
    viewport()->update();
}

void CellTable::set_stretch(const QList<int>& stretch)
{
    // A list whose length differs from the column count is ignored, which keeps one weight per
    // column.
    if (stretch == stretch_ || stretch.size() != columns_)
        return;
    stretch_ = stretch;
    layout_valid_ = false;
    viewport()->update();
}

void CellTable::set_wrap_lengths(const QList<int>& wraps)
{
    if (wraps == wraps_ || wraps.size() != columns_)
        return;
    wraps_ = wraps;
    layout_valid_ = false;
    viewport()->update();
}

// Sums the weights before the column and scales them to the viewport, counting weights below 1 as
// 1. With width 400 and weights 1 and 3, column 1 starts at 400 * 1 / 4 = 100.
int CellTable::column_left(int column) const
{
    long long total = 0;
    long long before = 0;
    for (int k = 0; k < columns_; ++k) {
        total += std::max(1, stretch_.value(k));
        if (k < column)
            before += std::max(1, stretch_.value(k));
    }
    return int(viewport()->width() * before / total);
}

int CellTable::column_width(int column) const
{
    // Widths are differences of left edges and the last column runs to the viewport's edge, so
    // rounding leaves no gap: width 100 in three equal columns gives 33, 33 and 34.
    const int right = column + 1 >= columns_ ? viewport()->width() : column_left(column + 1);
    return right - column_left(column);
}

int CellTable::text_width(int column) const
{
    // The wrap length is an upper limit, cut to what the cell holds inside border and padding. At
    // least 1 keeps the width positive in a very narrow cell.
    const int inner = column_width(column) - 2 * (BORDER + PAD_X);
    return std::max(1, std::min(wraps_.value(column), inner));
}

void CellTable::ensure_layout()
{
    if (layout_valid_)
        return;
    if (!isVisible()) {
        // A hidden table has no real width yet; measuring hundreds of rows at a few pixels
        // would be slow and is thrown away at the first show.
        tops_.fill(0, rows_.size() + 1);
        // Leaves layout_valid_ false, so the real measuring still happens once the table is
        // visible; the zeros keep lookups in tops_ within range.
        return;
    }
    QList<int> widths;
    for (int column = 0; column < columns_; ++column)
        widths << text_width(column);
    tops_.resize(rows_.size() + 1);
    int y = 0;
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        // Row i spans tops_[i] to tops_[i + 1]. Rows 30 and 50 pixels high give 0, 30, 80.
        tops_[i] = y;
        int text = 0;
        // A row with fewer cells than columns is allowed: value() gives an empty text for the
        // absent ones.
        for (int column = 0; column < columns_; ++column)
            text = std::max(text, text_height(rows_[i].cells.value(column), widths[column]));
        y += text + 2 * (BORDER + PAD_Y);
    }
    tops_[rows_.size()] = y;
    layout_valid_ = true;
    update_scroll_range();
}

QRect CellTable::cell_rect(int row, int column)
{
    ensure_layout();
    return QRect(column_left(column), row_top(row) - verticalScrollBar()->value(), column_width(column),
                 row_height(row));
}

void CellTable::paintEvent(QPaintEvent* event)
{
    ensure_layout();
    QPainter painter(viewport());
    painter.fillRect(event->rect(), BODY_BG);
    if (rows_.isEmpty())
        return;

    const int offset = verticalScrollBar()->value();
    const QRect visible = event->rect().translated(0, offset);
    const QTextOption option = wrap_option();
    const QColor text_colour = palette().color(QPalette::WindowText);
    const int full_width = viewport()->width();

    for (int index = std::max(0, row_at(visible.top()));
         index < rows_.size() && tops_[index] <= visible.bottom(); ++index) {
        const Row& row = rows_[index];
        const int top = tops_[index] - offset;
        const int height = tops_[index + 1] - tops_[index];
        // The background goes first, as it would cover the groove and the texts.
        painter.fillRect(QRect(0, top, full_width, height), row.background);
        if (borders_ == Borders::Row)
            draw_groove(painter, QRect(0, top, full_width, height));
        for (int column = 0; column < columns_; ++column) {
            const QRect cell(column_left(column), top, column_width(column), height);
            if (borders_ == Borders::Cell)
                draw_groove(painter, cell);
            const QString text = row.cells.value(column);
            if (text.isEmpty())
                continue;
            draw_cell_text(painter, text, cell, text_width(column), option, text_colour);
        }
    }
}

void CellTable::resizeEvent(QResizeEvent* event)
{
    // True for a narrower viewport as well. Height alone does not change line breaks, so the
    // measured rows are then kept.
    const bool wider = event->size().width() != event->oldSize().width();
    QAbstractScrollArea::resizeEvent(event);
    if (wider) {
        layout_valid_ = false;
        // Emitted before measuring, so that a directly connected slot can set new weights or wrap
        // lengths and the rows are measured once with them.
        Q_EMIT width_changed(viewport()->width());
    }
    ensure_layout();
    // Needed even when the layout was still valid, because the scroll range also depends on the
    // viewport's height.
    update_scroll_range();
}

void CellTable::mousePressEvent(QMouseEvent* event)
{
    // Like a label's button binding, a click acts on press.
    if (event->button() == Qt::LeftButton) {
        const int index = row_at_viewport(event->position().toPoint());
        if (index >= 0) {
            Q_EMIT row_pressed(index);
            // Returns without touching the rows again, since a slot may have replaced them.
            // Presses outside the rows go to the base class.
            return;
        }
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void CellTable::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends an ordinary press before the double click, so row_pressed has already been emitted
    // once when this signal follows.
    if (event->button() == Qt::LeftButton) {
        const int index = row_at_viewport(event->position().toPoint());
        if (index >= 0) {
            Q_EMIT row_double_clicked(index);
            return;
        }
    }
    QAbstractScrollArea::mouseDoubleClickEvent(event);
}

}  // namespace leitkern
