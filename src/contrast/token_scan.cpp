#include "contrast/token_scan.h"

#include "catalogue/text.h"
#include "catalogue/text_core.h"
#include "contrast/markdown_marks.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace leitkern::scan {

namespace {

using u32view = std::u32string_view;
using text_core::digit;
using text_core::fold_case;
using text_core::space;
using text_core::word;

bool contains(u32view s, u32view part)
{
    return s.find(part) != u32view::npos;
}

// Whether `s` holds "formatvorlage", by Horspool: the character under the end of the
// window says how far it may move, about the whole word's length for most characters, so
// a line is not read character by character for a word it nearly never holds.
bool contains_formatvorlage(u32view s)
{
    static constexpr u32view word = U"formatvorlage";
    constexpr size_t m = word.size();
    static constexpr std::array<std::uint8_t, 128> shift = [] {
        std::array<std::uint8_t, 128> table{};
        table.fill(std::uint8_t(m));
        for (size_t j = 0; j + 1 < m; ++j)
            table[size_t(word[j])] = std::uint8_t(m - 1 - j);
        return table;
    }();
    for (size_t end = m - 1; end < s.size();) {
        const char32_t c = s[end];
        if (c == word[m - 1] && s.substr(end + 1 - m, m) == word)
            return true;
        end += c < 128 ? shift[c] : m;
    }
    return false;
}

bool is_ascii_letter_folded(char32_t c)
{
    const char32_t f = fold_case(c);
    return f >= U'a' && f <= U'z';
}

bool is_ascii_alnum_folded(char32_t c)
{
    return (c >= U'0' && c <= U'9') || is_ascii_letter_folded(c);
}

// [^0-9a-zäöüß:/\\.%@+-] matched case-insensitively: these are the characters it keeps.
bool is_key_char_folded(char32_t c)
{
    const char32_t f = fold_case(c);
    if ((f >= U'0' && f <= U'9') || (f >= U'a' && f <= U'z'))
        return true;
    switch (f) {
    case U'ä':
    case U'ö':
    case U'ü':
    case U'ß':
    case U':':
    case U'/':
    case U'\\':
    case U'.':
    case U'%':
    case U'@':
    case U'+':
    case U'-':
        return true;
    default:
        return false;
    }
}

const std::array<bool, 256>& latin1_key_chars()
{
    static const std::array<bool, 256> latin1 = [] {
        std::array<bool, 256> table{};
        for (char32_t k = 0; k < 256; ++k)
            table[k] = is_key_char_folded(k);
        return table;
    }();
    return latin1;
}

// With the table passed in, loops over every character of a line do not test the
// table's initialisation guard each time.
bool is_key_char(const std::array<bool, 256>& latin1, char32_t c)
{
    return c < 256 ? latin1[c] : is_key_char_folded(c);
}

// \[([^\]]+)\]\(([^)]+)\) replaced by "\1 \2"; the result is never longer.
void replace_links(std::u32string& s)
{
    const size_t n = s.size();
    // Next position of "]" and ")" at or after each index, so a long line of brackets
    // stays linear.
    thread_local std::vector<size_t> next_bracket;
    thread_local std::vector<size_t> next_paren;
    next_bracket.assign(n + 1, std::u32string::npos);
    next_paren.assign(n + 1, std::u32string::npos);
    for (size_t k = n; k-- > 0;) {
        next_bracket[k] = s[k] == U']' ? k : next_bracket[k + 1];
        next_paren[k] = s[k] == U')' ? k : next_paren[k + 1];
    }
    size_t w = 0;
    size_t i = 0;
    while (i < n) {
        if (s[i] == U'[') {
            const size_t close = next_bracket[i + 1];
            if (close != std::u32string::npos && close > i + 1 && close + 1 < n && s[close + 1] == U'(') {
                const size_t paren = close + 2 <= n ? next_paren[close + 2] : std::u32string::npos;
                if (paren != std::u32string::npos && paren > close + 2) {
                    for (size_t k = i + 1; k < close; ++k)
                        s[w++] = s[k];
                    s[w++] = U' ';
                    for (size_t k = close + 2; k < paren; ++k)
                        s[w++] = s[k];
                    i = paren + 1;
                    continue;
                }
            }
        }
        s[w++] = s[i++];
    }
    s.resize(w);
}

// ---- critical tokens ----

using Match = std::pair<size_t, size_t>;  // [begin, end)

bool word_at(u32view s, size_t i)
{
    return i < s.size() && word(s[i]);
}

bool boundary_at(u32view s, size_t i)
{
    const bool before = i > 0 && word(s[i - 1]);
    return before != word_at(s, i);
}

bool folded_literal_at(u32view s, size_t i, u32view literal)
{
    if (i + literal.size() > s.size())
        return false;
    for (size_t k = 0; k < literal.size(); ++k) {
        if (fold_case(s[i + k]) != literal[k])
            return false;
    }
    return true;
}

// [A-Z]:\\[^\s`"']+
void find_windows_paths(u32view s, std::vector<Match>& out)
{
    size_t i = 0;
    while (i + 3 < s.size()) {
        if (s[i + 1] == U':' && s[i + 2] == U'\\' && is_ascii_letter_folded(s[i])) {
            size_t end = i + 3;
            while (end < s.size() && !space(s[end]) && s[end] != U'`' && s[end] != U'"' && s[end] != U'\'')
                ++end;
            if (end > i + 3) {
                out.emplace_back(i, end);
                i = end;
                continue;
            }
        }
        ++i;
    }
}

// %[A-Z0-9_]+%
void find_environment_variables(u32view s, std::vector<Match>& out)
{
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == U'%') {
            size_t end = i + 1;
            while (end < s.size() && (is_ascii_alnum_folded(s[end]) || s[end] == U'_'))
                ++end;
            if (end > i + 1 && end < s.size() && s[end] == U'%') {
                out.emplace_back(i, end + 1);
                i = end + 1;
                continue;
            }
        }
        ++i;
    }
}

