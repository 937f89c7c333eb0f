#include "repetitions/meaning_groups.h"

#include "catalogue/text.h"
#include "contrast/alignment.h"
#include "contrast/contrast.h"

#include <QHash>

#include <algorithm>
#include <numeric>
#include <vector>

namespace leitkern {

// Why the token floor. The similarity is the larger of the token overlap and the sequence
// ratio of the two keys. A pair whose token overlap reaches a fraction f must share a token
// among the first n - ceil(f * n) + 1 tokens of each side when both token lists are sorted
// rarest first (the first shared token in that order has at least ceil(f * n) - 1 shared
// tokens after it on each side), so an index over those prefixes finds every such pair
// without looking at the others. The sequence ratio has no such bound: it matches
// characters across word borders, so "konfiguration prüfen" and "konfigurationen prüfe"
// reach 0.93 without a single shared token, and every bound on it that does not compare
// the two texts (shared character pairs, common substrings) is passed by almost any two
// German lines of similar length. A pair therefore counts as the same meaning when its
// keys are equal, or when it shares at least half of its tokens and the similarity reaches
// the pairing threshold. Under this rule the index is exact; group_by_meaning with
// MeaningSearch::Exhaustive applies the same rule to every pair and the tests compare both.

namespace {

struct Prepared {
    CompareUnit unit;
    qsizetype key_length = 0;
    std::vector<int> tokens;  // ranks: rarer tokens first
    int prefix = 0;
};

// ceil(n * f) shared tokens are needed from a side with n tokens.
int needed_overlap(int n)
{
    return (n * MEANING_TOKEN_FLOOR_NUM + MEANING_TOKEN_FLOOR_DEN - 1) / MEANING_TOKEN_FLOOR_DEN;
}

bool overlap_reaches_floor(qsizetype both, qsizetype either)
{
    return either > 0 && both * MEANING_TOKEN_FLOOR_DEN >= either * MEANING_TOKEN_FLOOR_NUM;
}

CompareUnit unit_of(const QString& wording)
{
    CompareUnit unit;
    unit.text = wording;
    unit.key = semantic_key(wording);
    unit.tokens = semantic_tokens(wording);
    unit.kind = UnitKind::Rule;
    return unit;
}

std::vector<int> centre_order(const QList<MeaningInput>& inputs)
{
    std::vector<int> order(size_t(inputs.size()));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return centre_before(inputs[a], inputs[b]); });
    return order;
}

// Members after the centre in centre order, so the group reads like its centre's list.
MeaningGroup make_group(int centre, QList<MeaningMember> members, const std::vector<int>& position)
{
    std::sort(members.begin(), members.end(), [&](const MeaningMember& a, const MeaningMember& b) {
        return position[size_t(a.input)] < position[size_t(b.input)];
    });
    MeaningGroup group;
    group.members << MeaningMember{centre, 1.0};
    group.members << members;
    return group;
}

std::vector<int> positions_of(const std::vector<int>& order)
{
    std::vector<int> position(order.size());
    for (size_t i = 0; i < order.size(); ++i)
        position[size_t(order[i])] = int(i);
    return position;
}

QList<MeaningGroup> exhaustive_groups(const QList<MeaningInput>& inputs)
{
    std::vector<CompareUnit> units;
    units.reserve(size_t(inputs.size()));
    for (const MeaningInput& input : inputs)
        units.push_back(unit_of(input.wording));
    const std::vector<int> order = centre_order(inputs);
    const std::vector<int> position = positions_of(order);
    std::vector<bool> assigned(order.size(), false);
    QList<MeaningGroup> groups;
    for (int centre : order) {
        if (assigned[size_t(centre)])
            continue;
        assigned[size_t(centre)] = true;
        const CompareUnit& c = units[size_t(centre)];
        QList<MeaningMember> members;
        for (int other : order) {
            if (assigned[size_t(other)])
                continue;
            const CompareUnit& m = units[size_t(other)];
            if (c.key.isEmpty() || m.key.isEmpty())
                continue;
            if (m.key == c.key) {
                members << MeaningMember{other, 1.0};
                continue;
            }
            qsizetype both = 0;
            for (const QString& token : m.tokens)
                both += c.tokens.contains(token) ? 1 : 0;
            if (!overlap_reaches_floor(both, m.tokens.size() + c.tokens.size() - both))
                continue;
            const double similarity = semantic_similarity(m, c);
            if (similarity >= PAIR_THRESHOLD)
                members << MeaningMember{other, similarity};
        }
        for (const MeaningMember& member : members)
            assigned[size_t(member.input)] = true;
        if (!members.isEmpty())
            groups << make_group(centre, members, position);
    }
    return groups;
}

