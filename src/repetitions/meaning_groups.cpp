#include "repetitions/meaning_groups.h"

#include "app/bits.h"
#include "app/ordered_work.h"
#include "catalogue/hash_slots.h"
#include "catalogue/text.h"
#include "contrast/contrast.h"
#include "contrast/sequence_ratio.h"
#include "contrast/token_scan.h"

#include <QScopeGuard>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <numeric>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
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

// A wording as the indexed search needs it: its semantic key in code points and its
// distinct tokens, without the string objects of a CompareUnit.
struct Prepared {
    std::u32string key;
    std::vector<int> tokens;  // ranks: rarer tokens first
    int prefix = 0;
    int short_prefix = 0;  // enough against wordings with at least as many tokens
};

std::uint64_t hash_of(std::u32string_view text)
{
    return hash_bytes(text.data(), text.size() * sizeof(char32_t));
}

// ceil(n * f) shared tokens are needed from a side with n tokens.
int needed_overlap(int n)
{
    return (n * MEANING_TOKEN_FLOOR_NUM + MEANING_TOKEN_FLOOR_DEN - 1) / MEANING_TOKEN_FLOOR_DEN;
}

// Against a wording with at least as many tokens, more are needed: an overlap of f of the
// union of n and m >= n tokens is at least f / (1 + f) * 2n, so ceil(2f / (1 + f) * n).
int needed_overlap_with_more(int n)
{
    constexpr int num = 2 * MEANING_TOKEN_FLOOR_NUM;
    constexpr int den = MEANING_TOKEN_FLOOR_NUM + MEANING_TOKEN_FLOOR_DEN;
    return (n * num + den - 1) / den;
}

bool overlap_reaches_floor(qsizetype both, qsizetype either)
{
    return either > 0 && both * MEANING_TOKEN_FLOOR_DEN >= either * MEANING_TOKEN_FLOOR_NUM;
}

// A wording's tokens as 128 bits, each token setting one. A shared token sets a bit in both
// sketches, so a wording's bits that the other's lack stand for tokens it does not share,
// at least one each: `tokens` less their count bounds the tokens the two share from above.
struct Sketch {
    std::uint64_t bits[2] = {0, 0};

    // At most this many of the `tokens` tokens sketched here are shared with `other`.
    int most_shared(const Sketch& other, int tokens) const
    {
        return tokens - popcount128(bits[0] & ~other.bits[0], bits[1] & ~other.bits[1]);
    }
};

Sketch sketch_of(const Prepared& p)
{
    Sketch sketch;
    for (const int rank : p.tokens) {
        // Neighbouring ranks are spread over the bits by a multiplicative hash.
        const std::uint32_t bit = (std::uint32_t(rank) * 0x9E3779B1u) >> 25;
        sketch.bits[bit >> 6] |= std::uint64_t(1) << (bit & 63);
    }
    return sketch;
}

