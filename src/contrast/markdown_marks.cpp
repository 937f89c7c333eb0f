#include "contrast/markdown_marks.h"

#include "catalogue/text.h"

namespace leitkern::marks {

namespace {

size_t skip_space(const std::u32string& s, size_t i)
{
    while (i < s.size() && is_space(s[i]))
        ++i;
    return i;
}

}  // namespace

void strip_bullet(std::u32string& s)
{
    if (s.size() < 2 || (s[0] != U'-' && s[0] != U'*') || !is_space(s[1]))
        return;
    s.erase(0, skip_space(s, 1));
}

void strip_number(std::u32string& s)
{
    size_t i = 0;
    while (i < s.size() && is_digit_char(s[i]))
        ++i;
    if (i == 0 || i + 1 >= s.size() || (s[i] != U'.' && s[i] != U')') || !is_space(s[i + 1]))
        return;
    s.erase(0, skip_space(s, i + 1));
}

void strip_heading(std::u32string& s)
{
    size_t i = 0;
    while (i < s.size() && s[i] == U'#')
        ++i;
    // Seven or more signs: no shorter prefix can be followed by whitespace either.
    if (i == 0 || i > 6 || i >= s.size() || !is_space(s[i]))
        return;
    s.erase(0, skip_space(s, i));
}

std::u32string unquote_code(const std::u32string& s)
{
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (s[i] == U'`') {
            const size_t close = s.find(U'`', i + 1);
            if (close == std::u32string::npos) {
                out.append(s, i, std::u32string::npos);
                break;
            }
            // Two backticks in a row open no span; the second may open one itself.
            if (close > i + 1) {
                out.append(s, i + 1, close - i - 1);
                i = close + 1;
                continue;
            }
        }
        out.push_back(s[i]);
        ++i;
    }
    return out;
}

std::u32string erase_all(const std::u32string& s, std::u32string_view part)
{
    if (s.find(part) == std::u32string::npos)
        return s;
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        if (s.compare(i, part.size(), part) == 0) {
            i += part.size();
            continue;
        }
        out.push_back(s[i]);
        ++i;
    }
    return out;
}

std::u32string collapse_space(const std::u32string& s)
{
    std::u32string out;
    out.reserve(s.size());
    bool pending = false;
    for (const char32_t c : s) {
        if (is_space(c)) {
            pending = !out.empty();
            continue;
        }
        if (pending)
            out.push_back(U' ');
        pending = false;
        out.push_back(c);
    }
    return out;
}

QString right_trimmed(const QString& line)
{
    // Every whitespace character lies in the Basic Multilingual Plane.
    qsizetype end = line.size();
    while (end > 0 && is_space(line[end - 1].unicode()))
        --end;
    return line.left(end);
}

}  // namespace leitkern::marks
