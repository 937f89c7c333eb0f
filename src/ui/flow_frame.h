#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QTimer>

namespace leitkern {

// A frame whose children wrap into further rows when the frame gets narrow, so toolbars and
// the tab buttons stay fully visible at any window width. Items sit in a grid whose columns
// are shared by all rows; a row break looks only at the items' own widths.
class FlowFrame : public QFrame {
    Q_OBJECT

public:
    explicit FlowFrame(QWidget* parent = nullptr);

    // Alignment: Qt::AlignLeft ("w") by default; the item is centred vertically in its cell.
    void flow_add(QWidget* widget, int hspace = 3, int vspace = 3, Qt::Alignment alignment = Qt::AlignLeft);
    void schedule_reflow();
    void reflow();
    bool reflow_pending() const;

    // Grid position of an item after the last reflow; (-1, -1) when unknown.
    QPoint cell_of(const QWidget* widget) const;
    int row_count() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    struct Item {
        QPointer<QWidget> widget;
        int hspace;
        int vspace;
        Qt::Alignment alignment;
        int row = -1;
        int column = -1;
    };
    struct Grid {
        QList<int> column_widths;
        QList<int> row_heights;
        QList<QPoint> cells;  // per item
        int width = 0;
        int height = 0;
    };
    Grid arrange(int available) const;
    Grid arrange_rows(int available) const;
    int available_width() const;

    QList<Item> flow_items_;
    QTimer flow_job_;
    int laid_out_height_ = 0;
    int laid_out_width_ = 0;
};

}  // namespace leitkern
