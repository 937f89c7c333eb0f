#pragma once

#include <QAbstractScrollArea>
#include <QHash>
#include <QList>
#include <QString>
#include <QTextOption>

class QPainter;
class QTextLayout;

namespace leitkern {

// A vertically scrolling body of stacked rows of wrapped text cells, painted directly. Holds
// the row tops and the lookups on them; a subclass owns the rows and measures them.
class RowScrollArea : public QAbstractScrollArea {
    Q_OBJECT

public:
    ~RowScrollArea() override;

    virtual int row_count() const = 0;
    virtual int column_count() const = 0;
    // The plain text of a cell, as assistive tools read it.
    virtual QString cell_text(int row, int column) const = 0;
    // The cell in viewport coordinates at the present scroll position.
    virtual QRect cell_rect(int row, int column) = 0;
    int row_top(int index);
    int row_height(int index);
    int body_height();
    // The row under a body position, -1 below the last row.
    int row_at(int y_in_body);

protected:
    // Each cell is a label with 6/4 pixels of inner spacing inside a 1-pixel groove border.
    static constexpr int BORDER = 1;
    static constexpr int PAD_X = 6;
    static constexpr int PAD_Y = 4;

    explicit RowScrollArea(QWidget* parent);

    // Fills tops_ for the present rows and width, then calls update_scroll_range().
    virtual void ensure_layout() = 0;
    void update_scroll_range();
    // Every row was replaced: assistive tools drop the cells they hold and read anew.
    void rows_replaced();
    int row_at_viewport(const QPoint& pos);

    static QString layout_text(const QString& text);
    static QTextOption wrap_option();
    static void draw_groove(QPainter& painter, const QRect& rect);
    // Stacks the lines wrapped at width from the top; returns their total height.
    static qreal lay_out_lines(QTextLayout& layout, int width);
    int text_height(const QString& text, int width) const;
    // Draws the text wrapped at width inside the cell's border and spacing, clipped to it.
    void draw_cell_text(QPainter& painter, const QString& text, const QRect& cell, int width,
                        const QTextOption& option, const QColor& colour) const;

    QList<int> tops_;  // tops_[i] is the top of row i; one extra entry holds the total height

private:
    friend class RowTableAccessible;
    void drop_accessible_cells();
    // Accessibility ids of the cells assistive tools asked for, by row * columns + column.
    QHash<qint64, unsigned> accessible_cells_;
};

}  // namespace leitkern
