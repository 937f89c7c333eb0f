#pragma once

#include "repetitions/repetitions.h"

#include <QAbstractTableModel>
#include <QList>
#include <QString>

namespace leitkern {

// The rows of a repetitions analysis as a table: wording, kind, projects, occurrences. The
// counts are numbers, so a sort proxy orders them by value.
class RepeatTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column { WORDING, KIND, PROJECTS, OCCURRENCES, COLUMN_COUNT };
    // The text a filter looks in: wording, kind, the members' wordings and the projects.
    static constexpr int SEARCH_ROLE = Qt::UserRole + 1;
    static constexpr int ID_ROLE = Qt::UserRole + 2;

    explicit RepeatTableModel(QObject* parent = nullptr);

    // `lang` is "de" or "en"; it chooses the kind labels and the headers.
    void set_rows(const QList<RepeatRow>& rows, const QString& lang);
    const RepeatRow* row_at(int row) const;
    int row_of(const QString& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<RepeatRow> rows_;
    QStringList search_;
    QString lang_ = QStringLiteral("de");
};

}  // namespace leitkern
