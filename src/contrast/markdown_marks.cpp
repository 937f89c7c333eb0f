#include "contrast/markdown_marks.h"

#include "catalogue/text.h"
#include "catalogue/text_core.h"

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
    size_t w = 0;
    bool pending = false;
    for (size_t i = 0; i < s.size(); ++i) {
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
