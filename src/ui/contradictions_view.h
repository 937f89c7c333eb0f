#pragma once

#include "corrections/rules.h"

#include <QList>
#include <QSpinBox>
#include <QString>
#include <QWidget>

class QLabel;
class QSplitter;
class QTextBrowser;
class QTreeWidget;

namespace leitkern {

class CellTable;
class InstructionGui;

// The retention field: a spin box from 1 to 365 that, like a plain entry, keeps whatever
// was typed until "Speicherzeit setzen" judges it, so a wrong entry gets its message.
class RetentionBox : public QSpinBox {
public:
    explicit RetentionBox(QWidget* parent = nullptr);

    // The text as entered, judged only by "Speicherzeit setzen".
    QString field_text() const;
    void set_field_text(const QString& text);
    void show_days(int days);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
    void focusOutEvent(QFocusEvent* event) override;
};

// The "Widersprüche" tab: retention and the correction commands, the issues of the
// contradiction rules in a table with a clickable recommendation, the selected issue's
// details and the stored corrections that undo can take back.
class ContradictionsView : public QWidget {
public:
    ContradictionsView(InstructionGui& gui, QWidget* parent = nullptr);

    // Cleanup, rule evaluation on the records in memory, table, details and history.
    void render_contradictions();
    // Refills the history list from the history file, the entry appended last on top.
    void render_history();

    // Selects the table row `row` (issue-list position) and shows its details.
    void select_issue_row(int row);
    // The issue of the current selection; nullptr when none is selected.
    const ContradictionIssue* selected_issue() const;
    QString selected_issue_id() const;
    const QList<ContradictionIssue>& issue_index() const { return issue_index_; }

    // Stores the retention field's value ("Speicherzeit setzen").
    void save_retention_days();

    // The details text up to the clickable recommendation, line by line.
    static QStringList details_head(const ContradictionIssue& issue);
    // One-line German description of what the recommendation changes.
    static QString describe_issue_target(const ContradictionIssue& issue);
    // The wrap lengths of the three columns for a table `width` pixels wide.
    static QList<int> wrap_lengths_for(int width);

    CellTable* table() const { return table_; }
    QTextBrowser* details() const { return details_; }
    QTreeWidget* history_list() const { return history_; }
    RetentionBox* retention_box() const { return retention_; }
    QSplitter* panes() const { return panes_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render_issue_details();
    void build_controls(QWidget* row);
    QWidget* build_table_pane();
    QWidget* build_history_pane();
    int selected_row() const;

    InstructionGui& gui_;
    QList<ContradictionIssue> issue_index_;
    RetentionBox* retention_ = nullptr;
    QSplitter* panes_ = nullptr;
    CellTable* table_ = nullptr;
    QTextBrowser* details_ = nullptr;
    QTreeWidget* history_ = nullptr;
    bool sized_ = false;
};

}  // namespace leitkern