// --?[A-Za-z0-9][A-Za-z0-9_-]*
void find_options(u32view s, std::vector<Match>& out)
{
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == U'-') {
            // With a second hyphen the class must follow it; the single-hyphen retry would
            // then face that hyphen and fail, so there is nothing to backtrack into.
            const size_t first = (i + 1 < s.size() && s[i + 1] == U'-') ? i + 2 : i + 1;
            if (first < s.size() && is_ascii_alnum_folded(s[first])) {
                size_t end = first + 1;
                while (end < s.size() && (is_ascii_alnum_folded(s[end]) || s[end] == U'_' || s[end] == U'-'))
                    ++end;
                out.emplace_back(i, end);
                i = end;
                continue;
            }
        }
        ++i;
    }
}

// With their dot, matched from the dot on.
constexpr std::array<u32view, 20> FILE_EXTENSIONS = {
    U".md", U".txt", U".py",  U".ps1", U".bat", U".cmd",  U".exe",  U".json", U".html", U".css",
    U".js", U".csv", U".xml", U".ods", U".xls", U".xlsx", U".yaml", U".yml",  U".iss",  U".spec"};

bool is_file_name_char(char32_t c)
{
    return c == U'.' || c == U'-' || word(c);
}

// \b[\w.-]+(?:\.md|\.txt|...|\.spec)\b. The greedy name part always runs to the end of its
// run of name characters and backs off to the last dot that carries an extension, so a
// run holds at most one match: it starts at the first word boundary before that dot.
void find_file_names(u32view s, std::vector<Match>& out)
{
    size_t i = 0;
    while (i < s.size()) {
        if (!is_file_name_char(s[i])) {
            ++i;
            continue;
        }
        size_t run_end = i;
        bool dotted = false;
        while (run_end < s.size() && is_file_name_char(s[run_end])) {
            dotted = dotted || (s[run_end] == U'.' && run_end > i);
            ++run_end;
        }
        size_t dot = u32view::npos;
        size_t match_end = 0;
        for (size_t j = run_end; dotted && j-- > i + 1;) {
            if (s[j] != U'.')
                continue;
            for (const u32view ext : FILE_EXTENSIONS) {
                if (folded_literal_at(s, j, ext) && !word_at(s, j + ext.size())) {
                    dot = j;
                    match_end = j + ext.size();
                    break;
                }
            }
            if (dot != u32view::npos)
                break;
        }
        if (dot != u32view::npos) {
            for (size_t start = i; start < dot; ++start) {
                if (boundary_at(s, start)) {
                    out.emplace_back(start, match_end);
                    break;
                }
            }
        }
        i = run_end;
    }
}

size_t digits_end(u32view s, size_t i)
{
    while (i < s.size() && digit(s[i]))
        ++i;
    return i;
}

