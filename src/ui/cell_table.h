#pragma once

#include "ui/row_scroll_area.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

namespace leitkern {

// A scrolling table of wrapped text cells whose columns share the width in fixed proportion
// and whose rows are as tall as their tallest cell. Painted directly rather than built from
// one label per cell, because the contradictions of a large root have hundreds of rows and
// every render replaces all of them.
class CellTable : public RowScrollArea {
    Q_OBJECT

public:
    // Where the 1-pixel groove border goes: around each row, or around each cell.
    enum class Borders { Row, Cell };
    struct Row {
        QStringList cells;
        QColor background = Qt::white;
    };

    CellTable(int columns, Borders borders, QWidget* parent = nullptr);

    // Replaces the rows; the scroll position stays where it was, as far as the rows reach.
    void set_rows(QList<Row> rows);
    int row_count() const override { return int(rows_.size()); }
    int column_count() const override { return columns_; }
    QString cell_text(int row, int column) const override { return rows_.at(row).cells.value(column); }
    const Row& row(int index) const { return rows_.at(index); }
    void set_row_background(int index, const QColor& colour);

    // Column widths in strict proportion to these stretch weights.
    void set_stretch(const QList<int>& stretch);
    const QList<int>& stretch() const { return stretch_; }
    // The width in pixels at which each column's texts wrap (a narrower cell wraps earlier).
    void set_wrap_lengths(const QList<int>& wraps);
    const QList<int>& wrap_lengths() const { return wraps_; }

    int column_left(int column) const;
    int column_width(int column) const;
    // The cell in viewport coordinates at the present scroll position.
    QRect cell_rect(int row, int column) override;

Q_SIGNALS:
    void row_pressed(int index);
    void row_double_clicked(int index);
    // The visible width changed (Tk's canvas configure event).
    void width_changed(int width);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    int text_width(int column) const;
    void ensure_layout() override;

    int columns_;
    Borders borders_;
    QList<Row> rows_;
    QList<int> stretch_;
    QList<int> wraps_;
    bool layout_valid_ = false;
};

}  // namespace leitkern
