#pragma once

#include <QTreeWidget>

class QLineEdit;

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

    // Shows only the files whose entry or project name contains `text` (any letter case),
    // with their projects opened; an empty text shows everything again.
    void apply_filter(const QString& text);
    // A one-line field above the tree that filters it while the user types.
    QLineEdit* make_filter_field(const QString& placeholder, QWidget* parent);
    QLineEdit* filter_field() const;

Q_SIGNALS:
    // The user selected an entry (record index, -1 for a project entry).
    void entry_selected(int record_index);

private:
    QList<QTreeWidgetItem*> record_items_;
    QString filter_;
    QLineEdit* filter_field_ = nullptr;
    bool quiet_ = false;
};

}  // namespace leitkern
