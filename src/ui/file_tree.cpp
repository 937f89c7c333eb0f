/*
 * Turns the catalogue's records into a two-level tree and reports selections as record indices.
 * fill() groups the records by project and stores each record's index in its entry;
 * selected_record() reads that index back from the item, while item_for() goes the other way
 * through record_items_. The indices refer to the catalogue last passed in, so fill() has to run
 * again when its records change. While quiet_ is set, selection changes made by the code itself
 * are not signalled.
 */
#include "ui/file_tree.h"

#include "app/platform.h"
#include "app/settings.h"
#include "catalogue/catalogue.h"

#include <QDir>
#include <QHash>
#include <QHeaderView>
#include <QLineEdit>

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
    // clear() drops the selection, which would otherwise be reported as a choice of -1.
    quiet_ = true;
    clear();
    // clear() has deleted the entries, so the old pointers must go too.
    record_items_.clear();
    QHash<QString, QTreeWidgetItem*> projects;
    for (int i = 0; i < catalogue.records.size(); ++i) {
        const InstructionRecord& record = catalogue.records.at(i);
        // The reference is the hash slot itself: an unseen project yields a null slot that is
        // filled below. Projects therefore appear in the order of their first record, even when
        // their records are not adjacent.
        QTreeWidgetItem*& project = projects[record.project];
        if (!project) {
            project = new QTreeWidgetItem(this, {record.project});
            project->setData(0, RECORD_ROLE, -1);
            project->setExpanded(record.project == CENTRAL_PROJECT);
            const QString folder =
                record.project == CENTRAL_PROJECT ? ROOT() : QDir(ROOT()).filePath(record.project);
            project->setToolTip(0, platform::native_path(folder));
        }
        auto* entry = new QTreeWidgetItem(
            project, {record.title + QStringLiteral("  (") + record.group + QLatin1Char(')')});
        entry->setData(0, RECORD_ROLE, i);
        entry->setToolTip(0, platform::native_path(record.path));
        record_items_.append(entry);
    }
    if (!filter_.isEmpty())
        apply_filter(filter_);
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
    // value() gives null for -1 or an index past the end.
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
    // The first file sits under the first project: keep that project's row in view too.
    if (item->parent() && indexOfTopLevelItem(item->parent()) == 0)
        scrollToItem(item->parent());
    // Comes last so that the entry wins when both rows do not fit.
    scrollToItem(item);
    quiet_ = false;
    setFocus(Qt::OtherFocusReason);
}

int FileTree::selected_record() const
{
    const QList<QTreeWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? -1 : record_index(chosen.first());
}

void FileTree::apply_filter(const QString& text)
{
    filter_ = text.trimmed();
    for (int p = 0; p < topLevelItemCount(); ++p) {
        QTreeWidgetItem* project = topLevelItem(p);
        // An empty filter is contained in any name, so every project then matches and is shown.
        const bool project_matches = project->text(0).contains(filter_, Qt::CaseInsensitive);
        int shown = 0;
        for (int c = 0; c < project->childCount(); ++c) {
            QTreeWidgetItem* entry = project->child(c);
            const bool matches =
                filter_.isEmpty() || project_matches || entry->text(0).contains(filter_, Qt::CaseInsensitive);
            entry->setHidden(!matches);
            shown += matches ? 1 : 0;
        }
        // With the filter "web", a project "Website" keeps all its files, while "Tools" shows just
        // its matching files and disappears if it has none.
        project->setHidden(shown == 0 && !project_matches);
        if (!filter_.isEmpty() && shown > 0)
            project->setExpanded(true);
    }
}

QLineEdit* FileTree::make_filter_field(const QString& placeholder, QWidget* parent)
{
    filter_field_ = new QLineEdit(parent);
    filter_field_->setPlaceholderText(placeholder);
    filter_field_->setClearButtonEnabled(true);
    filter_field_->setAccessibleName(placeholder);
    connect(filter_field_, &QLineEdit::textChanged, this, &FileTree::apply_filter);
    return filter_field_;
}

QLineEdit* FileTree::filter_field() const
{
    return filter_field_;
}

}  // namespace leitkern
