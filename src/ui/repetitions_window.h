#pragma once

#include "repetitions/repetitions.h"
#include "ui/repeat_table_model.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QSplitter;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;

namespace leitkern {

class InstructionGui;

// The "Wiederholungen" window: the rules that several projects repeat, by wording and by
// meaning, in a sortable and filterable table, with the occurrences of the selected row
// below. An occurrence opens in the main editor at its line. Not modal; it lives over the
// main window and deletes itself when closed.
class RepetitionsWindow : public QWidget {
    Q_OBJECT

public:
    // What outlives the window when the main window is rebuilt for another language.
    struct State {
        QString filter;
        QString selected_id;
        int sort_column = -1;
        Qt::SortOrder sort_order = Qt::AscendingOrder;
        QByteArray geometry;
    };

    RepetitionsWindow(InstructionGui& gui, QWidget* parent);
    ~RepetitionsWindow() override;

    State state() const;
    void restore(const State& state);

    // Runs the analysis over the catalogue in memory; the rows follow when it is done.
    void analyse();
    bool analysing() const;
    const QList<RepeatRow>& rows() const { return rows_; }
    // The row shown selected, or null.
    const RepeatRow* selected_row() const;
    // Selects the row with this id when it is shown; false otherwise.
    bool select_row(const QString& id);
    // Opens the selected occurrence in the editor; false when none is selected or the open
    // file's edits were kept.
    bool open_selected_occurrence();

    QLineEdit* filter_field() const { return filter_; }
    QTableView* table() const { return table_; }
    QSortFilterProxyModel* shown_rows() const { return proxy_; }
    QTreeWidget* occurrences() const { return occurrences_; }
    QPushButton* analyse_button() const { return analyse_button_; }
    QPushButton* open_button() const { return open_button_; }
    QPushButton* lift_button() const { return lift_button_; }
    // The wording a lift of the selected row takes: for a "same meaning" row the one of the
    // selected wording entry (or of the entry above the selected occurrence), else its first;
    // empty for other rows.
    QString lift_wording() const;
    // Lifts the selected row into the central file after the question listing every file.
    void lift_selected_row();
    QLabel* summary() const { return summary_; }

Q_SIGNALS:
    // The rows of an analysis are shown.
    void analysed();
    // The rows by wording of an analysis are shown; those by meaning follow.
    void wording_rows_shown();

private:
    void build();
    void start_worker();
    // `search` as repeat_search made it of `rows` in the window's language, if it did.
    // Rows that are not `complete` are shown while the analysis goes on.
    void apply(const QList<RepeatRow>& rows, qint64 elapsed_ms, std::optional<RepeatSearch> search,
               bool complete);
    void show_occurrences();
    bool open_occurrence(QTreeWidgetItem* item);
    void update_summary();
    void update_lift_button();
    QString text(const QString& de, const QString& en) const;
    QString projects_text(int count) const;

    InstructionGui& gui_;
    QList<RepeatRow> rows_;
    RepeatTableModel* model_ = nullptr;
    RepeatFilterProxy* proxy_ = nullptr;
    QLineEdit* filter_ = nullptr;
    QTableView* table_ = nullptr;
    QSplitter* split_ = nullptr;
    QLabel* details_ = nullptr;
    QTreeWidget* occurrences_ = nullptr;
    QPushButton* analyse_button_ = nullptr;
    QPushButton* open_button_ = nullptr;
    QPushButton* lift_button_ = nullptr;
    QPushButton* close_button_ = nullptr;
    QLabel* summary_ = nullptr;
    // Only the newest analysis is shown; older ones that finish later are dropped.
    int generation_ = 0;
    int shown_generation_ = 0;
    bool worker_running_ = false;
    bool early_rows_shown_ = false;
    qint64 elapsed_ms_ = 0;
    QString pending_selection_;
};

}  // namespace leitkern
