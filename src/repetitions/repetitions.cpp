#include "repetitions/repetitions.h"

#include "app/ordered_work.h"
#include "catalogue/hash_slots.h"
#include "catalogue/text.h"
#include "repetitions/meaning_groups.h"

#include <QCryptographicHash>
#include <QHash>
#include <QVarLengthArray>

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace leitkern {

namespace {

struct Place {
    int record = 0;
    int line = 0;  // index into the record's compare lines
};

// A distinct normal form. Its places and projects lie in arrays shared by all wordings,
// so a root of a million lines does not make a million small vectors.
struct Wording {
    QString normalized;
    bool central = false;
    const Place* places_begin = nullptr;
    const Place* places_end = nullptr;
    const int* projects_begin = nullptr;
    const int* projects_end = nullptr;

    qsizetype place_count() const { return places_end - places_begin; }
    int project_count() const { return int(projects_end - projects_begin); }
};

// Occurrences built from the catalogue's compare lines. A line has one wording, and the
// rows that show a line (a wording's own, and a "same meaning" row with its member lists)
// take its occurrence from the list made for its wording, so its text is made once.
class Occurrences {
public:
    // `lines` holds each project record's compare lines, made by the analysis.
    // Without `texts`, occurrences carry no text of their line. Threads may call of()
    // together.
    Occurrences(const Catalogue& catalogue, const std::vector<QList<CompareLine>>& lines, bool texts)
        : catalogue_(catalogue), lines_(lines), with_texts_(texts)
    {
    }

    // A wording's occurrences, in catalogue order.
    QList<RepeatOccurrence> of(const Wording& wording) const
    {
        // Most lines of a wording are one text, copied from project to project: the first
        // few texts made are shared by its later lines that read the same. A large root has
        // a million lines, and a string each cost more in memory first touched than in
        // copying.
        QVarLengthArray<QString, 4> made;
        QList<RepeatOccurrence> out;
        out.reserve(wording.place_count());
        for (const Place* place = wording.places_begin; place != wording.places_end; ++place) {
            const InstructionRecord& record = catalogue_.records[place->record];
            const CompareLine& line = lines_[size_t(place->record)][place->line];
            QString text;
            if (with_texts_) {
                const QStringView view = record.line_text(line);
                const auto same =
                    std::find_if(made.begin(), made.end(), [&](const QString& m) { return m == view; });
                if (same != made.end()) {
                    text = *same;
                } else {
                    text = view.toString();
                    if (made.size() < made.capacity())
                        made.push_back(text);
                }
            }
            out << RepeatOccurrence{record.project, record.path, line.number, std::move(text), 1.0};
        }
        return out;
    }

private:
    const Catalogue& catalogue_;
    const std::vector<QList<CompareLine>>& lines_;
    const bool with_texts_;
};

int kind_rank(RepeatKind kind)
{
    return int(kind);
}

// The rows' order: more projects first, then by the code points of the wording, then by
// kind. No two rows tie: a wording has one row of each kind at most.
bool row_before(const RepeatRow& a, const RepeatRow& b)
{
    if (a.projects != b.projects)
        return a.projects > b.projects;
    if (const int c = compare_code_points(a.wording, b.wording))
        return c < 0;
    return kind_rank(a.kind) < kind_rank(b.kind);
}

void sort_rows(QList<RepeatRow>::iterator begin, QList<RepeatRow>::iterator end)
{
    std::sort(begin, end, row_before);
}

}  // namespace

QString repeat_kind_name(RepeatKind kind)
{
    switch (kind) {
    case RepeatKind::Repeated:
        return QStringLiteral("repeated");
    case RepeatKind::Central:
        return QStringLiteral("central");
    case RepeatKind::Meaning:
        return QStringLiteral("meaning");
    }
    return {};
}

QString repeat_kind_label(RepeatKind kind, const QString& lang)
{
    const bool de = lang != QLatin1String("en");
    switch (kind) {
    case RepeatKind::Repeated:
        return de ? QStringLiteral("wiederholt, nicht zentral") : QStringLiteral("repeated, not central");
    case RepeatKind::Central:
        return de ? QStringLiteral("wiederholt Leitkerne") : QStringLiteral("repeats central");
    case RepeatKind::Meaning:
        return de ? QStringLiteral("sinngleich") : QStringLiteral("same meaning");
    }
    return {};
}

QString repeat_row_id(RepeatKind kind, const QString& wording)
{
    const QByteArray data = (repeat_kind_name(kind) + QLatin1Char('\n') + wording).toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Sha1).toHex().left(12));
}

