#include "repetitions/repetitions.h"

#include "app/ordered_work.h"
#include "catalogue/hash_slots.h"
#include "catalogue/text.h"
#include "repetitions/meaning_groups.h"

#include <QCryptographicHash>
#include <QHash>

#include <algorithm>
#include <functional>
#include <optional>
#include <string_view>
#include <thread>
#include <vector>

namespace leitkern {

namespace {

struct Place {
    int record = 0;
    int line = 0;  // index into the record's compare lines
};

struct Wording {
    QString normalized;
    bool central = false;
    std::vector<int> project_ids;
    std::vector<Place> places;
};

// Occurrences built from the catalogue's compare lines. Each line's text is made once and
// shared by every row that shows the line (a "same meaning" row lists it twice).
class Occurrences {
public:
    // `lines` holds each project record's compare lines, made by the analysis.
    Occurrences(const Catalogue& catalogue, const std::vector<QList<CompareLine>>& lines)
        : catalogue_(catalogue), lines_(lines), texts_(size_t(catalogue.records.size()))
    {
    }

    // Makes room for every line's text at once. After this, calls for different lines
    // write different slots, so threads that never share a line may call at() together.
    void make_room()
    {
        for (size_t r = 0; r < lines_.size(); ++r) {
            if (texts_[r].empty())
                texts_[r].resize(size_t(lines_[r].size()));
        }
    }

    RepeatOccurrence at(const Place& place)
    {
        const InstructionRecord& record = catalogue_.records[place.record];
        const QList<CompareLine>& lines = lines_[size_t(place.record)];
        const CompareLine& line = lines[place.line];
        std::vector<QString>& texts = texts_[size_t(place.record)];
        if (texts.empty())
            texts.resize(size_t(lines.size()));
        QString& text = texts[size_t(place.line)];
        if (text.isNull())
            text = record.line_text(line).toString();
        return RepeatOccurrence{record.project, record.path, line.number, text, 1.0};
    }

