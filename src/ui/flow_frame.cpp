/*
 * Places child widgets in rows that wrap at the frame's width, without a QLayout. Additions,
 * resizes, removals and layout requests from children all start one zero-delay timer, whose
 * timeout runs reflow(). That method lets arrange() compute a grid, sets the children's geometry
 * from it and stores the resulting size, which sizeHint() then reports to the surrounding layout.
 * arrange() changes nothing, so heightForWidth() can use it to try out widths the frame does not
 * have.
 */
#include "ui/flow_frame.h"

#include <QChildEvent>
#include <QResizeEvent>

#include <algorithm>

namespace leitkern {

namespace {
// The size a layout would give the widget: its hint within its own minimum and maximum.
QSize item_size(const QWidget* widget)
{
    // An explicit minimum replaces the minimum size hint, and the maximum is applied last, so it
    // wins: a hint of 80, a minimum hint of 100 and a maximum of 90 give 90.
    const QSize hint = widget->sizeHint();
    const QSize smallest(
        widget->minimumWidth() > 0 ? widget->minimumWidth() : widget->minimumSizeHint().width(),
        widget->minimumHeight() > 0 ? widget->minimumHeight() : widget->minimumSizeHint().height());
    return hint.expandedTo(smallest).boundedTo(widget->maximumSize());
}
}  // namespace

FlowFrame::FlowFrame(QWidget* parent) : QFrame(parent)
{
    flow_job_.setSingleShot(true);
    flow_job_.setInterval(0);
    connect(&flow_job_, &QTimer::timeout, this, &FlowFrame::reflow);
    // Fixed vertically, so a surrounding layout takes the height from the hints and does not
    // stretch the rows.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void FlowFrame::flow_add(QWidget* widget, int hspace, int vspace, Qt::Alignment alignment)
{
    if (widget->parentWidget() != this)
        widget->setParent(this);
    // setParent() hides a widget, and arrange_rows() skips hidden ones. isHidden() looks at the
    // widget's own state, so the item counts even while the frame itself is not on screen yet.
    widget->show();
    flow_items_.append({widget, hspace, vspace, alignment});
    schedule_reflow();
}

void FlowFrame::schedule_reflow()
{
    // Restarting the zero-delay timer folds a burst of additions and resizes into one pass.
    flow_job_.start();
}

bool FlowFrame::reflow_pending() const
{
    return flow_job_.isActive();
}

int FlowFrame::available_width() const
{
    int available = std::max(1, contentsRect().width());
    // A width of 0 or 1 means the frame has not been laid out yet; the window's width serves as an
    // estimate, since one pixel would put each item on its own row.
    if (width() <= 1 && window())
        available = std::max(1, window()->width() - 32);
    return available;
}

FlowFrame::Grid FlowFrame::arrange(int available) const
{
    // Rows break on the items' own widths, but the columns are shared by all rows, so a wide
    // item in a later row can push an earlier row past the right edge. Breaking earlier until
    // the shared grid fits keeps every item visible.
    Grid grid = arrange_rows(available);
    int limit = available;
    // Example for 100 pixels and items of 30, 60 and 80: the rows 30+60 and 80 share columns of 80
    // and 60, together 140. The limit drops by the excess of 40 to 60, each item gets its own row,
    // and the grid is 80 wide. The limit shrinks by at least 1 per pass, so the loop ends; a
    // single column that is still too wide is kept.
    while (grid.width > available && limit > 1 && grid.column_widths.size() > 1) {
        limit = std::max(1, limit - std::max(1, grid.width - available));
        grid = arrange_rows(limit);
    }
    return grid;
}

FlowFrame::Grid FlowFrame::arrange_rows(int available) const
{
    Grid grid;
    int row = 0;
    int column = 0;
    int used = 0;
    for (const Item& item : flow_items_) {
        // Skipped items still get a cell, because reflow() pairs cells with flow_items_ by index.
        if (!item.widget || item.widget->isHidden()) {
            grid.cells.append(QPoint(-1, -1));
            continue;
        }
        const QSize hint = item_size(item.widget);
        const int need = hint.width() + 2 * item.hspace;
        // The first item of a row is placed even if it is too wide; otherwise it would fit nowhere
        // and leave an empty row.
        if (column > 0 && used + need > available) {
            ++row;
            column = 0;
            used = 0;
        }
        grid.cells.append(QPoint(column, row));
        if (grid.column_widths.size() <= column)
            grid.column_widths.append(0);
        if (grid.row_heights.size() <= row)
            grid.row_heights.append(0);
        grid.column_widths[column] = std::max(grid.column_widths[column], need);
        grid.row_heights[row] = std::max(grid.row_heights[row], hint.height() + 2 * item.vspace);
        used += need;
        ++column;
    }
    for (int w : grid.column_widths)
        grid.width += w;
    for (int h : grid.row_heights)
        grid.height += h;
    return grid;
}

void FlowFrame::reflow()
{
    // A direct call also does the work of a pending pass, so that pass is cancelled.
    flow_job_.stop();
    const Grid grid = arrange(available_width());
    const QRect area = contentsRect();
    QList<int> column_x;
    int x = area.left();
    for (int w : grid.column_widths) {
        column_x.append(x);
        x += w;
    }
    QList<int> row_y;
    int y = area.top();
    for (int h : grid.row_heights) {
        row_y.append(y);
        y += h;
    }
    for (int i = 0; i < flow_items_.size(); ++i) {
        Item& item = flow_items_[i];
        const QPoint cell = grid.cells.value(i, QPoint(-1, -1));
        item.column = cell.x();
        item.row = cell.y();
        if (!item.widget || cell.x() < 0)
            continue;
        const QSize hint = item_size(item.widget);
        // The column is at least as wide as the item plus its spacing, so the offsets below are
        // not negative.
        const int cell_width = grid.column_widths[cell.x()] - 2 * item.hspace;
        const int cell_height = grid.row_heights[cell.y()] - 2 * item.vspace;
        int left = column_x[cell.x()] + item.hspace;
        if (item.alignment & Qt::AlignHCenter)
            left += (cell_width - hint.width()) / 2;
        else if (item.alignment & Qt::AlignRight)
            left += cell_width - hint.width();
        // Without a top or bottom flag the item is centred: 20 pixels high in a cell of 30, it
        // moves down by 5.
        int top = row_y[cell.y()] + item.vspace;
        if (item.alignment & Qt::AlignBottom)
            top += cell_height - hint.height();
        else if (!(item.alignment & Qt::AlignTop))
            top += (cell_height - hint.height()) / 2;
        item.widget->setGeometry(left, top, hint.width(), hint.height());
    }
    const QMargins margins = contentsMargins();
    const int height = grid.height + margins.top() + margins.bottom();
    const int width = grid.width + margins.left() + margins.right();
    // updateGeometry() can make the parent resize this frame, which schedules another reflow;
    // reporting only real changes lets that cycle end.
    if (height != laid_out_height_ || width != laid_out_width_) {
        laid_out_height_ = height;
        laid_out_width_ = width;
        updateGeometry();
    }
}

QPoint FlowFrame::cell_of(const QWidget* widget) const
{
    for (const Item& item : flow_items_) {
        if (item.widget == widget)
            return QPoint(item.column, item.row);
    }
    return QPoint(-1, -1);
}

int FlowFrame::row_count() const
{
    // Hidden items carry row -1 and add nothing, so a frame without visible items has 0 rows.
    int rows = 0;
    for (const Item& item : flow_items_)
        rows = std::max(rows, item.row + 1);
    return rows;
}

QSize FlowFrame::sizeHint() const
{
    // Before the first reflow no size is stored, so the grid is computed on the spot.
    if (laid_out_height_ > 0)
        return QSize(laid_out_width_, laid_out_height_);
    const QMargins margins = contentsMargins();
    const Grid grid = arrange(available_width());
    return QSize(grid.width + margins.left() + margins.right(),
                 grid.height + margins.top() + margins.bottom());
}

QSize FlowFrame::minimumSizeHint() const
{
    // A minimum width of 0 lets the window shrink the frame below its current row width, which is
    // what makes the items wrap.
    return QSize(0, sizeHint().height());
}

bool FlowFrame::hasHeightForWidth() const
{
    return true;
}

int FlowFrame::heightForWidth(int width) const
{
    const QMargins margins = contentsMargins();
    const int inner = std::max(1, width - margins.left() - margins.right());
    return arrange(inner).height + margins.top() + margins.bottom();
}

bool FlowFrame::event(QEvent* event)
{
    // A child whose size hint changed (a new text, a font that arrived late) asks its parent
    // for a new layout; without a layout of our own that request comes here.
    if (event->type() == QEvent::LayoutRequest)
        schedule_reflow();
    return QFrame::event(event);
}

void FlowFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    schedule_reflow();
}

void FlowFrame::childEvent(QChildEvent* event)
{
    QFrame::childEvent(event);
    if (event->type() == QEvent::ChildRemoved) {
        const auto gone = std::remove_if(flow_items_.begin(), flow_items_.end(), [&](const Item& item) {
            // A deleted child's QPointer is already null when this event arrives, so empty entries
            // go too; a child moved to another parent is found by its address.
            return item.widget == event->child() || !item.widget;
        });
        if (gone != flow_items_.end()) {
            flow_items_.erase(gone, flow_items_.end());
            schedule_reflow();
        }
    }
}

}  // namespace leitkern
