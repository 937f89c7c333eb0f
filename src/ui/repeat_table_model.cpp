/*
 * Presents analysed rows as a table and filters and sorts them while the user types. set_rows
 * stores the rows beside a search index that matches them by position, and raises a generation
 * number. The proxy asks rows_holding for one flag per source row, keeps the flags, and compares
 * generations to learn whether they still apply. Sorting reads the row structs directly instead of
 * going through data().
 */
#include "ui/repeat_table_model.h"

#include "ui/background_pool.h"

#include <QHash>
#include <QStringMatcher>

#include <utility>

namespace leitkern {

// Numbers the projects in order of first appearance and lists each one once per row. With row 0
// occurring in A, B, A and row 1 in B, projects is [a, b], row_projects is [0, 1, 1] and
// projects_end is [2, 3]; row 1 therefore owns the entries from 2 up to 3.
RepeatSearch repeat_search(const QList<RepeatRow>& rows, const QString& lang)
{
    RepeatSearch search;
    search.texts.reserve(rows.size());
    search.projects_end.reserve(size_t(rows.size()));
    QHash<QString, int> number;
    // The occurrences of one project share its name's data with the catalogue's record, so
    // the data's address finds the number of nearly every one without hashing the name.
    QHash<const QChar*, int> number_at;
    std::vector<int> seen;  // per project number, the last row that listed it
    for (const RepeatRow& row : rows) {
        QStringList parts{row.wording, repeat_kind_label(row.kind, lang)};
        for (const RepeatMember& member : row.members)
            parts << member.wording;
        // The line break keeps typed text from matching across the end of one part and the start
        // of the next.
        search.texts << parts.join(QLatin1Char('\n')).toCaseFolded();
        const int row_number = int(search.projects_end.size());
        for (const RepeatOccurrence& occurrence : row.occurrences) {
            auto at = number_at.constFind(occurrence.project.constData());
            if (at == number_at.constEnd()) {
                // A name held in a buffer of its own misses the address lookup but is found here
                // by value, so it still gets the number it already has.
                auto it = number.constFind(occurrence.project);
                if (it == number.constEnd()) {
                    it = number.insert(occurrence.project, int(search.projects.size()));
                    search.projects << occurrence.project.toCaseFolded();
                    // Row numbers start at 0, so -1 lets the first row that names the project
                    // record it.
                    seen.push_back(-1);
                }
                at = number_at.insert(occurrence.project.constData(), *it);
            }
            if (seen[size_t(*at)] != row_number) {
                seen[size_t(*at)] = row_number;
                search.row_projects.push_back(*at);
            }
        }
        // Written for a row without occurrences too: its end then equals the previous one, which
        // gives an empty range and keeps the positions aligned with the rows.
        search.projects_end.push_back(qsizetype(search.row_projects.size()));
    }
    return search;
}

RepeatTableModel::RepeatTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void RepeatTableModel::set_rows(const QList<RepeatRow>& rows, const QString& lang,
                                std::optional<RepeatSearch> search)
{
    beginResetModel();
    rows_ = rows;
    lang_ = lang;
    // The search made for the rows before holds a string for each of them.
    release_in_background(std::exchange(search_, {}));
    // Lookups go by row position, so a search with a different number of texts is dropped and
    // built again here, on the calling thread.
    if (search && search->texts.size() == rows_.size())
        search_ = std::move(*search);
    else
        search_ = repeat_search(rows_, lang_);
    // Raised before the reset ends, because the proxy may filter again from then on and must see
    // that its flags belong to earlier rows.
    ++generation_;
    endResetModel();
}

// Searches each distinct project name once, then each row's own text, and turns to the row's
// project numbers only if that text did not match. `among` needs one entry per current row; rows
// it leaves out stay 0 in the result.
std::vector<char> RepeatTableModel::rows_holding(const QString& folded, const std::vector<char>* among) const
{
    const QStringMatcher matcher(folded);
    std::vector<char> project_holds(size_t(search_.projects.size()));
    bool any_project = false;
    for (qsizetype p = 0; p < search_.projects.size(); ++p) {
        project_holds[size_t(p)] = matcher.indexIn(search_.projects.at(p)) >= 0;
        any_project = any_project || project_holds[size_t(p)];
    }
    std::vector<char> holds(size_t(rows_.size()), 0);
    for (qsizetype r = 0; r < rows_.size(); ++r) {
        if (among && !(*among)[size_t(r)])
            continue;
        bool held = matcher.indexIn(search_.texts.at(r)) >= 0;
        if (!held && any_project) {
            const qsizetype begin = r > 0 ? search_.projects_end[size_t(r - 1)] : 0;
            for (qsizetype k = begin; k < search_.projects_end[size_t(r)] && !held; ++k)
                held = project_holds[size_t(search_.row_projects[size_t(k)])];
        }
        holds[size_t(r)] = held;
    }
    return holds;
}

// The pointer leads into the model's own list, so it must not be kept across set_rows.
const RepeatRow* RepeatTableModel::row_at(int row) const
{
    if (row < 0 || row >= rows_.size())
        return nullptr;
    return &rows_.at(row);
}

// Scans from the top and returns the first match, or -1 for an empty or unknown id.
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
    // The table is flat: a valid parent is a cell, and cells have no children.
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
    // Puts together the text that rows_holding searches in pieces: the folded row text, then each
    // of the row's project names on its own line.
    case SEARCH_ROLE: {
        QStringList parts{search_.texts.value(index.row())};
        const qsizetype begin = index.row() > 0 ? search_.projects_end[size_t(index.row() - 1)] : 0;
        for (qsizetype k = begin; k < search_.projects_end[size_t(index.row())]; ++k)
            parts << search_.projects.at(search_.row_projects[size_t(k)]);
        return parts.join(QLatin1Char('\n'));
    }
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
    // Any language other than "en" gets the German headers.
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

RepeatFilterProxy::RepeatFilterProxy(RepeatTableModel* rows, QObject* parent)
    : QSortFilterProxyModel(parent), rows_(rows)
{
    // rows_ is this same model under its own type, so the proxy can reach the rows and generation;
    // both must keep naming one object.
    setSourceModel(rows);
}

bool RepeatFilterProxy::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    const RepeatRow* a = rows_->row_at(left.row());
    const RepeatRow* b = rows_->row_at(right.row());
    // The direct comparison stands in for displayed values within one column; anything else is
    // left to the base class.
    if (!a || !b || left.column() != right.column() || sortRole() != Qt::DisplayRole)
        return QSortFilterProxyModel::lessThan(left, right);
    switch (left.column()) {
    case RepeatTableModel::WORDING:
        return QString::compare(a->wording, b->wording, sortCaseSensitivity()) < 0;
    case RepeatTableModel::KIND:
        // Equal kinds have equal labels, so two label lookups are saved. False in both directions
        // means the rows tie.
        if (a->kind == b->kind)
            return false;
        return QString::compare(repeat_kind_label(a->kind, rows_->lang()),
                                repeat_kind_label(b->kind, rows_->lang()), sortCaseSensitivity()) < 0;
    case RepeatTableModel::PROJECTS:
        return a->projects < b->projects;
    case RepeatTableModel::OCCURRENCES:
        return a->occurrences.size() < b->occurrences.size();
    default:
        return QSortFilterProxyModel::lessThan(left, right);
    }
}

