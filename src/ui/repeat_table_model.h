#pragma once

#include "repetitions/repetitions.h"

#include <QAbstractTableModel>
#include <QList>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace leitkern {

// What the filter looks in, made with the rows: each row's wording, kind and member
// wordings as one case-folded text, and its projects as numbers into one list of their
// case-folded names. A central line's row names nearly every project, so the names are
// searched once per key instead of once per row. Needs no widget, so an analysis makes it
// on its own thread.
struct RepeatSearch {
    QStringList texts;
    QStringList projects;
    std::vector<int> row_projects;        // row after row
    std::vector<qsizetype> projects_end;  // row r's end in row_projects
};
RepeatSearch repeat_search(const QList<RepeatRow>& rows, const QString& lang);

// The rows of a repetitions analysis as a table: wording, kind, projects, occurrences. The
// counts are numbers, so a sort proxy orders them by value.
class RepeatTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { WORDING, KIND, PROJECTS, OCCURRENCES, COLUMN_COUNT };
    // The text a filter looks in: wording, kind, the members' wordings and the projects,
    // case-folded.
    static constexpr int SEARCH_ROLE = Qt::UserRole + 1;
    static constexpr int ID_ROLE = Qt::UserRole + 2;

    explicit RepeatTableModel(QObject* parent = nullptr);

    // `lang` is "de" or "en"; it chooses the kind labels and the headers. `search` is what
    // repeat_search made of these rows in this language; without it, it is made here.
    void set_rows(const QList<RepeatRow>& rows, const QString& lang, std::optional<RepeatSearch> search = {});
    // Which rows hold `folded` (case-folded, not empty) in their search text; only the rows
    // marked in `among` are looked at, when it is given.
    std::vector<char> rows_holding(const QString& folded, const std::vector<char>* among = nullptr) const;
    // Counts every set_rows, so that what was found for earlier rows is not taken for these.
    int generation() const { return generation_; }
    const RepeatRow* row_at(int row) const;
    int row_of(const QString& id) const;
    const QString& lang() const { return lang_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<RepeatRow> rows_;
    RepeatSearch search_;
    QString lang_ = QStringLiteral("de");
    int generation_ = 0;
};

// Sorts the rows and keeps those whose search text holds the typed text in any letter
// case. Both sides are folded beforehand, so a key is a plain search, not a case-blind
// regular expression over every row; a key that lengthens what was typed looks only
// through the rows shown already.
class RepeatFilterProxy : public QSortFilterProxyModel {
    Q_OBJECT

public:
    explicit RepeatFilterProxy(RepeatTableModel* rows, QObject* parent = nullptr);
    void set_typed(const QString& typed);

protected:
    bool filterAcceptsRow(int source_row, const QModelIndex& source_parent) const override;
    // Orders as the displayed values would, read from the rows themselves: a first sort of
    // a large root's rows through a variant per value took most of a second.
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    RepeatTableModel* rows_;
    QString folded_;
    // Which source rows hold folded_, for the model's generation held_for_.
    mutable std::vector<char> held_;
    mutable int held_for_ = -1;
};

}  // namespace leitkern