    QList<RepeatOccurrence> of(const Wording& wording)
    {
        QList<RepeatOccurrence> out;
        out.reserve(qsizetype(wording.places.size()));
        for (const Place& place : wording.places)
            out << at(place);
        return out;
    }

private:
    const Catalogue& catalogue_;
    const std::vector<QList<CompareLine>>& lines_;
    std::vector<std::vector<QString>> texts_;
};

int kind_rank(RepeatKind kind)
{
    return int(kind);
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
    // order into `index`, wording numbers by the hash of their text.
    struct Form {
        QString text;
        size_t hash = 0;
    };
    HashSlots index(1 << 16);
    // The compare lines are made here, in the same pass over each file's lines as the
    // normal forms, whether or not the catalogue holds them already (a Deferred build has
    // them only for the files shown); they are the same either way.
    const qsizetype record_count = catalogue.records.size();
    std::vector<QList<CompareLine>> lines(static_cast<size_t>(record_count));
    const CentralLookup central(catalogue.central_index);
    const auto form_of = [](QString text) {
        const QStringView view(text);
        const size_t hash =
            std::hash<std::u16string_view>()(std::u16string_view(view.utf16(), size_t(view.size())));
        return Form{std::move(text), hash};
    };
    std::vector<std::vector<Form>> forms(static_cast<size_t>(record_count));
    const auto compute = [&](qsizetype r) {
        const InstructionRecord& record = catalogue.records[r];
        if (record.is_central())
            return;
        thread_local std::vector<QString> made_forms;
        made_forms.clear();
        lines[size_t(r)] = _compare_lines(record.text, central, &made_forms);
        std::vector<Form>& out = forms[size_t(r)];
        out.reserve(made_forms.size());
        for (QString& form : made_forms)
            out.push_back(form_of(std::move(form)));
    };
    const auto gather = [&](qsizetype r) {
        const InstructionRecord& record = catalogue.records[r];
        if (record.is_central())
            return;
        auto known = project_ids.constFind(record.project);
        if (known == project_ids.constEnd())
            known = project_ids.insert(record.project, int(project_ids.size()));
        const int project = known.value();
        std::vector<Form> normal_forms = std::move(forms[size_t(r)]);
        for (qsizetype l = 0; l < qsizetype(normal_forms.size()); ++l) {
            Form& form = normal_forms[size_t(l)];
            const int found = index.find_or_add(form.hash, int(wordings.size()), [&](int known) {
                return QStringView(wordings[size_t(known)].normalized) == QStringView(form.text);
            });
            if (found == int(wordings.size())) {
                Wording w;
                // Marked when the line was compared with the central index.
                w.central = lines[size_t(r)][l].same;
                w.normalized = std::move(form.text);
                wordings.push_back(std::move(w));
            }
            // Duplicates are removed once all are gathered: a wording seen in many projects
            // would otherwise search its list at every occurrence.
            Wording& w = wordings[size_t(found)];
            if (w.project_ids.empty() || w.project_ids.back() != project)
                w.project_ids.push_back(project);
            w.places.push_back(Place{int(r), int(l)});
        }
    };
    compute_in_order(catalogue.records.size(), 16, compute, gather);
    for (Wording& w : wordings) {
        std::sort(w.project_ids.begin(), w.project_ids.end());
        w.project_ids.erase(std::unique(w.project_ids.begin(), w.project_ids.end()), w.project_ids.end());
    }

    QList<MeaningInput> inputs;
    std::vector<int> input_wording;
    for (size_t i = 0; i < wordings.size(); ++i) {
        const Wording& w = wordings[i];
        if (!w.central) {
            inputs << MeaningInput{w.normalized, int(w.project_ids.size()), int(w.places.size())};
            input_wording.push_back(int(i));
        }
    }

    // The rows by wording need nothing from the grouping by meaning, so they are built on
    // a second thread meanwhile; the grouped rows then share their line texts.
    QList<RepeatRow> rows;
    Occurrences occurrences(catalogue, lines);
    std::thread by_wording([&] {
        for (const Wording& w : wordings) {
            const int projects = int(w.project_ids.size());
            const RepeatKind kind = w.central ? RepeatKind::Central : RepeatKind::Repeated;
            if (projects < (w.central ? options.min_central_projects : options.min_projects))
                continue;
            rows << RepeatRow{repeat_row_id(kind, w.normalized), kind, w.normalized, projects, occurrences.of(w), {}};
        }
    });
    QList<MeaningGroup> groups;
    try {
        groups = group_by_meaning(inputs);
    } catch (...) {
        by_wording.join();
        throw;
    }
    by_wording.join();

    // A wording belongs to one group at most, so the groups share no line and their rows
    // are built on all cores, then added in group order.
    occurrences.make_room();
    std::vector<std::optional<RepeatRow>> group_rows(size_t(groups.size()));
    const auto group_row = [&](qsizetype g) {
        const MeaningGroup& group = groups[g];
        std::vector<int> projects;
        std::vector<std::pair<Place, double>> places;
        QList<RepeatMember> members;
        for (const MeaningMember& member : group.members) {
            const Wording& w = wordings[size_t(input_wording[size_t(member.input)])];
            projects.insert(projects.end(), w.project_ids.begin(), w.project_ids.end());
            QList<RepeatOccurrence> member_occurrences = occurrences.of(w);
            for (RepeatOccurrence& o : member_occurrences)
                o.similarity = member.similarity;
            for (const Place& place : w.places)
                places.emplace_back(place, member.similarity);
            members << RepeatMember{w.normalized, member.similarity, int(w.project_ids.size()),
                                    member_occurrences};
        }
        std::sort(projects.begin(), projects.end());
        const int count = int(std::unique(projects.begin(), projects.end()) - projects.begin());
        if (count < std::max(2, options.min_projects))
            return;
        std::sort(places.begin(), places.end(), [](const auto& a, const auto& b) {
            return a.first.record != b.first.record ? a.first.record < b.first.record
                                                    : a.first.line < b.first.line;
        });
        RepeatRow row{repeat_row_id(RepeatKind::Meaning, members.first().wording),
                      RepeatKind::Meaning,
                      members.first().wording,
                      count,
                      {},
                      members};
        row.occurrences.reserve(qsizetype(places.size()));
        for (const auto& [place, similarity] : places) {
            RepeatOccurrence o = occurrences.at(place);
            o.similarity = similarity;
            row.occurrences << o;
        }
        group_rows[size_t(g)] = std::move(row);
    };
    compute_in_order(groups.size(), 64, group_row, [&](qsizetype g) {
        if (group_rows[size_t(g)])
            rows << std::move(*group_rows[size_t(g)]);
        group_rows[size_t(g)].reset();
    });

    std::sort(rows.begin(), rows.end(), [](const RepeatRow& a, const RepeatRow& b) {
        if (a.projects != b.projects)
            return a.projects > b.projects;
        if (const int c = compare_code_points(a.wording, b.wording))
            return c < 0;
        return kind_rank(a.kind) < kind_rank(b.kind);
    });
    return rows;
}

}  // namespace leitkern
