/*
 * Lays out, paints and handles the mouse for a two-column list of wrapped text rows. Each path
 * first goes through ensure_layout, which turns row heights into running tops that painting,
 * scrolling and hit testing share. Heights are cached by row key for one wrap length, so showing a
 * different selection of the same keyed rows needs no new text measurement. When the keys come to
 * stand for other content, clear_height_cache has to be called before the new rows are set.
 */
#include "ui/contrast_table.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace leitkern {

namespace {

constexpr int MIN_WRAP = 180;
const QColor BODY_BG(0xf0, 0xf0, 0xf0);

}  // namespace

ContrastTable::ContrastTable(QWidget* parent) : RowScrollArea(parent)
{
    // Without tracking, move events arrive only while a button is held down, and the hand cursor
    // would not appear on hover.
    viewport()->setMouseTracking(true);
}

// The layout is rebuilt before scrolling to the top, so the scroll bar already has the range of
// the new rows. The cursor is reset because the row now under a resting pointer may not be
// clickable.
void ContrastTable::set_rows(QList<Row> rows)
{
    rows_ = std::move(rows);
    layout_valid_ = false;
    ensure_layout();
    rows_replaced();
    verticalScrollBar()->setValue(0);
    viewport()->unsetCursor();
    viewport()->update();
}

QRect ContrastTable::cell_rect(int row, int column)
{
    const int width = column_width();
    return QRect(column * width, row_top(row) - verticalScrollBar()->value(), width, row_height(row));
}

void ContrastTable::clear_height_cache()
{
    height_cache_.clear();
    height_cache_wrap_ = -1;
    layout_valid_ = false;
}

// Half of the width left after 48 pixels, but at least 180. A viewport of 800 gives 376; one of
// 300 would give 126 and is raised to 180.
int ContrastTable::wrap_length() const
{
    return std::max(MIN_WRAP, (viewport()->width() - 48) / 2);
}

int ContrastTable::column_width() const
{
    // A narrow view keeps the cells at their wrap width and cuts off the right column.
    return std::max(viewport()->width() / 2, wrap_length() + 2 * (BORDER + PAD_X));
}

int ContrastTable::measure_row(const Row& row, int wrap) const
{
    const int text = std::max(text_height(row.left, wrap), text_height(row.right, wrap));
    return text + 2 * (BORDER + PAD_Y);
}

// Recomputes the row tops if the rows or the wrap length have changed. tops_ gets one entry more
// than there are rows: heights 20 and 30 give 0, 20, 50, so a row's height is the difference to
// the next entry and the last entry is the whole body height.
void ContrastTable::ensure_layout()
{
    const int wrap = wrap_length();
    if (layout_valid_ && layout_wrap_ == wrap)
        return;
    // Heights measured at another wrap length are worthless, as the same text then breaks into a
    // different number of lines.
    if (height_cache_wrap_ != wrap) {
        height_cache_.clear();
        height_cache_wrap_ = wrap;
    }
    tops_.resize(rows_.size() + 1);
    int y = 0;
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        tops_[i] = y;
        const Row& row = rows_[i];
        int height = -1;
        if (row.key >= 0 && row.key < height_cache_.size())
            height = height_cache_[row.key];
        if (height < 0) {
            height = measure_row(row, wrap);
            if (row.key >= 0) {
                // Fills the gap with -1, meaning not measured yet. Key 5 in a cache of 2 entries
                // extends it to 6 and leaves 2 to 4 at -1.
                if (row.key >= height_cache_.size())
                    height_cache_.resize(row.key + 1, -1);
                height_cache_[row.key] = height;
            }
        }
        y += height;
    }
    tops_[rows_.size()] = y;
    layout_wrap_ = wrap;
    // Marked valid before the scroll range is updated, so if that update leads back here with the
    // same wrap length, the call returns at once.
    layout_valid_ = true;
    update_scroll_range();
}

void ContrastTable::scroll_to_row(int index)
{
    ensure_layout();
    // At least 1, so an empty body does not cause a division by zero.
    const int height = std::max(1, body_height());
    const double fraction = std::clamp(double(row_top(index)) / height, 0.0, 1.0);
    verticalScrollBar()->setValue(int(std::lround(fraction * height)));
}

void ContrastTable::paintEvent(QPaintEvent* event)
{
    ensure_layout();
    QPainter painter(viewport());
    painter.fillRect(event->rect(), BODY_BG);
    if (rows_.isEmpty())
        return;

    const int offset = verticalScrollBar()->value();
    const int width = column_width();
    const int wrap = wrap_length();
    // Moves the dirty area into content coordinates, where tops_ is measured. Only rows that touch
    // it are drawn, so the cost depends on the visible part and not on the number of rows.
    const QRect visible = event->rect().translated(0, offset);
    const QTextOption option = wrap_option();

    int index = std::max(0, row_at(visible.top()));
    for (; index < rows_.size() && tops_[index] <= visible.bottom(); ++index) {
        const Row& row = rows_[index];
        const int top = tops_[index] - offset;
        const int height = tops_[index + 1] - tops_[index];
        for (int column = 0; column < 2; ++column) {
            const QRect cell(column * width, top, width, height);
            const QString& text = column == 0 ? row.left : row.right;
            painter.fillRect(cell, column == 0 ? row.left_bg : row.right_bg);
            draw_groove(painter, cell);
            if (text.isEmpty())
                continue;
            draw_cell_text(painter, text, cell, wrap, option, palette().color(QPalette::WindowText));
        }
    }
}

// ensure_layout() returns early if only the height has changed, yet the scroll range depends on
// the height as well and has to be updated separately.
void ContrastTable::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    ensure_layout();
    update_scroll_range();
}

// Returns a row only for a point in the left column whose row has a span. The pointer leads into
// rows_ and is valid until the next set_rows().
const ContrastTable::Row* ContrastTable::clickable_row_at(const QPoint& viewport_pos)
{
    if (viewport_pos.x() < 0 || viewport_pos.x() >= column_width())
        return nullptr;
    const int index = row_at_viewport(viewport_pos);
    if (index < 0 || rows_[index].left_span.isEmpty())
        return nullptr;
    return &rows_[index];
}

void ContrastTable::mouseMoveEvent(QMouseEvent* event)
{
    if (clickable_row_at(event->position().toPoint()))
        viewport()->setCursor(Qt::PointingHandCursor);
    else
        viewport()->unsetCursor();
    QAbstractScrollArea::mouseMoveEvent(event);
}

void ContrastTable::mousePressEvent(QMouseEvent* event)
{
    // Like a label's button binding, the click acts on press.
    if (event->button() == Qt::LeftButton) {
        if (const Row* row = clickable_row_at(event->position().toPoint()); row && on_left_click) {
            // Copied first, because the callback may replace the rows, and a reference into the
            // old row would then dangle.
            const QString span = row->left_span;
            on_left_click(span);
            return;
        }
    }
    QAbstractScrollArea::mousePressEvent(event);
}

}  // namespace leitkern
