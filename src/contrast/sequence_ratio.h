#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace leitkern {

// Ratcliff/Obershelp gestalt matching over code points. When `right` has 200 or more
// characters, its popular characters (more than length / 100 + 1 occurrences) do not seed
// a block but may extend one; this makes the measure asymmetric.

// The right-hand text indexed once, so that many left texts can be matched against it.
struct PreparedRight {
    std::u32string text;
    std::vector<char32_t> alphabet;  // sorted distinct characters that may seed a block
    std::vector<int> starts;         // positions of alphabet[k] are positions[starts[k]..starts[k+1])
    std::vector<int> positions;
    // Bit masks of every character's positions, for the common-subsequence bound.
    std::vector<char32_t> characters;  // sorted distinct characters, popular ones included
    std::vector<std::uint64_t> masks;  // words_per_mask words per character
    size_t words_per_mask = 0;
    // For characters below U+0100 (Latin-1 sorts first), their index in `alphabet` and in
    // `characters`, or -1: looked up for every character of every left text.
    std::array<std::int16_t, 256> latin1_alphabet{};
    std::array<std::int16_t, 256> latin1_characters{};
};

PreparedRight prepare_right(std::u32string_view right);
// The same into `prepared`, whose buffers keep their room from one call to the next.
void prepare_right(std::u32string_view right, PreparedRight& prepared);

// M, the number of matched characters.
qsizetype sequence_matches(std::u32string_view left, const PreparedRight& right);
qsizetype sequence_matches(std::u32string_view left, std::u32string_view right);

// Above this many mask words (1,024 characters on the right) the bound below costs more
// than the ratio itself, whose popular characters then no longer seed blocks.
inline constexpr size_t LCS_BOUND_MAX_WORDS = 16;

// Length of the longest common subsequence, an upper bound of M: the matched blocks lie
// in the same order in both texts.
qsizetype common_subsequence_length(std::u32string_view left, const PreparedRight& right);

// 2 * M / T with T the sum of both lengths, or 1.0 for two empty texts.
double sequence_ratio(std::u32string_view left, std::u32string_view right);
double sequence_ratio(const QString& left, const QString& right);

std::u32string to_u32(const QString& text);
QString from_u32(std::u32string_view text);

}  // namespace leitkern