// \b\d+(?:[.,]\d+)?\b
void find_numbers(u32view s, std::vector<Match>& out)
{
    size_t i = 0;
    while (i < s.size()) {
        if (digit(s[i]) && boundary_at(s, i)) {
            const size_t end = digits_end(s, i);
            if (end + 1 < s.size() && (s[end] == U'.' || s[end] == U',') && digit(s[end + 1])) {
                const size_t fraction_end = digits_end(s, end + 1);
                if (!word_at(s, fraction_end)) {
                    out.emplace_back(i, fraction_end);
                    i = fraction_end;
                    continue;
                }
            }
            if (!word_at(s, end)) {
                out.emplace_back(i, end);
                i = end;
                continue;
            }
        }
        ++i;
    }
}

// https?://[^\s)]+
void find_web_addresses(u32view s, std::vector<Match>& out)
{
    size_t i = 0;
    while (i < s.size()) {
        if (folded_literal_at(s, i, U"http")) {
            size_t rest = i + 4;
            if (rest < s.size() && fold_case(s[rest]) == U's')
                ++rest;
            if (s.substr(rest, 3) == U"://") {
                size_t end = rest + 3;
                while (end < s.size() && !space(s[end]) && s[end] != U')')
                    ++end;
                if (end > rest + 3) {
                    out.emplace_back(i, end);
                    i = end;
                    continue;
                }
            }
        }
        ++i;
    }
}

bool is_edge_punctuation(char32_t c)
{
    return c == U'.' || c == U',' || c == U';' || c == U':';
}

}  // namespace

namespace {

constexpr std::array<bool, 256> blanks(bool in_path)
{
    std::array<bool, 256> table{};
    for (char32_t c = 0; c < 256; ++c) {
        table[c] = in_path ? text_core::space(c) || c == U'`' || c == U'"' || c == U'\''
                           : !text_core::LATIN1_WORD[c] && c != U'%' && c != U'-' && c != U'.' && c != U',';
    }
    return table;
}
constexpr std::array<bool, 256> PLAIN_BLANKS = blanks(false);
constexpr std::array<bool, 256> PATH_BLANKS = blanks(true);

// Whether the first character of `text` that the token form does not make a blank is a
// dot or a comma, which may take the blank before it away.
bool starts_with_dot(QStringView text, bool path)
{
    for (const QChar c : text) {
        if (!token_blank(c.unicode(), path))
            return c == u'.' || c == u',';
    }
    return false;
}

}  // namespace

const std::array<bool, 256>& token_blanks(bool path)
{
    return path ? PATH_BLANKS : PLAIN_BLANKS;
}

// Half of a surrogate pair stays: whether the pair is a letter needs both.
bool token_blank(char16_t c, bool path)
{
    if (c < 0x100)
        return token_blanks(path)[c];
    return path ? text_core::space(c) : !QChar::isSurrogate(c) && !QChar::isLetterOrNumber(c);
}

// The cleaned line is `rest` without the code backticks of its spans and its "**" and
// "__", whitespace runs made one blank. The token form makes whitespace a blank and
// collapses blanks, so the two forms are one where every character taken out was a blank
// there too and every run of them touches a blank or an end of the rest on one side at
// least (so that no two words are joined); no colon may touch a run, or a path could come
// or go, and the first character that stays must be no dot or comma, whose rule looks at
// what stands before. The marks before the rest become marks and blanks that the form
// takes off on both sides, as it does "- " or "### " before the cleaned line. A list
// number taken out decides nothing here, nor an underscore (no blank): the general way
// tells.
bool cleaning_keeps_tokens(QStringView rest, QStringView cleaned, const std::vector<qsizetype>& places,
                           const std::vector<char>* removed)
{
    const qsizetype n = rest.size();
    const auto at = [&](qsizetype k) { return rest[k].unicode(); };
    bool path = false;
    for (const qsizetype k : places) {
        if (at(k) == u':' && k + 1 < n) {
            if (at(k + 1) == u'/')
                return false;
            path = path || at(k + 1) == u'\\';
        }
    }
    if (starts_with_dot(rest, path) || starts_with_dot(cleaned, path))
        return false;
    if (!removed)
        return true;
    const std::vector<char>& out = *removed;
    // Each run of places taken out.
    for (size_t j = 0; j < places.size();) {
        if (!out[size_t(places[j])]) {
            ++j;
            continue;
        }
        const qsizetype first = places[j];
        qsizetype last = first;
        for (; j < places.size() && places[j] == last && out[size_t(last)]; ++j, ++last) {
            if (!token_blank(at(last), path))
                return false;
        }
        // [first, last): what touches it stays.
        const bool at_start = first == 0;
        const bool at_end = last == n;
        if ((!at_start && at(first - 1) == u':') || (!at_end && at(last) == u':'))
            return false;
        if (!at_start && !at_end && !token_blank(at(first - 1), path) && !token_blank(at(last), path))
            return false;
    }
    return true;
}

