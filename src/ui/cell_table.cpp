#include "ui/cell_table.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace leitkern {

namespace {

// Each cell is a label with 6/4 pixels of inner spacing inside a 1-pixel groove border.
constexpr int BORDER = 1;
constexpr int PAD_X = 6;
constexpr int PAD_Y = 4;
const QColor BODY_BG(0xff, 0xff, 0xff);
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

void draw_groove(QPainter& painter, const QRect& rect)
{
    painter.setPen(GROOVE_DARK);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(GROOVE_LIGHT);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

}  // namespace

CellTable::CellTable(int columns, Borders borders, QWidget* parent)
    : QAbstractScrollArea(parent), columns_(columns), borders_(borders), stretch_(columns, 1),
      wraps_(columns, 220)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setAutoFillBackground(false);
}

void CellTable::set_rows(QList<Row> rows)
{
    rows_ = std::move(rows);
    layout_valid_ = false;
    ensure_layout();
    viewport()->update();
}

void CellTable::set_row_background(int index, const QColor& colour)
{
    if (index < 0 || index >= rows_.size() || rows_[index].background == colour)
        return;
    rows_[index].background = colour;
    viewport()->update();
}

void CellTable::set_stretch(const QList<int>& stretch)
{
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
    const int right = column + 1 >= columns_ ? viewport()->width() : column_left(column + 1);
    return right - column_left(column);
}

int CellTable::text_width(int column) const
{
    const int inner = column_width(column) - 2 * (BORDER + PAD_X);
    return std::max(1, std::min(wraps_.value(column), inner));
}

int CellTable::text_height(const QString& text, int width) const
{
    if (text.isEmpty())
        return fontMetrics().height();
    QTextLayout layout(layout_text(text), font());
    layout.setTextOption(wrap_option());
    layout.setCacheEnabled(false);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return std::max(fontMetrics().height(), int(std::ceil(height)));
}

void CellTable::ensure_layout()
{
    if (layout_valid_)
        return;
    if (!isVisible()) {
        // A hidden table has no real width yet; measuring hundreds of rows at a few pixels
        // would be slow and is thrown away at the first show.
        tops_.fill(0, rows_.size() + 1);
        return;
    }
    QList<int> widths;
    for (int column = 0; column < columns_; ++column)
        widths << text_width(column);
    tops_.resize(rows_.size() + 1);
    int y = 0;
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        tops_[i] = y;
        int text = 0;
        for (int column = 0; column < columns_; ++column)
            text = std::max(text, text_height(rows_[i].cells.value(column), widths[column]));
        y += text + 2 * (BORDER + PAD_Y);
    }
    tops_[rows_.size()] = y;
    layout_valid_ = true;
    update_scroll_range();
}

void CellTable::update_scroll_range()
{
    const int view = viewport()->height();
    QScrollBar* bar = verticalScrollBar();
    bar->setRange(0, std::max(0, tops_.value(rows_.size()) - view));
    bar->setPageStep(std::max(1, view));
    bar->setSingleStep(std::max(1, view / 10));
}

int CellTable::row_top(int index)
{
    ensure_layout();
    return tops_.value(std::clamp<qsizetype>(index, 0, rows_.size()));
}

int CellTable::row_height(int index)
{
    ensure_layout();
    if (index < 0 || index >= rows_.size())
        return 0;
    return tops_[index + 1] - tops_[index];
}

int CellTable::body_height()
{
    ensure_layout();
    return tops_.value(rows_.size());
}

int CellTable::row_at(int y_in_body)
{
    ensure_layout();
    if (rows_.isEmpty() || y_in_body < 0 || y_in_body >= tops_[rows_.size()])
        return -1;
    const auto it = std::upper_bound(tops_.begin(), tops_.begin() + rows_.size(), y_in_body);
    return int(it - tops_.begin()) - 1;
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
            QTextLayout layout(layout_text(text), font());
            layout.setTextOption(option);
            const int width = text_width(column);
            qreal y = 0;
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                line.setPosition(QPointF(0, y));
                y += line.height();
            }
            layout.endLayout();
            painter.setPen(text_colour);
            painter.save();
            painter.setClipRect(cell.adjusted(BORDER, BORDER, -BORDER, -BORDER));
            layout.draw(&painter, QPointF(cell.left() + BORDER + PAD_X, top + BORDER + PAD_Y));
            painter.restore();
        }
    }
}

void CellTable::resizeEvent(QResizeEvent* event)
{
    const bool wider = event->size().width() != event->oldSize().width();
    QAbstractScrollArea::resizeEvent(event);
    if (wider) {
        layout_valid_ = false;
        Q_EMIT width_changed(viewport()->width());
    }
    ensure_layout();
    update_scroll_range();
}

int CellTable::row_at_viewport(const QPoint& pos)
{
    return row_at(pos.y() + verticalScrollBar()->value());
}

void CellTable::mousePressEvent(QMouseEvent* event)
{
    // Like a label's button binding, a click acts on press.
    if (event->button() == Qt::LeftButton) {
        const int index = row_at_viewport(event->position().toPoint());
        if (index >= 0) {
            Q_EMIT row_pressed(index);
            return;
        }
    }
    QAbstractScrollArea::mousePressEvent(event);
}

void CellTable::mouseDoubleClickEvent(QMouseEvent* event)
{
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