// Tokens both sorted lists share from positions i and j on.
size_t shared_after(const std::vector<int>& a, size_t i, const std::vector<int>& b, size_t j)
{
    size_t both = 0;
    const size_t na = a.size();
    const size_t nb = b.size();
    while (i < na && j < nb) {
        if (a[i] < b[j]) {
            ++i;
        } else if (b[j] < a[i]) {
            ++j;
        } else {
            ++both;
            ++i;
            ++j;
        }
    }
    return both;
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

// UTF-16 units reweighted so that comparing them compares code points (see
// compare_code_points).
std::uint64_t code_point_weight(char16_t u)
{
    return u >= 0xD800 && u <= 0xDFFF ? u + 0x2000 : (u >= 0xE000 ? u - 0x800 : u);
}

constexpr qsizetype HEAD_WORDS = 4;

std::vector<int> centre_order(const QList<MeaningInput>& inputs)
{
    // Most wordings tie on projects and occurrences, so the sort is decided by the texts;
    // their first sixteen units, weighted into four numbers, settle nearly every
    // comparison without reading the strings, which lie all over the heap (many rules
    // begin with the same words).
    struct Entry {
        std::uint64_t rank;  // projects, then occurrences, more first when ascending
        std::array<std::uint64_t, HEAD_WORDS> head;
        int input;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(inputs.size()));
    for (qsizetype i = 0; i < inputs.size(); ++i) {
        const MeaningInput& input = inputs[i];
        std::array<std::uint64_t, HEAD_WORDS> head{};
        for (qsizetype k = 0; k < 4 * HEAD_WORDS; ++k) {
            std::uint64_t& word = head[size_t(k / 4)];
            word = word << 16 | (k < input.wording.size() ? code_point_weight(input.wording[k].unicode()) : 0);
        }
        const std::uint64_t rank =
            std::uint64_t(std::numeric_limits<std::uint32_t>::max() - std::uint32_t(input.projects)) << 32 |
            (std::numeric_limits<std::uint32_t>::max() - std::uint32_t(input.occurrences));
        entries.push_back(Entry{rank, head, int(i)});
    }
    // One pass over the numbers, as most comparisons end at the first that differs.
    std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        for (size_t k = 0; k < HEAD_WORDS; ++k) {
            if (a.head[k] != b.head[k])
                return a.head[k] < b.head[k];
        }
        if (const int c = compare_code_points(inputs[a.input].wording, inputs[b.input].wording))
            return c < 0;
        return a.input < b.input;
    });
    std::vector<int> order;
    order.reserve(entries.size());
    for (const Entry& e : entries)
        order.push_back(e.input);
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
    // The order of the centres needs the inputs alone; it is sorted on a thread of its own
    // while the keys, tokens and postings are made, which leave a core idle now and then.
    std::vector<int> order;
    std::thread ordering([&] { order = centre_order(inputs); });
    const auto join_ordering = qScopeGuard([&] {
        if (ordering.joinable())
            ordering.join();
    });
    // Sized once: the token map holds views into the keys.
    std::vector<Prepared> prepared(n);
    // The keys and the hashes of their tokens are made on all cores; the tokens are then
    // numbered on this thread in input order, so the numbers do not depend on timing.
    struct TokenText {
        std::u32string_view text;
        std::uint64_t hash = 0;
    };
    HashSlots token_ids(1 << 16);
    std::vector<int> frequency;
    std::vector<std::u32string_view> token_text;
    std::vector<std::vector<int>> raw(n);
    std::vector<std::vector<TokenText>> found(n);
    const auto make_key = [&](qsizetype i) {
        Prepared& p = prepared[size_t(i)];
        scan::append_key(inputs[i].wording, p.key);
        // The same tokens as semantic_tokens: the parts of the key, each once. They are
        // counted first, so that the list gets its room once.
        size_t tokens = 0;
        scan::for_each_token(p.key, [&](std::u32string_view) { ++tokens; });
        found[size_t(i)].reserve(tokens);
        scan::for_each_token(p.key, [&](std::u32string_view token) {
            found[size_t(i)].push_back(TokenText{token, hash_of(token)});
        });
    };
    const auto number_tokens = [&](qsizetype i) {
        std::vector<int>& ids = raw[size_t(i)];
        ids.reserve(found[size_t(i)].size());
        for (const TokenText& token : found[size_t(i)]) {
            const int id = token_ids.find_or_add(token.hash, int(frequency.size()), [&](int known) {
                return token_text[size_t(known)] == token.text;
            });
            if (id == int(frequency.size())) {
                frequency.push_back(0);
                token_text.push_back(token.text);
            }
            ids.push_back(id);
        }
        found[size_t(i)] = {};
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        for (int id : ids)
            ++frequency[size_t(id)];
    };
    compute_in_order(qsizetype(n), 256, make_key, number_tokens);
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

    // Each wording under the tokens of its prefix, with the token's position in its list and
    // what the filters below need, its sketch included, so that most candidates are refused
    // at their first meeting without touching the wording itself (a miss of the cache for
    // nearly every candidate).
    struct Posting {
        int input;
        int position;
        int tokens;
        int key_length;
        Sketch sketch;
    };
    // All lists in one array, each token's between list_start[t] and list_start[t] +
    // list_size[t]; a list only ever shrinks. Wordings with the same key are chained
    // through next_same.
    const size_t token_count = frequency.size();
    std::vector<size_t> list_start(2 * token_count + 1, 0);
    std::vector<size_t> list_size(2 * token_count, 0);
    // A wording is listed under the tokens of its short prefix in the first half of the
    // lists and under the rest of its prefix in the second.
    const auto list_of = [&](const Prepared& p, int k) {
        const auto token = size_t(p.tokens[size_t(k)]);
        return k < p.short_prefix ? token : token_count + token;
    };
    // The first wording of each key names it in `same_key` and in `key_class` of every
    // wording with that key, and `last_same` holds the wording added last under that name,
    // where its chain starts.
    HashSlots same_key(1 << 16);
    std::vector<std::uint64_t> key_hash(n);
    std::vector<int> key_class(n, -1);
    std::vector<int> last_same(n, -1);
    std::vector<int> next_same(n, -1);
    std::vector<Sketch> sketches(n);
    // Each wording's ranked tokens, sketch and prefix on all cores; the shared counts and
    // the key chains on this thread.
    const auto rank_tokens = [&](qsizetype q) {
        Prepared& p = prepared[size_t(q)];
        p.tokens.reserve(raw[size_t(q)].size());
        for (int id : raw[size_t(q)])
            p.tokens.push_back(rank[size_t(id)]);
        std::sort(p.tokens.begin(), p.tokens.end());
        sketches[size_t(q)] = sketch_of(p);
        key_hash[size_t(q)] = hash_of(p.key);
        const int count = int(p.tokens.size());
        p.prefix = count > 0 ? count - needed_overlap(count) + 1 : 0;
        p.short_prefix = count > 0 ? count - needed_overlap_with_more(count) + 1 : 0;
    };
    const auto count_and_chain = [&](qsizetype q) {
        const Prepared& p = prepared[size_t(q)];
        for (int k = 0; k < p.prefix; ++k)
            ++list_start[list_of(p, k) + 1];
        if (!p.key.empty()) {
            const int first = same_key.find_or_add(
                key_hash[size_t(q)], int(q), [&](int known) { return prepared[size_t(known)].key == p.key; });
            key_class[size_t(q)] = first;
            next_same[size_t(q)] = last_same[size_t(first)];
            last_same[size_t(first)] = int(q);
        }
    };
    compute_in_order(qsizetype(n), 256, rank_tokens, count_and_chain);
    raw.clear();
    for (size_t t = 1; t < list_start.size(); ++t)
        list_start[t] += list_start[t - 1];
    std::vector<Posting> postings(list_start.back());
    for (size_t i = 0; i < n; ++i) {
        const Prepared& p = prepared[i];
        const int count = int(p.tokens.size());
        for (int k = 0; k < p.prefix; ++k) {
            const size_t t = list_of(p, k);
            postings[list_start[t] + list_size[t]++] =
                Posting{int(i), k, count, int(p.key.size()), sketches[i]};
        }
    }
    // Each list by the number of tokens, so that a centre reads only the wordings whose
    // count can reach the floor with its own: sharing half of the tokens of both needs
    // each side to have at least half as many as the other.
    for (size_t t = 0; t < list_size.size(); ++t) {
        std::stable_sort(postings.begin() + std::ptrdiff_t(list_start[t]),
                         postings.begin() + std::ptrdiff_t(list_start[t] + list_size[t]),
                         [](const Posting& a, const Posting& b) { return a.tokens < b.tokens; });
    }
    // Where each token count begins in each list. A centre looks up the counts it can
    // reach in this short directory; a search of the list itself met a miss of the cache at
    // nearly every step, as its postings lie a cache line or more apart.
    struct Run {
        int tokens;
        int begin;  // from the start of the list
    };
    std::vector<size_t> run_start(list_size.size() + 1, 0);
    std::vector<size_t> run_count(list_size.size(), 0);
    for (size_t l = 0; l < list_size.size(); ++l) {
        const Posting* const list = postings.data() + list_start[l];
        size_t runs = 0;
        for (size_t k = 0; k < list_size[l]; ++k)
            runs += k == 0 || list[k].tokens != list[k - 1].tokens ? 1 : 0;
        run_start[l + 1] = run_start[l] + runs;
    }
    std::vector<Run> runs(run_start.back());
    // The directory of list `l` as it stands now; a list only shrinks, so its runs fit.
    const auto index_runs = [&](size_t l) {
        const Posting* const list = postings.data() + list_start[l];
        Run* const first = runs.data() + run_start[l];
        Run* r = first;
        for (size_t k = 0; k < list_size[l]; ++k) {
            if (k == 0 || list[k].tokens != list[k - 1].tokens)
                *r++ = Run{list[k].tokens, int(k)};
        }
        run_count[l] = size_t(r - first);
    };
    for (size_t l = 0; l < list_size.size(); ++l)
        index_runs(l);

    // may_reach below as tables, so that the probe loop tests integers: for a pair of `t`
    // tokens in all, the fewest shared ones with which it still holds, once for a ratio
    // bound that reaches the threshold and once for one that does not (the token overlap
    // must then reach it alone). Both of its tests only grow with the tokens shared, which
    // are fewer than `t` in every pair the loop meets; `t` where none suffices.
    int most_tokens = 0;
    size_t longest_key = 0;
    for (const Prepared& p : prepared) {
        most_tokens = std::max(most_tokens, int(p.tokens.size()));
        longest_key = std::max(longest_key, p.key.size());
    }
    const auto fewest_shared = [](int t, bool ratio_reaches) {
        const auto holds = [&](int both) {
            return overlap_reaches_floor(both, t - both) &&
                   (ratio_reaches || double(both) / double(t - both) >= PAIR_THRESHOLD);
        };
        int low = 0;
        int high = t;  // holds(high) is taken to be true
        while (low < high) {
            const int mid = low + (high - low) / 2;
            if (holds(mid))
                high = mid;
            else
                low = mid + 1;
        }
        return low;
    };
    std::vector<int> needed_with_ratio(size_t(2 * most_tokens + 1));
    std::vector<int> needed_without_ratio(needed_with_ratio.size());
    for (int t = 0; t < int(needed_with_ratio.size()); ++t) {
        needed_with_ratio[size_t(t)] = fewest_shared(t, true);
        needed_without_ratio[size_t(t)] = fewest_shared(t, false);
    }

    ordering.join();
    const std::vector<int> position = positions_of(order);
    // The greedy pass is sequential in effect, each centre taking the wordings still free,
    // but its searches are not: the candidates of a centre are searched for on any core
    // against the wordings free at that moment, and taken in centre order on this thread,
    // where the centre itself and each candidate placed in the meantime are dropped.
    // Wordings only ever become placed, so what is left of a search is exactly what the
    // sequential pass would have found. The lists are therefore only read.
    std::vector<std::atomic<std::uint8_t>> placed(n);
    const auto is_placed = [&](int input) {
        return placed[size_t(input)].load(std::memory_order_relaxed) != 0;
    };
    // Per core, a tag per wording, which is all the probe loop reads for most listed
    // wordings (the tags of all wordings stay in the cache, their states would not): whether
    // it was met for the present centre, and whether it is decided (taken or ruled out) for
    // it. A tag names its centre, so nothing is cleared between centres. The state (tokens
    // met in both prefixes so far, positions of the last one met) is read only for
    // candidates still open.
    struct State {
        int met = 0;
        int last_centre = 0;
        int last_other = 0;
    };
    struct Scratch {
        std::vector<int> tag;
        std::vector<State> state;
        std::vector<int> touched;
        PreparedRight centre_right;
    };
    // A search borrows a scratch and gives it back, so no more are made than searches ever
    // ran at once. Each batch starts helper threads of their own; scratches kept by thread
    // relied on the ids of ended threads coming back, which Windows does not promise (4 MB
    // a batch on a large root).
    std::mutex scratch_lock;
    std::vector<std::unique_ptr<Scratch>> idle_scratches;
    const auto borrow_scratch = [&] {
        const std::lock_guard<std::mutex> lock(scratch_lock);
        if (idle_scratches.empty()) {
            auto made = std::make_unique<Scratch>();
            made->tag.assign(n, 0);
            made->state.resize(n);
            return made;
        }
        std::unique_ptr<Scratch> idle = std::move(idle_scratches.back());
        idle_scratches.pop_back();
        return idle;
    };
    const auto give_back = [&](std::unique_ptr<Scratch> scratch) {
        const std::lock_guard<std::mutex> lock(scratch_lock);
        idle_scratches.push_back(std::move(scratch));
    };
    // The wordings free now that could join `centre`'s group.
    const auto search = [&](int centre, Scratch& scratch) {
        QList<MeaningMember> members;
        const Prepared& c = prepared[size_t(centre)];
        std::vector<int>& tag = scratch.tag;
        std::vector<State>& state = scratch.state;
        std::vector<int>& touched = scratch.touched;
        // Every wording is a centre at most once, so 2 * centre + 2 never repeats.
        const int open = 2 * centre + 2;
        const int decided = open + 1;
        tag[size_t(centre)] = decided;
        touched.clear();
        for (int other = last_same[size_t(key_class[size_t(centre)])]; other >= 0;
             other = next_same[size_t(other)]) {
            if (other == centre || is_placed(other))
                continue;
            tag[size_t(other)] = decided;
            members << MeaningMember{other, 1.0};
        }
        // Same formulas as the similarity itself, so neither bound falls below it.
        const auto ratio_bound = [&](size_t key_length) {
            return 2.0 * double(std::min(key_length, c.key.size())) / double(key_length + c.key.size());
        };
        const auto may_reach = [&](size_t most, size_t tokens, double ratio) {
            return overlap_reaches_floor(qsizetype(most), qsizetype(tokens - most)) &&
                   std::max(double(most) / double(tokens - most), ratio) >= PAIR_THRESHOLD;
        };
        // Probing runs through the centre's prefix in rank order, and each wording is listed
        // under the tokens of its own prefix, so the tokens met for a candidate are exactly
        // the shared ones before the last meeting: the overlap is at most those plus one plus
        // the shorter rest after this meeting (the positional filter of prefix joins). A
        // candidate that cannot reach the floor or the threshold is ruled out at once.
        const Sketch& centre_sketch = sketches[size_t(centre)];
        // The key lengths whose ratio bound reaches the threshold lie between these two: the
        // bound rises up to the centre's own length and falls after it.
        const auto ratio_reaches = [&](size_t key_length) {
            return ratio_bound(key_length) >= PAIR_THRESHOLD;
        };
        size_t low = 0;
        for (size_t high = c.key.size(); low < high;) {
            const size_t mid = low + (high - low) / 2;
            if (ratio_reaches(mid))
                high = mid;
            else
                low = mid + 1;
        }
        size_t high = c.key.size();
        for (size_t beyond = std::max(longest_key, c.key.size()) + 1; high + 1 < beyond;) {
            const size_t mid = high + (beyond - high) / 2;
            if (ratio_reaches(mid))
                high = mid;
            else
                beyond = mid;
        }
        const auto needed_for = [&, low, span = high - low](const Posting& p) {
            const bool reaches = size_t(p.key_length) - low <= span;
            return (reaches ? needed_with_ratio : needed_without_ratio)[size_t(p.tokens) + c.tokens.size()];
        };
        // The wordings of list `l` with from `fewest` to `most` tokens meet the centre at
        // its k-th token.
        const auto probe = [&](size_t l, int k, int fewest, int most) {
            const Posting* const list = postings.data() + list_start[l];
            const size_t size = list_size[l];
            const Run* const run = runs.data() + run_start[l];
            const Run* const runs_end = run + run_count[l];
            const Run* const from =
                std::partition_point(run, runs_end, [&](const Run& r) { return r.tokens < fewest; });
            const Run* const to =
                std::partition_point(from, runs_end, [&](const Run& r) { return r.tokens <= most; });
            const Posting* const first = list + (from == runs_end ? size : size_t(from->begin));
            const Posting* const last = list + (to == runs_end ? size : size_t(to->begin));
            for (const Posting* e = first; e < last; ++e) {
                const Posting p = *e;
                // The sketch bound reads the posting alone; most candidates fall short of it,
                // and testing it again at each meeting costs less than the tag they would
                // otherwise be looked up by (a wording's tag lies far from its posting).
                const int needed = needed_for(p);
                if (p.sketch.most_shared(centre_sketch, p.tokens) < needed)
                    continue;
                int& t = tag[size_t(p.input)];
                if (t == decided)
                    continue;
                if (is_placed(p.input)) {
                    t = decided;
                    continue;
                }
                const bool fresh = t != open;
                const int met = fresh ? 0 : state[size_t(p.input)].met;
                const size_t rest = std::min(c.tokens.size() - size_t(k), size_t(p.tokens - p.position)) - 1;
                if (met + 1 + int(rest) < needed) {
                    t = decided;
                    continue;
                }
                if (fresh) {
                    t = open;
                    touched.push_back(p.input);
                }
                state[size_t(p.input)] = State{met + 1, k, p.position};
            }
        };
        // A pair is found where the prefixes its overlap asks for meet: the centre's short
        // prefix against the whole prefix of a wording with more tokens, its whole prefix
        // against the short prefix of one with fewer, both short prefixes for as many.
        // What is met of a pair is then always the shared tokens before some point of both
        // lists, so the count after the last meeting below still completes the overlap.
        const int count = int(c.tokens.size());
        const int fewest = (count + 1) / 2;
        const int most = 2 * count;
        for (int k = 0; k < c.prefix; ++k) {
            const auto token = size_t(c.tokens[size_t(k)]);
            if (k < c.short_prefix) {
                probe(token, k, fewest, most);
                probe(token_count + token, k, count + 1, most);
            } else {
                probe(token, k, fewest, count - 1);
            }
        }
        // The centre is the right-hand text of every sequence ratio it takes part in, so
        // it is indexed once, when the first candidate needs it.
        bool centre_indexed = false;
        // A token shared but not met lies outside one of the prefixes, so after both last
        // meetings: the overlap is what was met plus the shared tokens after those.
        for (const int other : touched) {
            // A candidate an earlier centre took while this search ran would be dropped
            // when the search is taken; it is dropped before its similarity is computed.
            if (tag[size_t(other)] == decided || is_placed(other))
                continue;
            const State& s = state[size_t(other)];
            const Prepared& m = prepared[size_t(other)];
            const size_t both = size_t(s.met) + shared_after(c.tokens, size_t(s.last_centre) + 1, m.tokens,
                                                             size_t(s.last_other) + 1);
            const size_t either = m.tokens.size() + c.tokens.size() - both;
            double ratio = ratio_bound(m.key.size());
            if (!may_reach(both, either + both, ratio))
                continue;
            // semantic_similarity: the larger of the token overlap and the sequence ratio,
            // which cannot exceed its bounds (the length bound above, the longest common
            // subsequence here; both use the ratio's own formula).
            const double jaccard = double(both) / double(either);
            const double total = double(m.key.size() + c.key.size());
            if (ratio > jaccard) {
                if (!centre_indexed) {
                    prepare_right(c.key, scratch.centre_right);
                    centre_indexed = true;
                }
                if (scratch.centre_right.words_per_mask <= LCS_BOUND_MAX_WORDS)
                    ratio = std::min(
                        ratio, 2.0 * double(common_subsequence_length(m.key, scratch.centre_right)) / total);
            }
            double similarity = jaccard;
            if (ratio > jaccard && ratio >= PAIR_THRESHOLD)
                similarity =
                    std::max(jaccard, 2.0 * double(sequence_matches(m.key, scratch.centre_right)) / total);
            if (similarity >= PAIR_THRESHOLD)
                members << MeaningMember{other, similarity};
        }
        return members;
    };

    // A search is only kept for a centre still free when it was made. The centres go in
    // batches: between two, the lists the last batch read close up behind the wordings
    // placed meanwhile, so long lists shrink as groups form (no search reads them then).
    // Each batch also starts a helper and ends waiting for its slowest search, and closing
    // reads the lists whole: batches of a few thousand centres cost less than small ones,
    // which would close the lists sooner but more often.
    constexpr qsizetype BATCH = 4096;
    std::vector<std::optional<QList<MeaningMember>>> searched(static_cast<size_t>(BATCH));
    std::vector<qsizetype> list_read(list_size.size(), -1);
    std::vector<size_t> to_close;
    QList<MeaningGroup> groups;
    for (qsizetype batch = 0; batch * BATCH < qsizetype(order.size()); ++batch) {
        const qsizetype begin = batch * BATCH;
        const qsizetype count = std::min<qsizetype>(BATCH, qsizetype(order.size()) - begin);
        to_close.clear();
        compute_in_order(
            count, 1,
            [&](qsizetype i) {
                const int centre = order[size_t(begin + i)];
                if (!is_placed(centre) && !prepared[size_t(centre)].key.empty()) {
                    std::unique_ptr<Scratch> scratch = borrow_scratch();
                    searched[size_t(i)] = search(centre, *scratch);
                    give_back(std::move(scratch));
                }
            },
            [&](qsizetype i) {
                const int centre = order[size_t(begin + i)];
                std::optional<QList<MeaningMember>> candidates = std::exchange(searched[size_t(i)], {});
                if (candidates) {
                    const Prepared& c = prepared[size_t(centre)];
                    for (int k = 0; k < c.prefix; ++k) {
                        const auto token = size_t(c.tokens[size_t(k)]);
                        for (const size_t l : {token, token_count + token}) {
                            if (list_read[l] != batch) {
                                list_read[l] = batch;
                                to_close.push_back(l);
                            }
                        }
                    }
                }
                if (is_placed(centre))
                    return;
                placed[size_t(centre)].store(1, std::memory_order_relaxed);
                if (!candidates)
                    return;
                QList<MeaningMember> members;
                for (const MeaningMember& member : *candidates) {
                    if (!is_placed(member.input))
                        members << member;
                }
                for (const MeaningMember& member : members)
                    placed[size_t(member.input)].store(1, std::memory_order_relaxed);
                if (!members.isEmpty())
                    groups << make_group(centre, members, position);
            });
        for (const size_t token : to_close) {
            Posting* const list = postings.data() + list_start[token];
            list_size[token] = size_t(std::remove_if(list, list + list_size[token],
                                                     [&](const Posting& p) { return is_placed(p.input); }) -
                                      list);
            index_runs(token);
        }
    }
    return groups;
}

}  // namespace

int compare_code_points(const QString& a, const QString& b)
{
    // UTF-16 order differs from code point order only where a surrogate meets a unit at or
    // above U+E000. Sorted wordings share long beginnings, so the first difference is
    // looked for four units at a time.
    const qsizetype n = std::min(a.size(), b.size());
    const char16_t* x = reinterpret_cast<const char16_t*>(a.constData());
    const char16_t* y = reinterpret_cast<const char16_t*>(b.constData());
    qsizetype i = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + 4 <= n; i += 4) {
            std::uint64_t wx = 0;
            std::uint64_t wy = 0;
            std::memcpy(&wx, x + i, sizeof wx);
            std::memcpy(&wy, y + i, sizeof wy);
            if (wx != wy) {
                i += std::countr_zero(wx ^ wy) / 16;
                return code_point_weight(x[i]) < code_point_weight(y[i]) ? -1 : 1;
            }
        }
    }
    for (; i < n; ++i) {
        if (x[i] != y[i])
            return code_point_weight(x[i]) < code_point_weight(y[i]) ? -1 : 1;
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
