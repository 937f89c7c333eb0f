#include "contrast/markdown_marks.h"

#include "catalogue/text.h"
#include "catalogue/text_core.h"

#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace leitkern::marks {

namespace {

template <typename S> constexpr typename S::value_type Ch(char c)
{
    return typename S::value_type(c);
}

template <typename S> size_t skip_space(const S& s, size_t i)
{
    while (i < s.size() && text_core::space(s[i]))
        ++i;
    return i;
}

// Where `part` (one unit or two) first stands in `s` from `from` on, or npos. The strings
// of a contrast seldom hold what these passes take out, so the search over the whole line
// is most of their cost: for UTF-16 units it goes eight a step.
template <typename S>
size_t find_part(const S& s, std::basic_string_view<typename S::value_type> part, size_t from)
{
    if constexpr (sizeof(typename S::value_type) == 2) {
#ifdef __SSE2__
        const size_t n = s.size();
        const size_t m = part.size();
        if (m == 1 || m == 2) {
            const auto* const units = reinterpret_cast<const char16_t*>(s.data());
            const __m128i first = _mm_set1_epi16(short(part[0]));
            const __m128i second = _mm_set1_epi16(short(part[m - 1]));
            size_t i = from;
            for (; i + 7 + m <= n; i += 8) {
                const __m128i at =
                    _mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i)), first);
                const __m128i next = _mm_cmpeq_epi16(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + i + m - 1)), second);
                if (const unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(at, next))))
                    return i + size_t(std::countr_zero(mask)) / 2;
            }
            return i < n ? s.find(part.data(), i, m) : S::npos;
        }
#endif
    }
    return s.find(part.data(), from, part.size());
}

template <typename S> size_t find_unit(const S& s, typename S::value_type unit, size_t from)
{
    return find_part(s, std::basic_string_view<typename S::value_type>(&unit, 1), from);
}

}  // namespace

template <typename S> void strip_bullet(S& s)
{
    if (s.size() < 2 || (s[0] != Ch<S>('-') && s[0] != Ch<S>('*')) || !text_core::space(s[1]))
        return;
    s.erase(0, skip_space(s, 1));
}

template <typename S> void strip_number(S& s)
{
    size_t i = 0;
    while (i < s.size() && is_digit_char(s[i]))
        ++i;
    if (i == 0 || i + 1 >= s.size() || (s[i] != Ch<S>('.') && s[i] != Ch<S>(')')) || !text_core::space(s[i + 1]))
        return;
    s.erase(0, skip_space(s, i + 1));
}

template <typename S> void strip_heading(S& s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == Ch<S>('#'))
        ++i;
    // Seven or more signs: no shorter prefix can be followed by whitespace either.
    if (i == 0 || i > 6 || i >= s.size() || !text_core::space(s[i]))
        return;
    s.erase(0, skip_space(s, i));
}

template <typename S> void unquote_code(S& s)
{
    size_t i = find_unit(s, Ch<S>('`'), 0);
    if (i == S::npos)
        return;
    size_t w = i;
    while (i < s.size()) {
        if (s[i] == Ch<S>('`')) {
            const size_t close = find_unit(s, Ch<S>('`'), i + 1);
            if (close == S::npos) {
                while (i < s.size())
                    s[w++] = s[i++];
                break;
            }
            // Two backticks in a row open no span; the second may open one itself.
            if (close > i + 1) {
                for (size_t k = i + 1; k < close; ++k)
                    s[w++] = s[k];
                i = close + 1;
                continue;
            }
        }
        s[w++] = s[i++];
    }
    s.resize(w);
}

template <typename S> void erase_all(S& s, std::basic_string_view<typename S::value_type> part)
{
    size_t i = find_part(s, part, 0);
    if (i == S::npos)
        return;
    size_t w = i;
    while (i < s.size()) {
        if (std::basic_string_view<typename S::value_type>(s).substr(i, part.size()) == part) {
            i += part.size();
            continue;
        }
        s[w++] = s[i++];
    }
    s.resize(w);
}

// text_core::space rather than is_space throughout: it is inline, and these loops run
// over every character of every line of a contrast.
template <typename S> void collapse_space(S& s)
{
    size_t i = 0;
#ifdef __SSE2__
    // Most texts have nothing to collapse: single blanks between other characters. Such a
    // beginning stays as it is, so it is passed over eight units a step; the loop below
    // goes on from the first block with another whitespace character or two blanks in a
    // row (a blank at either end is met by the loop, or at the start, by no block).
    if constexpr (sizeof(typename S::value_type) == 2) {
        const auto in = text_core::lanes_in;
        const auto is = text_core::lanes_equal;
        const size_t n = s.size();
        if (n > 0 && !text_core::space(s[0])) {
            while (i + 9 <= n) {
                const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
                const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i + 1));
                const __m128i other_space = _mm_or_si128(
                    _mm_or_si128(_mm_or_si128(in(v, 0, 0x1F), is(v, 0x85)),
                                 _mm_or_si128(is(v, 0xA0), is(v, 0x1680))),
                    _mm_or_si128(
                        _mm_or_si128(in(v, 0x2000, 0x200A), _mm_or_si128(is(v, 0x2028), is(v, 0x2029))),
                        _mm_or_si128(_mm_or_si128(is(v, 0x202F), is(v, 0x205F)), is(v, 0x3000))));
                const __m128i two_blanks = _mm_and_si128(is(v, ' '), is(next, ' '));
                if (_mm_movemask_epi8(_mm_or_si128(other_space, two_blanks)) != 0)
                    break;
                i += 8;
            }
            // The blocks did not look at what follows a blank in their last place beyond
            // whether it is a blank too; the loop looks again.
            if (i > 0 && s[i - 1] == ' ')
                --i;
        }
    }
#endif
    size_t w = i;
    bool pending = false;
    for (; i < s.size(); ++i) {
        const auto c = s[i];
        if (text_core::space(c)) {
            pending = w > 0;
            continue;
        }
        if (pending)
            s[w++] = Ch<S>(' ');
        pending = false;
        s[w++] = c;
    }
    s.resize(w);
}

template void strip_bullet(std::u32string&);
template void strip_number(std::u32string&);
template void strip_heading(std::u32string&);
template void unquote_code(std::u32string&);
template void erase_all(std::u32string&, std::u32string_view);
template void collapse_space(std::u32string&);
template void strip_bullet(std::u16string&);
template void strip_number(std::u16string&);
template void strip_heading(std::u16string&);
template void unquote_code(std::u16string&);
template void erase_all(std::u16string&, std::u16string_view);
template void collapse_space(std::u16string&);

QStringView right_trimmed(QStringView line)
{
    // Every whitespace character lies in the Basic Multilingual Plane.
    qsizetype end = line.size();
    while (end > 0 && text_core::space(line[end - 1].unicode()))
        --end;
    return line.first(end);
}

QString right_trimmed(const QString& line)
{
    return line.left(right_trimmed(QStringView(line)).size());
}

}  // namespace leitkern::marks
