/*
 * Presents a painted row area to assistive tools as a table whose cells are created on demand. Qt
 * asks the factory for an interface when it meets a RowScrollArea; the table interface then turns
 * a child index, a row and column or a screen point into a cell through cellAt(). Each cell is
 * registered once with QAccessible and its id kept in the area's accessible_cells_, so later
 * requests return the same interface. Cells hold only their position and read text and geometry
 * from the area at each call, so scrolling and new layout need no update here.
 */
#include "ui/row_table_accessible.h"

#include "ui/row_scroll_area.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QScrollBar>
#include <QWindow>

namespace leitkern {

// One painted cell. Cells are not objects of their own, so they are registered with
// QAccessible by id and dropped by the table when its rows are replaced.
class RowCellAccessible : public QAccessibleInterface, public QAccessibleTableCellInterface {
public:
    // Stores a position, not the text. The area is held in a QPointer, which turns null when the
    // widget is destroyed, so a cell that a tool still holds can tell that its table is gone.
    RowCellAccessible(RowScrollArea* area, int row, int column) : area_(area), row_(row), column_(column) {}

    // False once the area is destroyed or has shrunk past this cell: a cell of row 5 turns invalid
    // when only 5 rows remain. The methods that read text or geometry check this first.
    bool isValid() const override
    {
        return area_ && row_ < area_->row_count() && column_ < area_->column_count();
    }
    QObject* object() const override { return nullptr; }
    // The handle can be null as long as the top-level widget has no native window.
    QWindow* window() const override { return area_ ? area_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override
    {
        return QAccessible::queryAccessibleInterface(area_.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }

    // Name and value both give the cell's text, so tools that read either one find it. Other
    // kinds, such as a description, stay empty.
    QString text(QAccessible::Text kind) const override
    {
        if (!isValid() || (kind != QAccessible::Name && kind != QAccessible::Value))
            return {};
        return area_->cell_text(row_, column_);
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect cell = area_->cell_rect(row_, column_);
        // Only the corner needs mapping to the screen, since the size is the same in both
        // coordinate systems.
        return QRect(area_->viewport()->mapToGlobal(cell.topLeft()), cell.size());
    }
    QAccessible::Role role() const override { return QAccessible::Cell; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.readOnly = true;
        // A cell scrolled out of the viewport stays valid and readable and is only marked as
        // offscreen.
        if (isValid() && !area_->viewport()->rect().intersects(area_->cell_rect(row_, column_)))
            state.offscreen = true;
        return state;
    }
    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // The cast is needed before the pointer becomes void*: with two base classes, the table
        // cell part lies at another address than the object itself.
        return type == QAccessible::TableCellInterface ? static_cast<QAccessibleTableCellInterface*>(this)
                                                       : nullptr;
    }

    bool isSelected() const override { return false; }
    QList<QAccessibleInterface*> columnHeaderCells() const override { return {}; }
    QList<QAccessibleInterface*> rowHeaderCells() const override { return {}; }
    int columnIndex() const override { return column_; }
    int rowIndex() const override { return row_; }
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override { return parent(); }

private:
    QPointer<RowScrollArea> area_;
    int row_;
    int column_;
};

class RowTableAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    explicit RowTableAccessible(RowScrollArea* area) : QAccessibleWidget(area, QAccessible::Table) {}

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TableInterface)
            return static_cast<QAccessibleTableInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    int childCount() const override { return rowCount() * columnCount(); }
    // Children are numbered row by row: with 3 columns, index 7 is row 2, column 1. Zero columns
    // are refused before the division, and an index past the end gives a row that cellAt()
    // rejects.
    QAccessibleInterface* child(int index) const override
    {
        const int columns = columnCount();
        if (index < 0 || columns == 0)
            return nullptr;
        return cellAt(index / columns, index % columns);
    }
    // Reverses child(): row 2, column 1 of 3 columns gives 7 again. Comparing the parent with this
    // table keeps out cells of other tables.
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        auto* cell = const_cast<QAccessibleInterface*>(child)->tableCellInterface();
        if (!cell || child->parent() != this)
            return -1;
        return cell->rowIndex() * columnCount() + cell->columnIndex();
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        RowScrollArea* table = area();
        const QPoint pos = table->viewport()->mapFromGlobal(QPoint(x, y));
        if (!table->viewport()->rect().contains(pos))
            return nullptr;
        // row_at() expects a body position, so the scroll offset is added: 10 pixels down in a
        // view scrolled by 200 is body position 210. cell_rect() already works in viewport
        // coordinates and is therefore tested against pos itself. A row of -1 skips the loop.
        const int row = table->row_at(pos.y() + table->verticalScrollBar()->value());
        for (int column = 0; row >= 0 && column < columnCount(); ++column) {
            if (table->cell_rect(row, column).contains(pos))
                return cellAt(row, column);
        }
        return nullptr;
    }

    QAccessibleInterface* cellAt(int row, int column) const override
    {
        RowScrollArea* table = area();
        if (row < 0 || column < 0 || row >= table->row_count() || column >= table->column_count())
            return nullptr;
        // The key is computed in 64 bits so that large tables cannot overflow it. It depends on
        // the column count, so stored ids fit only as long as that count stays the same.
        const qint64 key = qint64(row) * table->column_count() + column;
        if (const auto found = table->accessible_cells_.constFind(key);
            found != table->accessible_cells_.cend())
            return QAccessible::accessibleInterface(*found);
        auto* cell = new RowCellAccessible(table, row, column);
        // Registration hands the cell to QAccessible, which owns it until its id is deleted; the
        // area keeps just the id.
        table->accessible_cells_.insert(key, QAccessible::registerAccessibleInterface(cell));
        return cell;
    }
    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QString columnDescription(int) const override { return {}; }
    QString rowDescription(int) const override { return {}; }
    int columnCount() const override { return area()->column_count(); }
    int rowCount() const override { return area()->row_count(); }
    int selectedCellCount() const override { return 0; }
    int selectedColumnCount() const override { return 0; }
    int selectedRowCount() const override { return 0; }
    QList<QAccessibleInterface*> selectedCells() const override { return {}; }
    QList<int> selectedColumns() const override { return {}; }
    QList<int> selectedRows() const override { return {}; }
    bool isColumnSelected(int) const override { return false; }
    bool isRowSelected(int) const override { return false; }
    bool selectRow(int) override { return false; }
    bool selectColumn(int) override { return false; }
    bool unselectRow(int) override { return false; }
    bool unselectColumn(int) override { return false; }
    void modelChange(QAccessibleTableModelChangeEvent*) override {}

private:
    // The cast holds because the constructor accepts nothing but a RowScrollArea.
    RowScrollArea* area() const { return static_cast<RowScrollArea*>(widget()); }
};

namespace {

// Goes by the object's type and not the class name, so subclasses match too. Null leaves other
// objects to the remaining factories.
QAccessibleInterface* row_table_factory(const QString&, QObject* object)
{
    if (auto* area = qobject_cast<RowScrollArea*>(object))
        return new RowTableAccessible(area);
    return nullptr;
}

}  // namespace

void install_row_table_accessibility()
{
    // The initialiser of a local static runs once, so further calls install nothing.
    static const bool installed = [] {
        QAccessible::installFactory(row_table_factory);
        return true;
    }();
    Q_UNUSED(installed);
}

}  // namespace leitkern
