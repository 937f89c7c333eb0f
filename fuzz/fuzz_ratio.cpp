// The gestalt ratio: the input holds two texts separated by the first NUL byte (without one,
// it is cut in half). Small pairs are checked against a plain transcription of the
// Ratcliff/Obershelp matching with its popular-character rule.

#include "contrast/sequence_ratio.h"
#include "fuzz_check.h"

#include <QString>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>

using namespace leitkern;

namespace {

// Holds views, not copies: the two strings passed in must outlive the object. Only `b` has popular
// characters, so swapping the texts can change the result.
struct Reference {
    std::u32string_view a;
    std::u32string_view b;
    std::set<char32_t> popular;

    Reference(std::u32string_view left, std::u32string_view right) : a(left), b(right)
    {
        // The popular rule starts at 200 characters. The limit is then 200 / 100 + 1 = 3, so a
        // character that occurs four times is popular and one that occurs three times is not.
        if (b.size() < 200)
            return;
        std::map<char32_t, size_t> counts;
        for (const char32_t c : b)
            ++counts[c];
        for (const auto& [c, n] : counts)
            if (n > b.size() / 100 + 1)
                popular.insert(c);
    }

    // A popular character cannot start a block, but the widening in longest() compares plain
    // equality and can still take it in.
    bool seeds(size_t i, size_t j) const { return a[i] == b[j] && !popular.count(b[j]); }

    // The longest block of seeding characters, earliest in `a`, then earliest in `b`, widened
    // by equal characters on both sides.
    void longest(size_t alo, size_t ahi, size_t blo, size_t bhi, size_t& bi, size_t& bj, size_t& bk) const
    {
        bi = alo;
        bj = blo;
        bk = 0;
        for (size_t i = alo; i < ahi; ++i) {
            for (size_t j = blo; j < bhi; ++j) {
                // Counts the run that ends at (i, j) by walking back. The bounds are written as
                // sums because i - k would wrap around in unsigned arithmetic.
                size_t k = 0;
                while (i >= alo + k && j >= blo + k && seeds(i - k, j - k))
                    ++k;
                // Strictly greater, so the first of several equally long blocks is kept.
                if (k > bk) {
                    bi = i + 1 - k;
                    bj = j + 1 - k;
                    bk = k;
                }
            }
        }
        while (bi > alo && bj > blo && a[bi - 1] == b[bj - 1]) {
            --bi;
            --bj;
            ++bk;
        }
        // This also runs when no seed was found. With 200 times "x" on both sides "x" is popular
        // and bk is 0, yet the loop widens from the start of the ranges to all 200.
        while (bi + bk < ahi && bj + bk < bhi && a[bi + bk] == b[bj + bk])
            ++bk;
    }

    size_t matches(size_t alo, size_t ahi, size_t blo, size_t bhi) const
    {
        size_t i = 0, j = 0, k = 0;
        longest(alo, ahi, blo, bhi, i, j, k);
        if (k == 0)
            return 0;
        // The ranges left and right of the block are matched separately, so blocks never cross.
        // "abxcd" against "abcd" takes "ab", then "cd" on the right, 4 in total.
        size_t total = k;
        if (alo < i && blo < j)
            total += matches(alo, i, blo, j);
        if (i + k < ahi && j + k < bhi)
            total += matches(i + k, ahi, j + k, bhi);
        return total;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(bytes, 0, size);
    // "ab", NUL, "cd" gives cut 2 and rest 3, so the NUL belongs to neither text. Five bytes
    // without a NUL split into two and three.
    const size_t cut = nul ? size_t(static_cast<const char*>(nul) - bytes) : size / 2;
    const size_t rest = nul ? cut + 1 : cut;
    const QString left_text = QString::fromUtf8(bytes, qsizetype(cut));
    const QString right_text = QString::fromUtf8(bytes + rest, qsizetype(size - rest));
    const std::u32string left = to_u32(left_text);
    const std::u32string right = to_u32(right_text);

    const double ratio = sequence_ratio(left, right);
    FUZZ_CHECK(ratio >= 0.0 && ratio <= 1.0);
    FUZZ_CHECK(sequence_ratio(left_text, right_text) == ratio);

    const qsizetype matched = sequence_matches(left, right);
    const PreparedRight prepared = prepare_right(right);
    FUZZ_CHECK(sequence_matches(left, prepared) == matched);
    const qsizetype shorter = qsizetype(std::min(left.size(), right.size()));
    const qsizetype bound = common_subsequence_length(left, prepared);
    // The matched blocks in order form a common subsequence, so the longest one is an upper bound,
    // and that cannot exceed the shorter text.
    FUZZ_CHECK(matched >= 0 && matched <= bound && bound <= shorter);
    const qsizetype total = qsizetype(left.size() + right.size());
    FUZZ_CHECK(total == 0 ? ratio == 1.0 : ratio == 2.0 * double(matched) / double(total));

    // The reference is slow, hence the limit. The popular rule is still reached: 30 characters
    // against 200 give exactly 6000.
    if (left.size() * right.size() <= 6000) {
        const Reference reference(left, right);
        FUZZ_CHECK(qsizetype(reference.matches(0, left.size(), 0, right.size())) == matched);
    }
    return 0;
}
