#pragma once

#include "ui/row_scroll_area.h"

#include <QColor>
#include <QList>
#include <QString>

#include <functional>

namespace leitkern {

// The body of the side-by-side table: two equally wide columns of wrapped, coloured cells
// in which both cells of a row are as tall as the taller one. Painted directly instead of
// one label per cell, because a search re-renders thousands of rows on every keystroke.
class ContrastTable : public RowScrollArea {
    Q_OBJECT

public:
    struct Row {
        QString left;
        QString right;
        QColor left_bg;
        QColor right_bg;
        QString left_span;  // a click on the left cell jumps there; empty: not clickable
        // Identifies the row's content for the height cache (-1: do not cache).
        int key = -1;
    };

    explicit ContrastTable(QWidget* parent = nullptr);

    // Replaces the shown rows and scrolls back to the top.
    void set_rows(QList<Row> rows);
    const QList<Row>& rows() const { return rows_; }
    int row_count() const override { return int(rows_.size()); }
    int column_count() const override { return 2; }
    QString cell_text(int row, int column) const override
    {
        return column == 0 ? rows_.at(row).left : rows_.at(row).right;
    }
    QRect cell_rect(int row, int column) override;
    // Forgets cached heights (call when the keyed rows belong to another content).
    void clear_height_cache();

    // max(180, (width - 48) / 2): the width at which cell texts wrap.
    int wrap_length() const;
    int column_width() const;
    // Scrolls so that the row's top is the top of the view, as far as the content allows.
    void scroll_to_row(int index);

    std::function<void(const QString& span)> on_left_click;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int measure_row(const Row& row, int wrap) const;
    void ensure_layout() override;
    const Row* clickable_row_at(const QPoint& viewport_pos);

    QList<Row> rows_;
    bool layout_valid_ = false;
    int layout_wrap_ = -1;
    // Heights by row key for the wrap length they were measured at.
    QList<int> height_cache_;
    int height_cache_wrap_ = -1;
};

}  // namespace leitkern
