#include "ui/contrast_table.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace leitkern {

namespace {

// A cell is a label with a 1-pixel groove border and 6/4 pixels of inner spacing.
constexpr int BORDER = 1;
constexpr int PAD_X = 6;
constexpr int PAD_Y = 4;
constexpr int MIN_WRAP = 180;
const QColor BODY_BG(0xf0, 0xf0, 0xf0);
const QColor GROOVE_DARK(0xa0, 0xa0, 0xa0);
const QColor GROOVE_LIGHT(0xff, 0xff, 0xff);

QString layout_text(const QString& text)
{
    QString result = text;
    result.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return result;
}

QTextOption wrap_option()
{
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setAlignment(Qt::AlignLeft);
    return option;
}

}  // namespace

ContrastTable::ContrastTable(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
}

void ContrastTable::set_rows(QList<Row> rows)
{
    rows_ = std::move(rows);
    layout_valid_ = false;
    ensure_layout();
    verticalScrollBar()->setValue(0);
    viewport()->unsetCursor();
    viewport()->update();
}

void ContrastTable::clear_height_cache()
{
    height_cache_.clear();
    height_cache_wrap_ = -1;
    layout_valid_ = false;
}

int ContrastTable::wrap_length() const
{
    return std::max(MIN_WRAP, (viewport()->width() - 48) / 2);
}

int ContrastTable::column_width() const
{
    // A narrow view keeps the cells at their wrap width and cuts off the right column.
    return std::max(viewport()->width() / 2, wrap_length() + 2 * (BORDER + PAD_X));
}

int ContrastTable::text_height(const QString& text, int wrap) const
{
    if (text.isEmpty())
        return fontMetrics().height();
    QTextLayout layout(layout_text(text), font());
    layout.setTextOption(wrap_option());
    layout.setCacheEnabled(false);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(wrap);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return std::max(fontMetrics().height(), int(std::ceil(height)));
}

int ContrastTable::measure_row(const Row& row, int wrap) const
{
    const int text = std::max(text_height(row.left, wrap), text_height(row.right, wrap));
    return text + 2 * (BORDER + PAD_Y);
}

void ContrastTable::ensure_layout()
{
    const int wrap = wrap_length();
    if (layout_valid_ && layout_wrap_ == wrap)
        return;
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
                if (row.key >= height_cache_.size())
                    height_cache_.resize(row.key + 1, -1);
                height_cache_[row.key] = height;
            }
        }
        y += height;
    }
    tops_[rows_.size()] = y;
    layout_wrap_ = wrap;
    layout_valid_ = true;
    update_scroll_range();
}

void ContrastTable::update_scroll_range()
{
    const int view = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, tops_.value(rows_.size()) - view));
    bar->setPageStep(std::max(1, view));
    // Tk's canvas steps a tenth of the window per scroll unit.
    bar->setSingleStep(std::max(1, view / 10));
}

int ContrastTable::row_top(int index)
{
    ensure_layout();
    return tops_.value(std::clamp<qsizetype>(index, 0, rows_.size()));
}

int ContrastTable::row_height(int index)
{
    ensure_layout();
    if (index < 0 || index >= rows_.size())
        return 0;
    return tops_[index + 1] - tops_[index];
}

int ContrastTable::body_height()
{
    ensure_layout();
    return tops_.value(rows_.size());
}

void ContrastTable::scroll_to_row(int index)
{
    ensure_layout();
    const int height = std::max(1, body_height());
    const double fraction = std::clamp(double(row_top(index)) / height, 0.0, 1.0);
    verticalScrollBar()->setValue(int(std::lround(fraction * height)));
}

int ContrastTable::row_at(int y_in_body)
{
    ensure_layout();
    if (rows_.isEmpty() || y_in_body < 0 || y_in_body >= tops_[rows_.size()])
        return -1;
    const auto it = std::upper_bound(tops_.begin(), tops_.begin() + rows_.size(), y_in_body);
    return int(it - tops_.begin()) - 1;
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
            painter.setPen(GROOVE_DARK);
            painter.drawLine(cell.topLeft(), cell.topRight());
            painter.drawLine(cell.topLeft(), cell.bottomLeft());
            painter.setPen(GROOVE_LIGHT);
            painter.drawLine(cell.bottomLeft(), cell.bottomRight());
            painter.drawLine(cell.topRight(), cell.bottomRight());
            if (text.isEmpty())
                continue;
            QTextLayout layout(layout_text(text), font());
            layout.setTextOption(option);
            qreal y = 0;
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(wrap);
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
            layout.endLayout();
            painter.setPen(palette().color(QPalette::WindowText));
            painter.save();
            painter.setClipRect(cell.adjusted(BORDER, BORDER, -BORDER, -BORDER));
            layout.draw(&painter, QPointF(cell.left() + BORDER + PAD_X, top + BORDER + PAD_Y));
            painter.restore();
        }
    }
}

void ContrastTable::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    ensure_layout();
    update_scroll_range();
}

const ContrastTable::Row* ContrastTable::clickable_row_at(const QPoint& viewport_pos)
{
    if (viewport_pos.x() < 0 || viewport_pos.x() >= column_width())
        return nullptr;
    const int index = row_at(viewport_pos.y() + verticalScrollBar()->value());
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
            const QString span = row->left_span;
            on_left_click(span);
            return;
        }
    }
    QAbstractScrollArea::mousePressEvent(event);
}

}  // namespace leitkern
