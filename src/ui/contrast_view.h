#pragma once

#include "contrast/contrast.h"

#include <QFont>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollBar;

namespace leitkern {

class ContrastTable;
class InstructionGui;

// The side-by-side tab: the current file's contrast rows beside its perfect text, with
// metrics, filter, incremental search, stepping and the file's review status.
class ContrastView : public QWidget {
public:
    ContrastView(InstructionGui& gui, QWidget* parent = nullptr);

    // Shows the current record's rows under the present filter and search (render_contrast).
    void render();
    // Puts the current record's stored review status into the review box without storing.
    void load_review_status();
    // Review box from the store, then render: what loading a record asks of this tab.
    void show_record();

    // delta +1 or -1; wraps around the rows currently shown (jump_contrast_match).
    void jump_contrast_match(int delta);
    void find_next() { jump_contrast_match(+1); }
    void find_previous() { jump_contrast_match(-1); }

    // Stores the review box's value for the current record (set_review_status).
    void set_review_status();

    QLineEdit* search_edit() const { return search_; }
    QComboBox* filter_box() const { return filter_; }
    QComboBox* review_box() const { return review_; }
    QLabel* metrics_label() const { return metrics_; }
    ContrastTable* table() const { return table_; }
    QString count_text() const;
    QString metrics_text() const;
    int jump_index() const { return jump_index_; }
    // The rows behind the shown table rows (placeholders included), top to bottom.
    const QList<ContrastRow>& shown_rows() const { return shown_; }

    static QString cell_text(const ContrastRow& row, bool left);
    static QString contrast_bg(RowStatus status);
    static bool filter_match(const ContrastRow& row, const QString& filter);

    // The contrast of one record's content. The rows are a pure function of the record, so
    // they are recomputed only when the record's content changes, not on every keystroke.
    struct Cache {
        bool valid = false;
        QString path;
        QString title;
        QString project;
        QString group;
        QString text;
        QList<ContrastRow> rows;
        ContrastMetrics metrics;
        QStringList search_texts;  // lower-cased search text of each row
        QStringList left_cells;
        QStringList right_cells;
        // The table's row heights for the cells at `heights_wrap`; empty: measured when shown.
        QList<int> heights;
        int heights_wrap = -1;
    };

    // The contrast of `record`, with the table's row heights when `wrap` is positive (as
    // table()->wrap_length() and table()->font() give them). Touches no widget, so it may run
    // off the user-interface thread.
    static Cache prepare(const InstructionRecord& record, const QFont& font = QFont(), int wrap = -1);
    // Takes over a prepared contrast for the record about to be shown.
    void adopt(Cache prepared);

private:
    const Cache& contrast_for_current();
    void clear_search();
    void build_search_bar(QWidget* bar);
    // Puts the buttons behind the filter or, when `width` is too narrow, into a row below.
    void arrange_search_bar(int width);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void build_table(QWidget* frame);
    void apply_light(Light ampel);

    InstructionGui& gui_;
    Cache cache_;
    QList<ContrastRow> shown_;
    int jump_index_ = -1;
    bool review_loaded_ = false;
    QString review_loaded_for_;  // path of the record whose status the review box shows

    QLineEdit* search_ = nullptr;
    QComboBox* filter_ = nullptr;
    QComboBox* review_ = nullptr;
    QLabel* count_ = nullptr;
    QGridLayout* search_grid_ = nullptr;
    QWidget* search_tail_ = nullptr;
    bool search_wrapped_ = false;  // the tail stands in a row of its own
    QLabel* metrics_ = nullptr;
    QPushButton* clear_button_ = nullptr;
    QPushButton* previous_button_ = nullptr;
    QPushButton* next_button_ = nullptr;
    ContrastTable* table_ = nullptr;
    QScrollBar* scroll_ = nullptr;
};

}  // namespace leitkern
