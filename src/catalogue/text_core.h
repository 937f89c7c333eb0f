#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <functional>
#include <string>
#include <string_view>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Code-point level building blocks of the text helpers, shared by their source files and
// the contrast engine. The character tests are inline because they run once per character
// of every file at every full refresh; the public is_space/is_word_char/is_digit_char and
// fold_case forward to them.
namespace leitkern::text_core {

#ifdef __SSE2__
// Lanes of eight UTF-16 units, compared as signed 16 bits: where a unit lies in
// [low, high], and where it is `unit`. Exact for bounds below U+8000.
inline __m128i lanes_in(__m128i v, short low, short high)
{
    return _mm_and_si128(_mm_cmpgt_epi16(v, _mm_set1_epi16(short(low - 1))),
                         _mm_cmplt_epi16(v, _mm_set1_epi16(short(high + 1))));
}

inline __m128i lanes_equal(__m128i v, short unit)
{
    return _mm_cmpeq_epi16(v, _mm_set1_epi16(unit));
}
#endif

constexpr bool space(char32_t c)
{
    if (c <= 0x20)
        return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20);
    if (c < 0x85)
        return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Word characters below U+0100: ASCII letters, digits and the underscore, and the Latin-1
// letters and numbers (ª µ º, the accented letters but × and ÷, ² ³ ¹ ¼ ½ ¾). Umlauts are
// in nearly every German line, so they must not cost a lookup in Qt's tables.
inline constexpr std::array<bool, 256> LATIN1_WORD = [] {
    std::array<bool, 256> table{};
    for (int c = 0; c < 256; ++c) {
        table[size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                           c == 0xAA || c == 0xB5 || c == 0xBA || c == 0xB2 || c == 0xB3 || c == 0xB9 ||
                           (c >= 0xBC && c <= 0xBE) || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    }
    return table;
}();

inline bool word(char32_t c)
{
    if (c < 0x100)
        return LATIN1_WORD[c];
    return QChar::isLetterOrNumber(c);
}

inline bool digit(char32_t c)
{
    // Latin-1 has no decimal digits beyond ASCII.
    if (c < 0x100)
        return c >= '0' && c <= '9';
    return QChar::category(c) == QChar::Number_DecimalDigit;
}

// Simple case folding: the long s folds to "s" and the Kelvin sign to "k", while dotted
// capital I and dotless i fold only to themselves.
inline char32_t fold_case(char32_t c)
{
    if (c < 0x80)
        return (c >= U'A' && c <= U'Z') ? c + 32 : c;
    return QChar::toCaseFolded(c);
}

inline bool line_break(char16_t c)
{
    if (c > 0x1E)
        return c == 0x85 || c == 0x2028 || c == 0x2029;
    return (c >= 0x0A && c <= 0x0D) || c >= 0x1C;
}

// What a pass over a line learns on the way: whether all its units lie below U+0100 and
// whether it holds an '&' (which may start a character reference).
struct LineSurvey {
    bool latin1 = true;
    bool ampersand = false;
};

// The survey of `line` in a pass of its own.
LineSurvey survey(QStringView line);

// `s` without the whitespace at both ends.
// Inline: every scan of a contrast or a catalogue trims each of its lines.
inline QStringView trimmed(QStringView s)
{
    // Every whitespace character lies in the Basic Multilingual Plane, so testing
    // UTF-16 units cannot split a surrogate pair.
    qsizetype begin = 0;
    qsizetype end = s.size();
    while (begin < end && space(s[begin].unicode()))
        ++begin;
    while (end > begin && space(s[end - 1].unicode()))
        --end;
    return s.sliced(begin, end - begin);
}

// Whether a trimmed line opens or closes a fenced code block.
inline bool is_fence(QStringView trimmed_line)
{
    return trimmed_line.size() >= 3 && trimmed_line[0] == u'`' && trimmed_line[1] == u'`' &&
           trimmed_line[2] == u'`';
}

qsizetype count_code_points(QStringView s);

// Code points of `s`; a lone surrogate becomes U+FFFD.
std::u32string to_code_points(QStringView s);
void assign_code_points(QStringView s, std::u32string& out);
void append_code_points(QStringView s, std::u32string& out);
// Every character kept, unlike Qt's UTF-32 decoder, which drops a leading U+FEFF.
QString from_code_points(std::u32string_view s);
void append_code_points(std::u32string_view s, QString& out);

// Appends the full Unicode lower-casing of `s` (dotted capital I becomes two characters,
// a word-final capital sigma becomes the final sigma).
void append_lower(std::u32string_view s, std::u32string& out);
// The same for the code points of `s` (append_code_points, then append_lower).
void append_lower(QStringView s, std::u32string& out);

// Whether every unit of `s` lies below U+0100. There lowering is one character for one
// and needs no context (the final sigma lies beyond), so a table does it.
bool is_latin1(QStringView s);
// The lower case of every Latin-1 character, made by append_lower itself.
const std::array<char32_t, 256>& latin1_lower();

// Replaces `out` by the normal form of one line, as code points. Callers pass a buffer
// they reuse, so a catalogue refresh does not allocate one per line.
void normal_form(QStringView line, std::u32string& out);
void normal_form(QStringView line, LineSurvey survey, std::u32string& out);

// Calls `line` with every line of `text` in order and its survey, by the one set of line
// boundaries (line_break; CR LF counts once). Eight units are tested at a time for
// anything that could break a line (the controls below U+001F, NEL, the line and
// paragraph separators), and the survey is gathered in the same registers.
template <typename Fn> void for_each_surveyed_line(QStringView text, Fn&& line)
{
    const char16_t* const data = text.utf16();
    const qsizetype n = text.size();
    qsizetype start = 0;
    qsizetype i = 0;
    char16_t seen = 0;
    bool ampersand = false;
#ifdef __SSE2__
    const __m128i last_control = _mm_set1_epi16(0x1E);
    const __m128i next_line = _mm_set1_epi16(0x85);
    const __m128i separators = _mm_set1_epi16(0x2028);
    const __m128i pair_mask = _mm_set1_epi16(short(0xFFFE));
    const __m128i amp = _mm_set1_epi16(u'&');
    const __m128i zero = _mm_setzero_si128();
    const __m128i high_bytes = _mm_set1_epi16(short(0xFF00));
    __m128i seen_wide = zero;
    __m128i amp_wide = zero;
    const auto survey_so_far = [&] {
        const bool wide_latin1 = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_and_si128(seen_wide, high_bytes), zero)) == 0xFFFF;
        return LineSurvey{wide_latin1 && seen < 0x100, ampersand || _mm_movemask_epi8(amp_wide) != 0};
    };
    const auto forget = [&] {
        seen_wide = zero;
        amp_wide = zero;
    };
#else
    const auto survey_so_far = [&] { return LineSurvey{seen < 0x100, ampersand}; };
    const auto forget = [] {};
#endif
    while (i < n) {
#ifdef __SSE2__
        for (; i + 8 <= n; i += 8) {
            const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const __m128i maybe_break =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(_mm_subs_epu16(units, last_control), zero),
                                          _mm_cmpeq_epi16(units, next_line)),
                             _mm_cmpeq_epi16(_mm_and_si128(units, pair_mask), separators));
            if (_mm_movemask_epi8(maybe_break) != 0)
                break;
            seen_wide = _mm_or_si128(seen_wide, units);
            amp_wide = _mm_or_si128(amp_wide, _mm_cmpeq_epi16(units, amp));
        }