bool holds_formatvorlage(QStringView text)
{
    static constexpr std::u16string_view word = u"formatvorlage";
    const char16_t* const units = text.utf16();
    const qsizetype last = text.size() - qsizetype(word.size());
    const auto at = [&](qsizetype k) {
        qsizetype j = 0;
        while (j < qsizetype(word.size()) && (units[k + j] | 0x20) == word[size_t(j)])
            ++j;
        return j == qsizetype(word.size());
    };
    qsizetype k = 0;
#ifdef __SSE2__
    // Every line whose key a contrast leaves for later is looked through: the places of
    // an "f" with a "v" six places on, eight a step, and only those compared. An "f"
    // alone is common in German.
    const __m128i lower = _mm_set1_epi16(0x20);
    for (; k + 8 <= last + 1; k += 8) {
        const __m128i f = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + k));
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + k + 6));
        unsigned fs =
            unsigned(_mm_movemask_epi8(_mm_and_si128(text_core::lanes_equal(_mm_or_si128(f, lower), u'f'),
                                                     text_core::lanes_equal(_mm_or_si128(v, lower), u'v'))));
        // Two mask bits per 16-bit lane.
        while (fs != 0) {
            const int bit = std::countr_zero(fs);
            if (at(k + bit / 2))
                return true;
            fs &= ~(3u << bit);
        }
    }
#endif
    for (; k <= last; ++k) {
        if (at(k))
            return true;
    }
    return false;
}

void append_key(QStringView text, std::u32string& out)
{
    append_key(text, text_core::survey(text), out);
}

void append_key(QStringView text, text_core::LineSurvey survey, std::u32string& out)
{
    thread_local std::u32string s;
    QString unescaped;
    if (survey.ampersand) {
        unescaped = html_unescape(text.toString());
        text = unescaped;
        survey.latin1 = text_core::is_latin1(text);
    }
    s.clear();
    const QStringView trimmed = text_core::trimmed(text);
    // The marks that call for a step of their own, noted while lowering.
    enum : std::uint8_t { BRACKET = 1, BACKTICK = 2, STAR = 4, UNDERSCORE = 8 };
    static constexpr std::array<std::uint8_t, 128> mark_of = [] {
        std::array<std::uint8_t, 128> table{};
        table['['] = BRACKET;
        table['`'] = BACKTICK;
        table['*'] = STAR;
        table['_'] = UNDERSCORE;
        return table;
    }();
    unsigned marks_seen = 0;
    if (survey.latin1) {
        const char32_t* const lower = text_core::latin1_lower().data();
        const char16_t* const units = trimmed.utf16();
        const size_t n = size_t(trimmed.size());
        s.resize(n);
        char32_t* const w = s.data();
        size_t i = 0;
#ifdef __SSE2__
        // Eight units a step: below U+0100 lowering adds 32 to A to Z and to U+00C0 to
        // U+00DE but the multiplication sign, and leaves every other character alone.
        const auto in = text_core::lanes_in;
        const auto is = text_core::lanes_equal;
        __m128i brackets = _mm_setzero_si128();
        __m128i backticks = _mm_setzero_si128();
        __m128i stars = _mm_setzero_si128();
        __m128i underscores = _mm_setzero_si128();
        for (; i + 8 <= n; i += 8) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i));
            const __m128i upper =
                _mm_or_si128(in(v, 'A', 'Z'), _mm_andnot_si128(is(v, 0xD7), in(v, 0xC0, 0xDE)));
            const __m128i lowered = _mm_add_epi16(v, _mm_and_si128(upper, _mm_set1_epi16(32)));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(w + i),
                             _mm_unpacklo_epi16(lowered, _mm_setzero_si128()));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(w + i + 4),
                             _mm_unpackhi_epi16(lowered, _mm_setzero_si128()));
            brackets = _mm_or_si128(brackets, is(v, '['));
            backticks = _mm_or_si128(backticks, is(v, '`'));
            stars = _mm_or_si128(stars, is(v, '*'));
            underscores = _mm_or_si128(underscores, is(v, '_'));
        }
        marks_seen |= (_mm_movemask_epi8(brackets) ? BRACKET : 0) |
                      (_mm_movemask_epi8(backticks) ? BACKTICK : 0) | (_mm_movemask_epi8(stars) ? STAR : 0) |
                      (_mm_movemask_epi8(underscores) ? UNDERSCORE : 0);
