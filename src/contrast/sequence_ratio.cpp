#include "contrast/sequence_ratio.h"

#include "app/bits.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <utility>

namespace leitkern {

namespace {

constexpr qsizetype AUTOJUNK_MIN_LENGTH = 200;

struct Block {
    qsizetype i = 0;
    qsizetype j = 0;
    qsizetype size = 0;
};

// Match lengths of the previous and the current row share one array: a cell is valid for a
// row only when it carries that row's stamp, so nothing needs clearing between rows or calls.
struct Cell {
    int length = 0;
    std::uint32_t stamp = 0;
};

struct Scratch {
    std::vector<int> left_ids;
    std::vector<Cell> cells;
    std::uint32_t stamp = 0;
    std::vector<std::pair<qsizetype, qsizetype>> stack_a;
    std::vector<std::pair<qsizetype, qsizetype>> stack_b;
};

Scratch& scratch()
{
    thread_local Scratch s;
    return s;
}

Block longest_block(std::u32string_view a, const PreparedRight& right, const std::vector<int>& ids,
                    qsizetype alo, qsizetype ahi, qsizetype blo, qsizetype bhi, Scratch& s)
{
    const std::u32string& b = right.text;
    Block best{alo, blo, 0};
    // Stamps of four bytes keep the cells small; before they could run out, every cell
    // is made stale once.
    if (s.stamp > std::numeric_limits<std::uint32_t>::max() - std::uint32_t(ahi - alo) - 2) {
        for (Cell& cell : s.cells)
            cell.stamp = 0;
        s.stamp = 0;
    }
    std::uint32_t previous = ++s.stamp;
    // A range that runs to the end of the right side needs no search for its end.
    const bool to_end = bhi == qsizetype(b.size());
    for (qsizetype i = alo; i < ahi; ++i) {
        const std::uint32_t current = ++s.stamp;
        const int id = ids[size_t(i)];
        if (id >= 0) {
            const int* first = right.positions.data() + right.starts[size_t(id)];
            const int* last = right.positions.data() + right.starts[size_t(id) + 1];
            const int* end = to_end ? last : std::lower_bound(first, last, int(bhi));
            int row_length = 0;
            int row_j = 0;
            // Descending j reads cell j (row i - 1) before this row overwrites it.
            for (const int* p = end; p != first;) {
                const int j = *--p;
                if (j < blo)
                    break;
                const Cell& before = s.cells[size_t(j)];
                const int k = (before.stamp == previous ? before.length : 0) + 1;
                s.cells[size_t(j) + 1] = Cell{k, current};
                if (k >= row_length) {
                    row_length = k;
                    row_j = j;
                }
            }
            if (row_length > best.size)
                best = Block{i - row_length + 1, row_j - row_length + 1, row_length};
        }
        previous = current;
    }
    while (best.i > alo && best.j > blo && a[size_t(best.i - 1)] == b[size_t(best.j - 1)]) {
        --best.i;
        --best.j;
        ++best.size;
    }
    while (best.i + best.size < ahi && best.j + best.size < bhi &&
           a[size_t(best.i + best.size)] == b[size_t(best.j + best.size)])
        ++best.size;
    return best;
}

// Index of `c` (from U+0100 on) in the sorted `list`, or -1.
int index_beyond_latin1(const std::vector<char32_t>& list, char32_t c)
{
    const auto it = std::lower_bound(list.begin(), list.end(), c);
    return it != list.end() && *it == c ? int(it - list.begin()) : -1;
}

// Index of `c` in the sorted `list`, or -1; `latin1` holds the answers below U+0100, which
// nearly every character of a rule is, so that lookup stays in the caller's loop.
inline int index_in(const std::vector<char32_t>& list, const std::array<std::int16_t, 256>& latin1,
                    char32_t c)
{
    return c < 256 ? latin1[c] : index_beyond_latin1(list, c);
}

}  // namespace

PreparedRight prepare_right(std::u32string_view right)
{
    PreparedRight prepared;
    prepare_right(right, prepared);
    return prepared;
}

void prepare_right(std::u32string_view right, PreparedRight& prepared)
{
    // Counted, not sorted: the characters below U+0100 through a table, the few others
    // sorted apart. The buffers of `prepared` keep their room from one call to the next.
    prepared.text.assign(right);
    const size_t n = right.size();
    std::array<int, 256> latin1_count{};
    thread_local std::vector<char32_t> wide;
    wide.clear();
    for (const char32_t c : right) {
        if (c < 256)
            ++latin1_count[c];
        else
            wide.push_back(c);
    }
    std::sort(wide.begin(), wide.end());
    // The distinct characters in ascending order and how often each occurs.
    prepared.characters.clear();
    thread_local std::vector<int> count;
    count.clear();
    prepared.latin1_characters.fill(-1);
    for (char32_t c = 0; c < 256; ++c) {
        if (latin1_count[c] > 0) {
            prepared.latin1_characters[c] = std::int16_t(prepared.characters.size());
            prepared.characters.push_back(c);
            count.push_back(latin1_count[c]);
        }
    }
    for (size_t k = 0; k < wide.size(); ++k) {
        if (k > 0 && wide[k] == wide[k - 1]) {
            ++count.back();
        } else {
            prepared.characters.push_back(wide[k]);
            count.push_back(1);
        }
    }
    thread_local std::vector<int> index_at;
    index_at.resize(n);
    for (size_t j = 0; j < n; ++j) {
        const char32_t c = right[j];
        index_at[j] = c < 256 ? prepared.latin1_characters[c] : index_beyond_latin1(prepared.characters, c);
    }

    prepared.words_per_mask = (n + 63) / 64;
    prepared.masks.assign(prepared.characters.size() * prepared.words_per_mask, 0);
    for (size_t j = 0; j < n; ++j)
        prepared.masks[size_t(index_at[j]) * prepared.words_per_mask + j / 64] |= std::uint64_t(1)
                                                                                  << (j % 64);

    // The alphabet that may seed a block: every character but the popular ones of a long
    // text, each with its positions in ascending order.
    const qsizetype popular_above = qsizetype(n) / 100 + 1;
    thread_local std::vector<int> alphabet_index;
    alphabet_index.assign(prepared.characters.size(), -1);
    prepared.alphabet.clear();
    prepared.starts.assign(1, 0);
    for (size_t k = 0; k < prepared.characters.size(); ++k) {
        const bool popular = qsizetype(n) >= AUTOJUNK_MIN_LENGTH && count[k] > popular_above;
        if (popular)
            continue;
        alphabet_index[k] = int(prepared.alphabet.size());
        prepared.alphabet.push_back(prepared.characters[k]);
        prepared.starts.push_back(prepared.starts.back() + count[k]);
    }
    prepared.positions.resize(size_t(prepared.starts.back()));
    thread_local std::vector<int> fill;
    fill.assign(prepared.starts.begin(), prepared.starts.end() - 1);
    for (size_t j = 0; j < n; ++j) {
        const int a = alphabet_index[size_t(index_at[j])];
        if (a >= 0)
            prepared.positions[size_t(fill[size_t(a)]++)] = int(j);
    }
    prepared.latin1_alphabet.fill(-1);
    for (size_t k = 0; k < prepared.alphabet.size() && prepared.alphabet[k] < 256; ++k)
        prepared.latin1_alphabet[prepared.alphabet[k]] = std::int16_t(k);
}

namespace {

// One step of the bit-parallel LCS over `words` words of V and of the character's mask.
template <typename Words> inline void lcs_step(std::uint64_t* v, const std::uint64_t* mask, Words words)
{
    std::uint64_t carry = 0;
    for (size_t k = 0; k < size_t(words); ++k) {
        const std::uint64_t u = v[k] & mask[k];
        const std::uint64_t with_carry = v[k] + carry;
        const std::uint64_t sum = with_carry + u;
        carry = (with_carry < carry || sum < u) ? 1 : 0;
        v[k] = sum | (v[k] - u);
    }
}

template <typename Words>
void lcs_steps(std::u32string_view left, const PreparedRight& right, std::uint64_t* v, Words words)
{
    for (const char32_t c : left) {
        const int index = index_in(right.characters, right.latin1_characters, c);
        if (index >= 0)
            lcs_step(v, right.masks.data() + size_t(index) * size_t(words), words);
    }
}

}  // namespace

// Bit-parallel LCS (Allison-Dix, Hyyrö): zero bits of V mark the columns where the
// common subsequence grows.
qsizetype common_subsequence_length(std::u32string_view left, const PreparedRight& right)
{
    const size_t words = right.words_per_mask;
    if (left.empty() || words == 0)
        return 0;
    // Rule lines take up to four words; for them V stays in registers, as the count of
    // words is known where the steps are made.
    constexpr size_t FIXED = 4;
    std::uint64_t fixed[FIXED];
    thread_local std::vector<std::uint64_t> longer;
    std::uint64_t* v = fixed;
    if (words > FIXED) {
        longer.resize(words);
        v = longer.data();
    }
    std::fill(v, v + words, ~std::uint64_t(0));
    switch (words) {
    case 1:
        lcs_steps(left, right, v, std::integral_constant<size_t, 1>());
        break;
    case 2:
        lcs_steps(left, right, v, std::integral_constant<size_t, 2>());
        break;
    case 3:
        lcs_steps(left, right, v, std::integral_constant<size_t, 3>());
        break;
    case 4:
        lcs_steps(left, right, v, std::integral_constant<size_t, 4>());
        break;
    default:
        lcs_steps(left, right, v, words);
    }
    const size_t length = right.text.size();
    qsizetype ones = 0;
    for (size_t k = 0; k < words; ++k) {
        std::uint64_t word = v[k];
        if (k == words - 1 && length % 64 != 0)
            word &= (std::uint64_t(1) << (length % 64)) - 1;
        ones += popcount64(word);
    }
    return qsizetype(length) - ones;
}

qsizetype sequence_matches(std::u32string_view left, const PreparedRight& right)
{
    Scratch& s = scratch();
    const qsizetype la = qsizetype(left.size());
    const qsizetype lb = qsizetype(right.text.size());
    if (la == 0 || lb == 0)
        return 0;

    s.left_ids.resize(size_t(la));
    for (qsizetype i = 0; i < la; ++i)
        s.left_ids[size_t(i)] = index_in(right.alphabet, right.latin1_alphabet, left[size_t(i)]);
    if (s.cells.size() < size_t(lb) + 1)
        s.cells.resize(size_t(lb) + 1);

    qsizetype matches = 0;
    s.stack_a.clear();
    s.stack_b.clear();
    s.stack_a.emplace_back(0, la);
    s.stack_b.emplace_back(0, lb);
    while (!s.stack_a.empty()) {
        const auto [alo, ahi] = s.stack_a.back();
        const auto [blo, bhi] = s.stack_b.back();
        s.stack_a.pop_back();
        s.stack_b.pop_back();
        const Block block = longest_block(left, right, s.left_ids, alo, ahi, blo, bhi, s);
        if (block.size == 0)
            continue;
        matches += block.size;
        if (alo < block.i && blo < block.j) {
            s.stack_a.emplace_back(alo, block.i);
            s.stack_b.emplace_back(blo, block.j);
        }
        if (block.i + block.size < ahi && block.j + block.size < bhi) {
            s.stack_a.emplace_back(block.i + block.size, ahi);
            s.stack_b.emplace_back(block.j + block.size, bhi);
        }
    }
    return matches;
}

qsizetype sequence_matches(std::u32string_view left, std::u32string_view right)
{
    return sequence_matches(left, prepare_right(right));
}

double sequence_ratio(std::u32string_view left, std::u32string_view right)
{
    const qsizetype total = qsizetype(left.size() + right.size());
    if (total == 0)
        return 1.0;
    return 2.0 * double(sequence_matches(left, right)) / double(total);
}

double sequence_ratio(const QString& left, const QString& right)
{
    return sequence_ratio(to_u32(left), to_u32(right));
}

std::u32string to_u32(const QString& text)
{
    std::u32string out;
    out.reserve(size_t(text.size()));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            out.push_back(QChar::surrogateToUcs4(c, text.at(i + 1)));
            ++i;
        } else {
            out.push_back(c.unicode());
        }
    }
    return out;
}

QString from_u32(std::u32string_view text)
{
    QString out;
    out.reserve(qsizetype(text.size()));
    for (const char32_t c : text) {
        if (QChar::requiresSurrogates(c)) {
            out.append(QChar(QChar::highSurrogate(c)));
            out.append(QChar(QChar::lowSurrogate(c)));
        } else {
            out.append(QChar(char16_t(c)));
        }
    }
    return out;
}

}  // namespace leitkern
