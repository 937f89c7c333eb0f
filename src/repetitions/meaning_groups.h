#pragma once

#include <QList>
#include <QString>

namespace leitkern {

// Token overlap (Jaccard index, as a fraction) that two wordings with different semantic
// keys need before their similarity counts; meaning_groups.cpp says why.
inline constexpr int MEANING_TOKEN_FLOOR_NUM = 1;
inline constexpr int MEANING_TOKEN_FLOOR_DEN = 2;

// One distinct wording (a normal form) that takes part in the grouping by meaning.
struct MeaningInput {
    QString wording;
    int projects = 0;
    int occurrences = 0;
};

struct MeaningMember {
    int input = 0;  // index into the inputs
    double similarity = 1.0;

    bool operator==(const MeaningMember&) const = default;
};

// The first member is the centre, the group's most frequent wording, with similarity 1.0.
struct MeaningGroup {
    QList<MeaningMember> members;

    bool operator==(const MeaningGroup&) const = default;
};

enum class MeaningSearch { Indexed, Exhaustive };

// Groups of at least two wordings, in the order of their centres. `Exhaustive` compares
// each centre with every wording left and exists to check the indexed search.
QList<MeaningGroup> group_by_meaning(const QList<MeaningInput>& inputs,
                                     MeaningSearch search = MeaningSearch::Indexed);

// The order in which wordings become centres: more projects first, then more
// occurrences, then by code points.
bool centre_before(const MeaningInput& a, const MeaningInput& b);
int compare_code_points(const QString& a, const QString& b);

}  // namespace leitkern