// Going from "ab" to "abc" searches only the rows that held "ab"; going back to "ab" searches all
// of them. After clearing the field, the flags still belong to the older text, and every text
// contains the empty one, so an empty folded_ must not count as narrower.
void RepeatFilterProxy::set_typed(const QString& typed)
{
    const QString folded = typed.toCaseFolded();
    // Rows that lack a text lack every longer text that holds it.
    const bool narrower = held_for_ == rows_->generation() && !folded_.isEmpty() && folded.contains(folded_);
    if (!folded.isEmpty()) {
        // held_ can be read as `among` and replaced here, since rows_holding fills a separate
        // vector before the assignment.
        held_ = rows_->rows_holding(folded, narrower ? &held_ : nullptr);
        held_for_ = rows_->generation();
    }
    folded_ = folded;
    // A new mapping at once: taking rows away range by range costs the view a pass over all
    // of its rows for each range.
    invalidate();
}

bool RepeatFilterProxy::filterAcceptsRow(int source_row, const QModelIndex& source_parent) const
{
    if (source_parent.isValid() || folded_.isEmpty())
        return true;
    // The first row asked about after set_rows renews the flags for all rows; the rest reuse them.
    // held_for_ starts at -1, which no generation equals, so the first use computes them as well.
    if (held_for_ != rows_->generation()) {
        held_ = rows_->rows_holding(folded_);
        held_for_ = rows_->generation();
    }
    return source_row >= 0 && size_t(source_row) < held_.size() && held_[size_t(source_row)];
}

}  // namespace leitkern
