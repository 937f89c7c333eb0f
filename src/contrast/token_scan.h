#pragma once

#include <QSet>
#include <QString>
#include <QStringView>

#include "catalogue/text_core.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The text scanners of the contrast: the semantic key of a line, its tokens and its
// critical tokens, all on code points and without a string object per part.
namespace leitkern::scan {

inline constexpr std::u32string_view CODE_KEY = U"code-format-block";

// Whether the token form of a text (the coarse form in which the check compares the
// critical tokens of two lines) makes `c` a blank, without or with a Windows path around;
// below U+0100 the tables say it.
const std::array<bool, 256>& token_blanks(bool path);
bool token_blank(char16_t c, bool path);

// Whether a line cleaned for a perfect text holds the critical tokens of the line it was
// cleaned from: `rest` is that line after its marks (without a list number), `cleaned`
// the cleaned line, `places` the special places of `rest` (marks::special_places) and
// `removed` what cleaning took out of it (marks::mark_removed), or none for nothing.
bool cleaning_keeps_tokens(QStringView rest, QStringView cleaned, const std::vector<qsizetype>& places,
                           const std::vector<char>* removed);

// Appends the semantic key of `text` to `out`.
void append_key(QStringView text, std::u32string& out);

// Whether the lower-cased `text` holds "formatvorlage", which the code key needs: whether a
// line's key may be the code key. Exact on the text itself by comparing ASCII letters
// without case, as no other character lowers to one of the word's letters.
bool holds_formatvorlage(QStringView text);
// The same, with the survey of `text` or of a line holding it already at hand.
void append_key(QStringView text, text_core::LineSurvey survey, std::u32string& out);

// Calls `part` with every whitespace-separated part of `key` of at least three characters,
// repeats included.
template <typename Fn> void for_each_token(std::u32string_view key, Fn&& part)
{
    size_t i = 0;
    while (i < key.size()) {
        while (i < key.size() && key[i] == U' ')
            ++i;
        size_t end = i;
        while (end < key.size() && key[end] != U' ')
            ++end;
        if (end - i >= 3)
            part(key.substr(i, end - i));
        i = end;
    }
}

// The critical tokens of one text: six patterns, each scanned left to right without
// overlap, each match lower-cased and without the punctuation at its ends.
class CriticalTokens {
public:
    void assign(QStringView text);
    bool empty() const { return spans_.empty(); }
    // Whether every token of `other` is also one of these.
    bool includes(const CriticalTokens& other) const;
    QSet<QString> to_set() const;

private:
    std::u32string_view token(const std::pair<std::uint32_t, std::uint32_t>& span) const;

    std::u32string chars_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> spans_;  // sorted by their text, distinct
};

}  // namespace leitkern::scan