QList<MeaningGroup> indexed_groups(const QList<MeaningInput>& inputs)
{
    const size_t n = size_t(inputs.size());
    std::vector<Prepared> prepared(n);
    QHash<QString, int> token_ids;
    std::vector<int> frequency;
    std::vector<QString> token_text;
    std::vector<std::vector<int>> raw(n);
    for (size_t i = 0; i < n; ++i) {
        Prepared& p = prepared[i];
        p.unit = unit_of(inputs[qsizetype(i)].wording);
        p.key_length = code_point_count(p.unit.key);
        for (const QString& token : std::as_const(p.unit.tokens)) {
            auto it = token_ids.constFind(token);
            if (it == token_ids.constEnd()) {
                it = token_ids.insert(token, int(frequency.size()));
                frequency.push_back(0);
                token_text.push_back(token);
            }
            ++frequency[size_t(it.value())];
            raw[i].push_back(it.value());
        }
    }
    // Rarest first; the ranks are the global order the prefixes are cut in.
    std::vector<int> by_rarity(frequency.size());
    std::iota(by_rarity.begin(), by_rarity.end(), 0);
    std::sort(by_rarity.begin(), by_rarity.end(), [&](int a, int b) {
        if (frequency[size_t(a)] != frequency[size_t(b)])
            return frequency[size_t(a)] < frequency[size_t(b)];
        return token_text[size_t(a)] < token_text[size_t(b)];
    });
    std::vector<int> rank(frequency.size());
    for (size_t r = 0; r < by_rarity.size(); ++r)
        rank[size_t(by_rarity[r])] = int(r);

    std::vector<std::vector<int>> postings(frequency.size());
    QHash<QString, std::vector<int>> same_key;
    for (size_t i = 0; i < n; ++i) {
        Prepared& p = prepared[i];
        for (int id : raw[i])
            p.tokens.push_back(rank[size_t(id)]);
        std::sort(p.tokens.begin(), p.tokens.end());
        const int count = int(p.tokens.size());
        p.prefix = count > 0 ? count - needed_overlap(count) + 1 : 0;
        for (int k = 0; k < p.prefix; ++k)
            postings[size_t(p.tokens[size_t(k)])].push_back(int(i));
        if (!p.unit.key.isEmpty())
            same_key[p.unit.key].push_back(int(i));
    }
    raw.clear();

    const std::vector<int> order = centre_order(inputs);
    const std::vector<int> position = positions_of(order);
    std::vector<bool> assigned(n, false);
    std::vector<int> seen(n, -1);
    QList<MeaningGroup> groups;
    for (int centre : order) {
        if (assigned[size_t(centre)])
            continue;
        assigned[size_t(centre)] = true;
        const Prepared& c = prepared[size_t(centre)];
        if (c.unit.key.isEmpty())
            continue;
        QList<MeaningMember> members;
        const auto consider = [&](int other, bool key_match) {
            if (assigned[size_t(other)] || seen[size_t(other)] == centre)
                return;
            seen[size_t(other)] = centre;
            const Prepared& m = prepared[size_t(other)];
            if (key_match) {
                members << MeaningMember{other, 1.0};
                return;
            }
            if (m.unit.key == c.unit.key)
                return;  // found through the key map
            const size_t shorter = std::min(m.tokens.size(), c.tokens.size());
            const size_t longer = std::max(m.tokens.size(), c.tokens.size());
            if (!overlap_reaches_floor(qsizetype(shorter), qsizetype(longer)))
                return;
            const size_t both = align::common_count(m.tokens, c.tokens);
            const size_t either = m.tokens.size() + c.tokens.size() - both;
            if (!overlap_reaches_floor(qsizetype(both), qsizetype(either)))
                return;
            // Same formulas as the similarity itself, so neither bound falls below it.
            const double jaccard = double(both) / double(either);
            const qsizetype total = m.key_length + c.key_length;
            const double ratio_bound = 2.0 * double(std::min(m.key_length, c.key_length)) / double(total);
            if (std::max(jaccard, ratio_bound) < PAIR_THRESHOLD)
                return;
            const double similarity = semantic_similarity(m.unit, c.unit);
            if (similarity >= PAIR_THRESHOLD)
                members << MeaningMember{other, similarity};
        };
        for (int other : same_key.value(c.unit.key))
            consider(other, true);
        for (int k = 0; k < c.prefix; ++k) {
            std::vector<int>& list = postings[size_t(c.tokens[size_t(k)])];
            // Drop wordings already placed, so long lists shrink as groups form.
            list.erase(std::remove_if(list.begin(), list.end(), [&](int i) { return assigned[size_t(i)]; }),
                       list.end());
            for (int other : list)
                consider(other, false);
        }
        for (const MeaningMember& member : members)
            assigned[size_t(member.input)] = true;
        if (!members.isEmpty())
            groups << make_group(centre, members, position);
    }
    return groups;
}

}  // namespace

int compare_code_points(const QString& a, const QString& b)
{
    // UTF-16 order differs from code point order only where a surrogate meets a unit at or
    // above U+E000.
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x == y)
            continue;
        const auto weight = [](char16_t u) -> int {
            return u >= 0xD800 && u <= 0xDFFF ? u + 0x2000 : (u >= 0xE000 ? u - 0x800 : u);
        };
        return weight(x) < weight(y) ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

bool centre_before(const MeaningInput& a, const MeaningInput& b)
{
    if (a.projects != b.projects)
        return a.projects > b.projects;
    if (a.occurrences != b.occurrences)
        return a.occurrences > b.occurrences;
    return compare_code_points(a.wording, b.wording) < 0;
}

QList<MeaningGroup> group_by_meaning(const QList<MeaningInput>& inputs, MeaningSearch search)
{
    return search == MeaningSearch::Exhaustive ? exhaustive_groups(inputs) : indexed_groups(inputs);
}

}  // namespace leitkern
