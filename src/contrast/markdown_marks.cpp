#include "contrast/markdown_marks.h"

#include "catalogue/text.h"
#include "catalogue/text_core.h"

namespace leitkern::marks {

namespace {

size_t skip_space(const std::u32string& s, size_t i)
{
    while (i < s.size() && text_core::space(s[i]))
        ++i;
    return i;
}

}  // namespace

void strip_bullet(std::u32string& s)
{
    if (s.size() < 2 || (s[0] != U'-' && s[0] != U'*') || !text_core::space(s[1]))
        return;
    s.erase(0, skip_space(s, 1));
}

void strip_number(std::u32string& s)
{
    size_t i = 0;
    while (i < s.size() && is_digit_char(s[i]))
        ++i;
    if (i == 0 || i + 1 >= s.size() || (s[i] != U'.' && s[i] != U')') || !text_core::space(s[i + 1]))
        return;
    s.erase(0, skip_space(s, i + 1));
}

void strip_heading(std::u32string& s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == U'#')
        ++i;
    // Seven or more signs: no shorter prefix can be followed by whitespace either.
    if (i == 0 || i > 6 || i >= s.size() || !text_core::space(s[i]))
        return;
    s.erase(0, skip_space(s, i));
}

void unquote_code(std::u32string& s)
{
    size_t i = s.find(U'`');
    if (i == std::u32string::npos)
        return;
    size_t w = i;
    while (i < s.size()) {
        if (s[i] == U'`') {
            const size_t close = s.find(U'`', i + 1);
            if (close == std::u32string::npos) {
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

void erase_all(std::u32string& s, std::u32string_view part)
{
    size_t i = s.find(part);
    if (i == std::u32string::npos)
        return;
    size_t w = i;
    while (i < s.size()) {
        if (std::u32string_view(s).substr(i, part.size()) == part) {
            i += part.size();
            continue;
        }
        s[w++] = s[i++];
    }
    s.resize(w);
}

// text_core::space rather than is_space throughout: it is inline, and these loops run
// over every character of every line of a contrast.
void collapse_space(std::u32string& s)
{
    size_t w = 0;
    bool pending = false;
    for (size_t i = 0; i < s.size(); ++i) {
        const char32_t c = s[i];
        if (text_core::space(c)) {
            pending = w > 0;
            continue;
        }
        if (pending)
            s[w++] = U' ';
        pending = false;
        s[w++] = c;
    }
    s.resize(w);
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
