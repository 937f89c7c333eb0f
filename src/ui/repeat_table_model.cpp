#include "ui/repeat_table_model.h"

namespace leitkern {

RepeatTableModel::RepeatTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void RepeatTableModel::set_rows(const QList<RepeatRow>& rows, const QString& lang)
{
    beginResetModel();
    rows_ = rows;
    lang_ = lang;
    search_.clear();
    search_.reserve(rows_.size());
    for (const RepeatRow& row : rows_) {
        QStringList parts{row.wording, repeat_kind_label(row.kind, lang_)};
        for (const RepeatMember& member : row.members)
            parts << member.wording;
        for (const RepeatOccurrence& occurrence : row.occurrences) {
            if (!parts.contains(occurrence.project))
                parts << occurrence.project;
        }
        search_ << parts.join(QLatin1Char('\n'));
    }
    endResetModel();
}

const RepeatRow* RepeatTableModel::row_at(int row) const
{
    if (row < 0 || row >= rows_.size())
        return nullptr;
    return &rows_.at(row);
}

int RepeatTableModel::row_of(const QString& id) const
{
    if (id.isEmpty())
        return -1;
    for (int i = 0; i < rows_.size(); ++i) {
        if (rows_.at(i).id == id)
            return i;
    }
    return -1;
}

int RepeatTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

int RepeatTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : COLUMN_COUNT;
}

QVariant RepeatTableModel::data(const QModelIndex& index, int role) const
{
    const RepeatRow* row = index.isValid() ? row_at(index.row()) : nullptr;
    if (!row)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case WORDING:
            return row->wording;
        case KIND:
            return repeat_kind_label(row->kind, lang_);
        case PROJECTS:
            return row->projects;
        case OCCURRENCES:
            return int(row->occurrences.size());
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        if (index.column() == PROJECTS || index.column() == OCCURRENCES)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case SEARCH_ROLE:
        return search_.value(index.row());
    case ID_ROLE:
        return row->id;
    default:
        return {};
    }
}

QVariant RepeatTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    const bool de = lang_ != QLatin1String("en");
    if (role == Qt::DisplayRole) {
        switch (section) {
        case WORDING:
            return de ? QStringLiteral("Wortlaut") : QStringLiteral("Wording");
        case KIND:
            return de ? QStringLiteral("Art") : QStringLiteral("Kind");
        case PROJECTS:
            return de ? QStringLiteral("Projekte") : QStringLiteral("Projects");
        case OCCURRENCES:
            return de ? QStringLiteral("Vorkommen") : QStringLiteral("Occurrences");
        default:
            return {};
        }
    }
    if (role == Qt::TextAlignmentRole)
        return int((section == PROJECTS || section == OCCURRENCES ? Qt::AlignRight : Qt::AlignLeft) |
                   Qt::AlignVCenter);
    return {};
}

}  // namespace leitkern
