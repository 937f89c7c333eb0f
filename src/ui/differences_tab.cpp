/*
 * Shows the compare lines of one record as a flat three-column table: verdict, line number and
 * text. The constructor sets up the table once and ties it to the loaded and saved signals, so
 * each load or save rebuilds the rows from whatever record is current at that moment. The tab
 * keeps no copy of the record, only the finished rows.
 */
#include "ui/differences_tab.h"

#include "catalogue/catalogue.h"
#include "ui/instruction_gui.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeWidget>

namespace leitkern {

namespace {
const QColor SAME_FOREGROUND(QStringLiteral("#777777"));
const QColor SAME_BACKGROUND(QStringLiteral("#eeeeee"));
const QColor LOCAL_FOREGROUND(QStringLiteral("#000000"));
const QColor LOCAL_BACKGROUND(QStringLiteral("#ffffff"));
}  // namespace

DifferencesTab::DifferencesTab(InstructionGui& gui, QWidget* parent)
    : QWidget(parent), compare_(new QTreeWidget(this))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(compare_);

    // With this as the context object, Qt drops the connection when the tab is destroyed, so the
    // lambda cannot run on a dead tab.
    connect(&gui, &InstructionGui::record_loaded, this, [this, &gui] { render(gui.current()); });
    connect(&gui, &InstructionGui::record_saved, this, [this, &gui] { render(gui.current()); });

    compare_->setColumnCount(3);
    gui.name(compare_, QStringLiteral("Unterschiede zu den Leitkernen"),
             QStringLiteral("Differences to the central rules"));
    compare_->setHeaderLabels({pick(gui.lang(), QStringLiteral("Typ"), QStringLiteral("Type")),
                               pick(gui.lang(), QStringLiteral("Zeile"), QStringLiteral("Line")),
                               pick(gui.lang(), QStringLiteral("Text"), QStringLiteral("Text"))});
    compare_->setRootIsDecorated(false);
    // The view measures one row and uses its height for the rest, which needs rows that are
    // equally high.
    compare_->setUniformRowHeights(true);
    compare_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    compare_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    compare_->setColumnWidth(0, 85);
    compare_->setColumnWidth(1, 65);
    compare_->setColumnWidth(2, 780);
    compare_->header()->setStretchLastSection(true);
    compare_->header()->setSectionsMovable(false);
    compare_->headerItem()->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
    QPalette header = compare_->header()->palette();
    header.setColor(QPalette::Button, QColor(QStringLiteral("#d6d3ce")));
    compare_->header()->setPalette(header);
}

// Clearing comes first, so a null record or one without compare lines leaves an empty table
// instead of the previous file's rows. Header and column widths survive the clear.
void DifferencesTab::render(const InstructionRecord* record)
{
    compare_->clear();
    if (!record || !record->compare)
        return;
    QList<QTreeWidgetItem*> rows;
    rows.reserve(record->compare->size());
    for (const CompareLine& line : *record->compare) {
        // The text is looked up in the record by its compare line, so both must come from the same
        // record.
        auto* item = new QTreeWidgetItem({line.same ? QStringLiteral("gleich") : QStringLiteral("lokal"),
                                          QString::number(line.number), record->line_text(line).toString()});
        item->setTextAlignment(1, Qt::AlignRight | Qt::AlignVCenter);
        const QColor& foreground = line.same ? SAME_FOREGROUND : LOCAL_FOREGROUND;
        const QColor& background = line.same ? SAME_BACKGROUND : LOCAL_BACKGROUND;
        for (int column = 0; column < 3; ++column) {
            item->setForeground(column, foreground);
            item->setBackground(column, background);
        }
        rows.append(item);
    }
    // Until this call the items have no owner; here the table takes them over, in one insertion
    // rather than one per row.
    compare_->addTopLevelItems(rows);
}

QTreeWidget* DifferencesTab::table() const
{
    return compare_;
}

}  // namespace leitkern