#endif
        for (; i < n; ++i) {
            const char16_t c = units[i];
            w[i] = lower[c];
            marks_seen |= mark_of[c & 0x7F] & -unsigned(c < 0x80);
        }
    } else {
        text_core::append_lower(trimmed, s);
        for (const char32_t c : s)
            marks_seen |= c < 0x80 ? mark_of[c] : 0;
    }
    // The rarest word first: nearly every line lacks it, and "c" and "o" are everywhere.
    if (contains_formatvorlage(s) && contains(s, U"code") && contains(s, U"original")) {
        out.append(CODE_KEY);
        return;
    }
    const bool bracket = marks_seen & BRACKET;
    const bool backtick = marks_seen & BACKTICK;
    const bool star = marks_seen & STAR;
    const bool underscore = marks_seen & UNDERSCORE;
    if (bracket)
        replace_links(s);
    if (backtick)
        marks::unquote_code(s);
    marks::strip_heading(s);
    marks::strip_bullet(s);
    marks::strip_number(s);
    if (star)
        marks::erase_all(s, U"**");
    if (underscore)
        marks::erase_all(s, U"__");
    // Runs of other characters become one space; there is no other whitespace left, so
    // dropping the spaces at both ends completes the collapse. Written through a pointer
    // into room for every character, then cut to what was written.
    const size_t start = out.size();
    out.resize(start + s.size());
    char32_t* const first = out.data() + start;
    char32_t* w = first;
    const std::array<bool, 256>& latin1 = latin1_key_chars();
    bool in_run = true;
    size_t k = 0;
#ifdef __SSE2__
    // Below U+0100 the key characters of four at a time are found in registers (lowered,
    // so upper case is gone); writing them stays one character after the other, but
    // without a branch or a table, and with no step waiting for the one before to know
    // where to read.
    if (survey.latin1) {
        const auto in = [](__m128i v, int low, int high) {
            return _mm_and_si128(_mm_cmpgt_epi32(v, _mm_set1_epi32(low - 1)),
                                 _mm_cmplt_epi32(v, _mm_set1_epi32(high + 1)));
        };
        const auto is = [](__m128i v, int c) { return _mm_cmpeq_epi32(v, _mm_set1_epi32(c)); };
        const size_t n = s.size();
        for (; k + 4 <= n; k += 4) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + k));
            const __m128i key = _mm_or_si128(
                _mm_or_si128(_mm_or_si128(in(v, 'a', 'z'), in(v, '-', ':')),  // - . / 0-9 :
                             _mm_or_si128(_mm_or_si128(is(v, 0xE4), is(v, 0xF6)),
                                          _mm_or_si128(is(v, 0xFC), is(v, 0xDF)))),
                _mm_or_si128(_mm_or_si128(is(v, '\\'), is(v, '%')), _mm_or_si128(is(v, '@'), is(v, '+'))));
            const unsigned keys = unsigned(_mm_movemask_ps(_mm_castsi128_ps(key)));
            for (size_t j = 0; j < 4; ++j) {
                const char32_t c = s[k + j];
                const char32_t is_key = (keys >> j) & 1;
                *w = c ^ ((c ^ U' ') & (is_key - 1));
                w += is_key | !in_run;
                in_run = !is_key;
            }
        }
    }
#endif
    for (; k < s.size(); ++k) {
        const char32_t c = s[k];
        const bool key = is_key_char(latin1, c);
        *w = key ? c : U' ';
        w += key | !in_run;
        in_run = !key;
    }
    if (w > first && w[-1] == U' ')
        --w;
    out.resize(size_t(w - out.data()));
}

