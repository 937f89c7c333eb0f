#include "ui/file_tree.h"

#include "catalogue/catalogue.h"

#include <QHash>
#include <QHeaderView>

namespace leitkern {

namespace {
constexpr int RECORD_ROLE = Qt::UserRole + 1;
}

FileTree::FileTree(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (quiet_)
            return;
        Q_EMIT entry_selected(selected_record());
    });
}

void FileTree::fill(const Catalogue& catalogue)
{
    quiet_ = true;
    clear();
    record_items_.clear();
    QHash<QString, QTreeWidgetItem*> projects;
    for (int i = 0; i < catalogue.records.size(); ++i) {
        const InstructionRecord& record = catalogue.records.at(i);
        QTreeWidgetItem*& project = projects[record.project];
        if (!project) {
            project = new QTreeWidgetItem(this, {record.project});
            project->setData(0, RECORD_ROLE, -1);
            project->setExpanded(record.project == CENTRAL_PROJECT);
        }
        auto* entry = new QTreeWidgetItem(
            project, {record.title + QStringLiteral("  (") + record.group + QLatin1Char(')')});
        entry->setData(0, RECORD_ROLE, i);
        record_items_.append(entry);
    }
    quiet_ = false;
}

int FileTree::record_index(const QTreeWidgetItem* item)
{
    if (!item)
        return -1;
    const QVariant value = item->data(0, RECORD_ROLE);
    return value.isValid() ? value.toInt() : -1;
}

QTreeWidgetItem* FileTree::item_for(int index) const
{
    return record_items_.value(index, nullptr);
}

void FileTree::select_record(int index)
{
    QTreeWidgetItem* item = item_for(index);
    if (!item)
        return;
    quiet_ = true;
    setCurrentItem(item);
    item->setSelected(true);
    scrollToItem(item);
    quiet_ = false;
    setFocus(Qt::OtherFocusReason);
}

int FileTree::selected_record() const
{
    const QList<QTreeWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? -1 : record_index(chosen.first());
}

}  // namespace leitkern
