#pragma once

#include "app/lang.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QSplitter;
class QTextEdit;

namespace leitkern {

class CellTable;
class InstructionGui;
struct MemoryProposal;

// The "Erinnerungs-Vorschläge" tab: the proposal catalogue as a table sorted by a header
// click and resized by dragging a header, and the selected proposal in a styled detail pane
// whose toolbar adopts it into its target files.
class ProposalsView : public QWidget {
public:
    // The five styles of the detail pane.
    enum class Style { Title, Meta, Heading, Warning, Body };
    struct Run {
        Style style;
        QString text;
    };

    ProposalsView(InstructionGui& gui, QWidget* parent = nullptr);

    // Rebuilds the rows in display order and selects the remembered entry.
    void render_proposals();
    // Catalogue index `index` becomes the selection; its row is marked and its detail shown.
    void select_proposal(int index);
    int selected_proposal_index() const { return selected_; }
    // Catalogue indices in display order.
    QList<int> proposal_sorted_indices() const;
    // Same toggle as a header click: the current key flips the direction, another starts ascending.
    void sort_proposals(const QString& key);

    // The three steps of a header gesture; `x` is the pointer's horizontal screen position.
    void proposal_header_press(int column, int x);
    void proposal_header_drag_motion(int x);
    // `column` is the header the button was pressed on.
    void proposal_header_release(int column);
    // Applies the column weights to the header and the rows, then the wrap lengths.
    void apply_proposal_column_layout();
    // Recomputes the wrap lengths; 0 takes the table's current width.
    void _resize_proposal_table(int width = 0);

    static QList<int> sorted_indices(const QString& key, bool reverse, Lang lang);
    // The weights after dragging header `column` by `delta` pixels from the weights `pressed`;
    // nothing when the motion changes nothing.
    static std::optional<QList<double>> dragged_weights(const QList<double>& pressed, int column, int delta);
    static QList<int> stretch_weights(const QList<double>& weights);
    static QList<int> wrap_lengths(const QList<double>& weights, int width);
    static QList<Run> detail_runs(const MemoryProposal& entry, Lang lang);

    CellTable* table() const { return table_; }
    QLabel* header_cell(int column) const { return headers_.value(column); }
    QTextEdit* detail() const { return detail_; }
    QLabel* selection_label() const { return selection_label_; }
    QPushButton* adopt_button() const { return adopt_; }
    // The catalogue index shown in each table row, top to bottom.
    const QList<int>& row_indices() const { return row_indices_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Drag {
        int column = 0;
        int x = 0;
        QList<double> weights;
        bool moved = false;
    };

    void show_proposal_detail(int index);
    QWidget* build_table_pane();
    QWidget* build_detail_pane();

    InstructionGui& gui_;
    int selected_ = 0;
    std::optional<Drag> drag_;
    QList<int> row_indices_;
    QSplitter* panes_ = nullptr;
    QWidget* header_bar_ = nullptr;
    QList<QLabel*> headers_;
    CellTable* table_ = nullptr;
    QPushButton* adopt_ = nullptr;
    QLabel* selection_label_ = nullptr;
    QTextEdit* detail_ = nullptr;
    bool sized_ = false;
};

}  // namespace leitkern