#endif
        // The block that holds a possible break, or the short end of the text, one unit
        // at a time.
        for (const qsizetype block_end = std::min(n, i + 8); i < block_end; ++i) {
            const char16_t c = data[i];
            if (!line_break(c)) {
                seen |= c;
                ampersand |= c == u'&';
                continue;
            }
            line(text.sliced(start, i - start), survey_so_far());
            seen = 0;
            ampersand = false;
            forget();
            if (c == u'\r' && i + 1 < n && data[i + 1] == u'\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        line(text.sliced(start), survey_so_far());
}

// Calls `line` with every line of `text` in order, by the one set of line boundaries
// (see split_lines).
template <typename Fn> void for_each_line(QStringView text, Fn&& line)
{
    for_each_surveyed_line(text, [&](QStringView part, LineSurvey) { line(part); });
}

// Whether a trimmed, non-empty line outside code blocks is a candidate for a meaningful
// line: a heading, a bullet, or a long line that is no date stamp or tally.
bool is_considered_line(QStringView line);

// Calls `line` with the number, the trimmed text and the survey (of the whole line, ends
// included) of every line of `text` that is_considered_line takes, outside fenced code
// blocks.
template <typename Fn> void for_each_considered_line(QStringView text, Fn&& line)
{
    bool in_code_block = false;
    int number = 0;
    for_each_surveyed_line(text, [&](QStringView raw, LineSurvey survey) {
        ++number;
        const QStringView trimmed_line = trimmed(raw);
        if (is_fence(trimmed_line)) {
            in_code_block = !in_code_block;
            return;
        }
        if (in_code_block || trimmed_line.isEmpty() || !is_considered_line(trimmed_line))
            return;
        line(number, trimmed_line, survey);
    });
}

// A considered line is meaningful when its normal form has at least this many characters.
inline constexpr std::size_t MEANINGFUL_MIN_LENGTH = 14;

// The normal form of one line, as one byte per character into `latin1` when the line holds
// no character reference and lies below U+0100 but for marks the form drops (true; its
// normal form then lies there too), else as code points into `points` (false). Most rule
// lines take the first way, which neither widens nor decodes anything.
// `survey` may be that of a longer stretch holding the line (its ends, say): a character
// beyond U+00FF there only sends the line the longer way, which gives the same form.
bool normal_form_latin1_or_points(QStringView line, LineSurvey survey, std::string& latin1, std::u32string& points);

// Calls `line` with the number, the trimmed text and the normal form of every meaningful
// line of `text`; the views last until the call returns.
void for_each_meaningful_line(QStringView text,
                              const std::function<void(int, QStringView, std::u32string_view)>& line);

}  // namespace leitkern::text_core
