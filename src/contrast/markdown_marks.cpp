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

// How many units of the start of `s` (a string or a view) each marker step takes off, 0
// where it takes none.
template <typename S> size_t bullet_length(const S& s)
{
    if (s.size() < 2 || (s[0] != Ch<S>('-') && s[0] != Ch<S>('*')) || !text_core::space(s[1]))
        return 0;
    return skip_space(s, 1);
}

template <typename S> size_t number_length(const S& s)
{
    size_t i = 0;
    while (i < s.size() && is_digit_char(s[i]))
        ++i;
    if (i == 0 || i + 1 >= s.size() || (s[i] != Ch<S>('.') && s[i] != Ch<S>(')')) || !text_core::space(s[i + 1]))
        return 0;
    return skip_space(s, i + 1);
}

template <typename S> size_t heading_length(const S& s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == Ch<S>('#'))
        ++i;
    // Seven or more signs: no shorter prefix can be followed by whitespace either.
    if (i == 0 || i > 6 || i >= s.size() || !text_core::space(s[i]))
        return 0;
    return skip_space(s, i);
}

}  // namespace

template <typename S> void strip_bullet(S& s)
{
    s.erase(0, bullet_length(s));
}

template <typename S> void strip_number(S& s)
{
    s.erase(0, number_length(s));
}

template <typename S> void strip_heading(S& s)
{
    s.erase(0, heading_length(s));
}

template <typename S> void unquote_code(S& s)
{
    size_t i = s.find(Ch<S>('`'));
    if (i == S::npos)
        return;
    size_t w = i;
    while (i < s.size()) {
        if (s[i] == Ch<S>('`')) {
            const size_t close = s.find(Ch<S>('`'), i + 1);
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
    size_t i = s.find(part);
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
template void collapse_space(std::u16string&);

QStringView without_marks(QStringView text, bool* number)
{
    std::u16string_view s(text.utf16(), size_t(text.size()));
    s.remove_prefix(bullet_length(s));
    const size_t digits = number_length(s);
    if (number)
        *number = digits > 0;
    s.remove_prefix(digits);
    s.remove_prefix(heading_length(s));
    return QStringView(s.data(), qsizetype(s.size()));
}

void special_places(QStringView text, std::vector<qsizetype>& places)
{
    places.clear();
    const char16_t* const units = text.utf16();
    const qsizetype n = text.size();
    qsizetype k = 0;
#ifdef __SSE2__
    const auto is = text_core::lanes_equal;
    for (; k + 8 <= n; k += 8) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(units + k));
        unsigned bits = unsigned(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(is(v, ':'), is(v, '`')), _mm_or_si128(is(v, '*'), is(v, '_')))));
        // Two mask bits per 16-bit lane.
        while (bits != 0) {
            const int bit = std::countr_zero(bits);
            places.push_back(k + bit / 2);
            bits &= ~(3u << bit);
        }
    }
#endif
    for (; k < n; ++k) {
        const char16_t c = units[k];
        if (c == u':' || c == u'`' || c == u'*' || c == u'_')
            places.push_back(k);
    }
}

void mark_removed(QStringView text, const std::vector<qsizetype>& places, std::vector<char>& out)
{
    out.assign(size_t(text.size()), 0);
    const auto at = [&](qsizetype k) { return text[k].unicode(); };
    // The backticks of the spans, as unquote_code pairs them.
    qsizetype open = -1;
    for (const qsizetype k : places) {
        if (at(k) != u'`')
            continue;
        if (open >= 0 && k > open + 1) {
            out[size_t(open)] = out[size_t(k)] = 1;
            open = -1;
        } else {
            // The first backtick or one right after an opening one, which opens no span.
            open = k;
        }
    }
    // Then each pair of one mark that stands side by side once what went before is out,
    // left to right as erase_all takes them: a mark pairs with the unpaired one that is
    // the last character kept before it. That one is kept track of on the way, so a long
    // row of marks costs no more than its length; once a pair is out, no mark before it
    // can pair any more.
    const auto pairs = [&](char16_t mark) {
        qsizetype last_kept = -1;
        qsizetype previous = -1;
        qsizetype unpaired = -1;
        for (const qsizetype k : places) {
            // A character between two places is never taken out.
            if (k > previous + 1)
                last_kept = k - 1;
            previous = k;
            if (out[size_t(k)] || at(k) != mark) {
                last_kept = out[size_t(k)] ? last_kept : k;
                continue;
            }
            if (unpaired >= 0 && last_kept == unpaired) {
                out[size_t(unpaired)] = out[size_t(k)] = 1;
                unpaired = -1;
            } else {
                unpaired = k;
                last_kept = k;
            }
        }
    };
    pairs(u'*');
    pairs(u'_');
}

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
