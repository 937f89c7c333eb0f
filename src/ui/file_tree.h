#pragma once

#include <QTreeWidget>

namespace leitkern {

struct Catalogue;

// The file tree of the left pane: one entry per project (the central group first) and under
// it one entry per instruction file, in catalogue order.
class FileTree : public QTreeWidget {
    Q_OBJECT

public:
    explicit FileTree(QWidget* parent = nullptr);

    void fill(const Catalogue& catalogue);
    // Index of the record an entry stands for; -1 for a project entry or none.
    static int record_index(const QTreeWidgetItem* item);
    QTreeWidgetItem* item_for(int record_index) const;
    // Selects and focuses the record's entry without reporting it as a user choice.
    void select_record(int record_index);
    // Index of the record of the first selected entry; -1 when that is none.
    int selected_record() const;

Q_SIGNALS:
    // The user selected an entry (record index, -1 for a project entry).
    void entry_selected(int record_index);

private:
    QList<QTreeWidgetItem*> record_items_;
    bool quiet_ = false;
};

}  // namespace leitkern