QList<RepeatRow> repeat_rows(const Catalogue& catalogue, const RepeatOptions& options)
{
    // Project records of one project are not necessarily next to each other (discovery
    // sorts lower-cased paths), so projects are counted by id, not by runs.
    QHash<QString, int> project_ids;
    std::vector<Wording> wordings;
    // The normal forms and their hashes are most of this pass and independent per record,
    // so they are made on all cores; the wordings are gathered on this thread in catalogue
    // order into `index`, wording numbers by the hash of their form.
    HashSlots index(1 << 16);
    // The compare lines are made here, in the same pass over each file's lines as the
    // normal forms, whether or not the catalogue holds them already (a Deferred build has
    // them only for the files shown); they are the same either way.
    const qsizetype record_count = catalogue.records.size();
    std::vector<QList<CompareLine>> lines(static_cast<size_t>(record_count));
    const CentralLookup central(catalogue.central_index);
    struct Forms {
        CompareForms forms;
        std::vector<std::uint64_t> hashes;
    };
    std::vector<Forms> forms(static_cast<size_t>(record_count));
    // A wide form can never equal a byte form (it holds a character beyond U+00FF), so
    // its hash only has to spread among the wide ones.
    const auto hash_of = [](const CompareForms& f, const CompareForms::Ref& ref) {
        if (!ref.wide)
            return hash_bytes(f.bytes.data() + ref.offset, ref.length);
        const QString& text = f.wide[ref.offset];
        return ~hash_bytes(text.constData(), size_t(text.size()) * sizeof(QChar));
    };
    const auto compute = [&](qsizetype r) {
        const InstructionRecord& record = catalogue.records[r];
        if (record.is_central())
            return;
        Forms& out = forms[size_t(r)];
        lines[size_t(r)] = _compare_lines(record.text, central, &out.forms);
        out.hashes.reserve(out.forms.refs.size());
        for (const CompareForms::Ref& ref : out.forms.refs)
            out.hashes.push_back(hash_of(out.forms, ref));
    };
    // The byte forms of all wordings one after another, where each wording's lies (none for
    // a wide form, which is its normal form itself), and the wording of each compare line of
    // each record.
    struct FormAt {
        std::size_t offset = 0;
        std::size_t length = 0;
        bool wide = false;
    };
    std::string bytes;
    std::vector<FormAt> form_at;
    std::vector<std::vector<int>> wording_of(static_cast<size_t>(record_count));
    std::vector<int> project_of(static_cast<size_t>(record_count), -1);
    const auto gather = [&](qsizetype r) {
        const InstructionRecord& record = catalogue.records[r];
        if (record.is_central())
            return;
        auto known = project_ids.constFind(record.project);
        if (known == project_ids.constEnd())
            known = project_ids.insert(record.project, int(project_ids.size()));
        project_of[size_t(r)] = known.value();
        Forms made = std::move(forms[size_t(r)]);
        const CompareForms& f = made.forms;
        std::vector<int>& ids = wording_of[size_t(r)];
        ids.reserve(f.refs.size());
        for (qsizetype l = 0; l < qsizetype(f.refs.size()); ++l) {
            const CompareForms::Ref& ref = f.refs[size_t(l)];
            const std::string_view form_bytes =
                ref.wide ? std::string_view() : std::string_view(f.bytes).substr(ref.offset, ref.length);
            const int found = index.find_or_add(made.hashes[size_t(l)], int(wordings.size()), [&](int k) {
                const FormAt& at = form_at[size_t(k)];
                if (at.wide != ref.wide)
                    return false;
                if (ref.wide)
                    return wordings[size_t(k)].normalized == f.wide[ref.offset];
                return std::string_view(bytes).substr(at.offset, at.length) == form_bytes;
            });
            if (found == int(wordings.size())) {
                Wording w;
                // Marked when the line was compared with the central index.
                w.central = lines[size_t(r)][l].same;
                if (ref.wide) {
                    w.normalized = f.wide[ref.offset];
                    form_at.push_back(FormAt{0, 0, true});
                } else {
                    form_at.push_back(FormAt{bytes.size(), ref.length, false});
                    bytes += form_bytes;
                    w.normalized = QString::fromLatin1(form_bytes.data(), qsizetype(form_bytes.size()));
                }
                wordings.push_back(std::move(w));
            }
            ids.push_back(found);
        }
    };
    compute_in_order(catalogue.records.size(), 16, compute, gather);
    // Each wording's places in catalogue order, and its projects once each, by a counting
    // sort of what was seen.
    std::vector<qsizetype> first_place(wordings.size() + 1, 0);
    for (const std::vector<int>& ids : wording_of) {
        for (const int w : ids)
            ++first_place[size_t(w) + 1];
    }
    for (size_t k = 1; k < first_place.size(); ++k)
        first_place[k] += first_place[k - 1];
    std::vector<Place> all_places(size_t(first_place.back()));
    std::vector<int> place_projects(all_places.size());
    {
        std::vector<qsizetype> fill(first_place.begin(), first_place.end() - 1);
        for (size_t r = 0; r < wording_of.size(); ++r) {
            for (size_t l = 0; l < wording_of[r].size(); ++l) {
                const qsizetype at = fill[size_t(wording_of[r][l])]++;
                all_places[size_t(at)] = Place{int(r), int(l)};
                place_projects[size_t(at)] = project_of[r];
            }
        }
    }
    wording_of = {};
    // The forms themselves were only needed to tell the wordings apart.
    bytes = {};
    form_at = {};
    std::vector<int> all_projects;
    std::vector<qsizetype> first_project(wordings.size() + 1, 0);
    for (size_t k = 0; k < wordings.size(); ++k) {
        const auto begin = place_projects.begin() + first_place[k];
        const auto end = place_projects.begin() + first_place[k + 1];
        std::sort(begin, end);
        all_projects.insert(all_projects.end(), begin, std::unique(begin, end));
        first_project[k + 1] = qsizetype(all_projects.size());
    }
    place_projects = {};
    for (size_t k = 0; k < wordings.size(); ++k) {
        Wording& w = wordings[k];
        w.places_begin = all_places.data() + first_place[k];
        w.places_end = all_places.data() + first_place[k + 1];
        w.projects_begin = all_projects.data() + first_project[k];
        w.projects_end = all_projects.data() + first_project[k + 1];
    }

    QList<MeaningInput> inputs;
    std::vector<int> input_wording;
    for (size_t i = 0; options.by_meaning && i < wordings.size(); ++i) {
        const Wording& w = wordings[i];
        if (!w.central) {
            inputs << MeaningInput{w.normalized, w.project_count(), int(w.place_count())};
            input_wording.push_back(int(i));
        }
    }

    // The rows by wording come first, on all cores, so that a window can show them while
    // the grouping by meaning runs; the grouped rows then share their line texts. A line
    // has one wording, so the rows of different wordings share no line.
    QList<RepeatRow> rows;
    qsizetype sorted = 0;  // the rows in their final order from the start
    const Occurrences occurrences(catalogue, lines, options.occurrence_texts);
    // The occurrences of each wording that has a row, for the groups by meaning to share.
    std::vector<QList<RepeatOccurrence>> listed(options.by_meaning ? wordings.size() : 0);
    if (options.by_wording) {
        std::vector<std::optional<RepeatRow>> made(wordings.size());
        const auto wording_row = [&](qsizetype k) {
            const Wording& w = wordings[size_t(k)];
            const int projects = w.project_count();
            const RepeatKind kind = w.central ? RepeatKind::Central : RepeatKind::Repeated;
            if (projects < (w.central ? options.min_central_projects : options.min_projects))
                return;
            made[size_t(k)] = RepeatRow{
                repeat_row_id(kind, w.normalized), kind, w.normalized, projects, occurrences.of(w), {}};
            if (!listed.empty())
                listed[size_t(k)] = made[size_t(k)]->occurrences;
        };
        compute_in_order(qsizetype(wordings.size()), 256, wording_row, [&](qsizetype k) {
            if (made[size_t(k)])
                rows << std::move(*made[size_t(k)]);
            made[size_t(k)].reset();
        });
        if (options.by_meaning && options.wording_rows_ready) {
            // Sorted here, the rows by meaning only have to be merged in at the end.
            sort_rows(rows.begin(), rows.end());
            sorted = rows.size();
            options.wording_rows_ready(rows);
        }
    }
    QList<MeaningGroup> groups;
    if (options.by_meaning)
        groups = group_by_meaning(inputs);

    // A wording belongs to one group at most, so the groups share no line and their rows
    // are built on all cores, then added in group order.
    std::vector<std::optional<RepeatRow>> group_rows(size_t(groups.size()));
    const auto group_row = [&](qsizetype g) {
        const MeaningGroup& group = groups[g];
        std::vector<int> projects;
        // Each line of the group: its place, and which member's list holds it where.
        struct Line {
            Place place;
            int member;
            int index;
        };
        std::vector<Line> places;
        std::vector<QList<RepeatOccurrence>> owns;
        QList<RepeatMember> members;
        for (const MeaningMember& member : group.members) {
            const int k = input_wording[size_t(member.input)];
            const Wording& w = wordings[size_t(k)];
            projects.insert(projects.end(), w.projects_begin, w.projects_end);
            const QList<RepeatOccurrence> own =
                listed[size_t(k)].isEmpty() ? occurrences.of(w) : listed[size_t(k)];
            QList<RepeatOccurrence> member_occurrences;
            if (options.member_occurrences) {
                member_occurrences = own;
                for (RepeatOccurrence& o : member_occurrences)
                    o.similarity = member.similarity;
            }
            for (const Place* place = w.places_begin; place != w.places_end; ++place)
                places.push_back(Line{*place, int(owns.size()), int(place - w.places_begin)});
            owns.push_back(own);
            members << RepeatMember{w.normalized, member.similarity, w.project_count(), member_occurrences};
        }
        std::sort(projects.begin(), projects.end());
        const int count = int(std::unique(projects.begin(), projects.end()) - projects.begin());
        if (count < std::max(2, options.min_projects))
            return;
        std::sort(places.begin(), places.end(), [](const Line& a, const Line& b) {
            return a.place.record != b.place.record ? a.place.record < b.place.record
                                                    : a.place.line < b.place.line;
        });
        RepeatRow row{repeat_row_id(RepeatKind::Meaning, members.first().wording),
                      RepeatKind::Meaning,
                      members.first().wording,
                      count,
                      {},
                      members};
        row.occurrences.reserve(qsizetype(places.size()));
        for (const Line& line : places) {
            RepeatOccurrence o = owns[size_t(line.member)][line.index];
            o.similarity = members[line.member].similarity;
            row.occurrences << std::move(o);
        }
        group_rows[size_t(g)] = std::move(row);
    };
    compute_in_order(groups.size(), 64, group_row, [&](qsizetype g) {
        if (group_rows[size_t(g)])
            rows << std::move(*group_rows[size_t(g)]);
        group_rows[size_t(g)].reset();
    });

    sort_rows(rows.begin() + sorted, rows.end());
    std::inplace_merge(rows.begin(), rows.begin() + sorted, rows.end(), row_before);
    return rows;
}

}  // namespace leitkern