void CriticalTokens::assign(QStringView text)
{
    chars_.clear();
    spans_.clear();
    thread_local std::u32string s;
    thread_local std::vector<Match> matches;
    text_core::assign_code_points(text, s);
    // Every pattern needs a character of its own to match at all, and most lines have
    // none of them. A list item's "- " and a sentence's final dot are everywhere, so those
    // two count only as they can start a match: an option's hyphen stands before a second
    // hyphen, a letter or a digit, a file extension's dot before a letter.
    // ASCII characters are classified through a table and their flags gathered without a
    // branch each; only a hyphen or a dot looks at the character after it.
    // A colon counts only before a backslash (a Windows path) or a slash (a web address).
    enum : std::uint8_t { PATH_COLON = 1, PERCENT = 2, DIGITS = 4, HYPHEN = 8, DOT = 16, LOOK_AHEAD = 32, URL_COLON = 64 };
    static constexpr std::array<std::uint8_t, 128> ascii_class = [] {
        std::array<std::uint8_t, 128> table{};
        table['%'] = PERCENT;
        for (char d = '0'; d <= '9'; ++d)
            table[size_t(d)] = DIGITS;
        table['-'] = LOOK_AHEAD;
        table['.'] = LOOK_AHEAD;
        table[':'] = LOOK_AHEAD;
        return table;
    }();
    unsigned flags = 0;
    const size_t n = s.size();
    for (size_t i = 0; i < n; ++i) {
        const char32_t c = s[i];
        if (c >= 0x80) {
            // Latin-1 has no decimal digits beyond ASCII; umlauts need no lookup.
            if (c >= 0x100 && !(flags & DIGITS) && digit(c))
                flags |= DIGITS;
            continue;
        }
        const unsigned kind = ascii_class[c];
        if (kind != LOOK_AHEAD) {
            flags |= kind;
        } else if (i + 1 < n) {
            if (c == U'-' && !(flags & HYPHEN) && (s[i + 1] == U'-' || is_ascii_alnum_folded(s[i + 1])))
                flags |= HYPHEN;
            else if (c == U'.' && !(flags & DOT) && is_ascii_letter_folded(s[i + 1]))
                flags |= DOT;
            else if (c == U':')
                flags |= s[i + 1] == U'\\' ? PATH_COLON : s[i + 1] == U'/' ? URL_COLON : 0;
        }
    }
    const bool path_colon = flags & PATH_COLON;
    const bool url_colon = flags & URL_COLON;
    const bool percent = flags & PERCENT;
    const bool hyphen = flags & HYPHEN;
    const bool dot = flags & DOT;
    const bool digits = flags & DIGITS;
    matches.clear();
    if (path_colon)
        find_windows_paths(s, matches);
    if (url_colon)
        find_web_addresses(s, matches);
    if (percent)
        find_environment_variables(s, matches);
    if (hyphen)
        find_options(s, matches);
    if (dot)
        find_file_names(s, matches);
    if (digits)
        find_numbers(s, matches);
    for (const auto& [begin, end] : matches) {
        const size_t at = chars_.size();
        text_core::append_lower(u32view(s).substr(begin, end - begin), chars_);
        size_t first = at;
        size_t last = chars_.size();
        while (first < last && is_edge_punctuation(chars_[first]))
            ++first;
        while (last > first && is_edge_punctuation(chars_[last - 1]))
            --last;
        spans_.emplace_back(std::uint32_t(first), std::uint32_t(last - first));
    }
    const auto less = [this](const auto& a, const auto& b) { return token(a) < token(b); };
    std::sort(spans_.begin(), spans_.end(), less);
    spans_.erase(std::unique(spans_.begin(), spans_.end(),
                             [this](const auto& a, const auto& b) { return token(a) == token(b); }),
                 spans_.end());
}

std::u32string_view CriticalTokens::token(const std::pair<std::uint32_t, std::uint32_t>& span) const
{
    return u32view(chars_).substr(span.first, span.second);
}

bool CriticalTokens::includes(const CriticalTokens& other) const
{
    for (const auto& span : other.spans_) {
        const u32view wanted = other.token(span);
        const auto it = std::lower_bound(spans_.begin(), spans_.end(), wanted,
                                         [this](const auto& a, u32view b) { return token(a) < b; });
        if (it == spans_.end() || token(*it) != wanted)
            return false;
    }
    return true;
}

QSet<QString> CriticalTokens::to_set() const
{
    QSet<QString> tokens;
    for (const auto& span : spans_)
        tokens.insert(text_core::from_code_points(token(span)));
    return tokens;
}

}  // namespace leitkern::scan
