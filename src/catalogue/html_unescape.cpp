#include "catalogue/text.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace leitkern {

namespace {

struct HtmlEntity {
    const char* name;
    char32_t first;
    char32_t second;  // 0 when the reference stands for one character
};

constexpr HtmlEntity HTML_ENTITIES[] = {
#include "catalogue/html_entities.inc"
};

// The longest name in the table, semicolon included.
constexpr qsizetype MAX_ENTITY_NAME = 32;

// What a numeric reference to 0x80..0x9F stands for (the code page 1252 reading);
// 0 marks the five values that stay as they are.
constexpr char16_t C1_REPLACEMENTS[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

const HtmlEntity* find_entity(std::string_view name)
{
    const auto* end = std::end(HTML_ENTITIES);
    const auto* it =
        std::lower_bound(std::begin(HTML_ENTITIES), end, name, [](const HtmlEntity& e, std::string_view n) {
            return std::string_view(e.name) < n;
        });
    if (it != end && std::string_view(it->name) == name)
        return it;
    return nullptr;
}

bool is_ascii_alnum(char16_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

int hex_value(char16_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

char32_t numeric_reference_value(char32_t value)
{
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
        return 0xFFFD;
    if (value >= 0x80 && value <= 0x9F && C1_REPLACEMENTS[value - 0x80] != 0)
        return C1_REPLACEMENTS[value - 0x80];
    // Other controls and noncharacters are parse errors in HTML5 but keep their value.
    return value;
}

// Decodes "&#..." starting at `amp`; returns the index after the reference, or -1 when
// there is no digit and the text stays as it is.
qsizetype decode_numeric(const QString& s, qsizetype amp, QString& out)
{
    const qsizetype n = s.size();
    qsizetype i = amp + 2;
    const bool hex = i < n && (s[i] == QLatin1Char('x') || s[i] == QLatin1Char('X'));
    if (hex)
        ++i;
    const int base = hex ? 16 : 10;
    const qsizetype digits_start = i;
    char32_t value = 0;
    for (; i < n; ++i) {
        const int digit =
            hex ? hex_value(s[i].unicode())
                : (s[i] >= QLatin1Char('0') && s[i] <= QLatin1Char('9') ? s[i].unicode() - '0' : -1);
        if (digit < 0)
            break;
        // Saturate instead of overflowing: anything past the code space is U+FFFD anyway.
        if (value <= 0x10FFFF)
            value = value * base + char32_t(digit);
    }
    if (i == digits_start)
        return -1;
    if (i < n && s[i] == QLatin1Char(';'))
        ++i;
    append_code_point(out, numeric_reference_value(value));
    return i;
}

// Decodes a named reference starting at `amp` by the longest name in the table that the
// text continues with; returns the index after it, or -1 when no name matches.
qsizetype decode_named(const QString& s, qsizetype amp, QString& out)
{
    const qsizetype n = s.size();
    char name[MAX_ENTITY_NAME + 1];
    qsizetype length = 0;
    qsizetype i = amp + 1;
    while (i < n && length < MAX_ENTITY_NAME && is_ascii_alnum(s[i].unicode()))
        name[length++] = char(s[i++].unicode());
    if (length == 0)
        return -1;
    const HtmlEntity* match = nullptr;
    qsizetype matched = 0;
    if (i < n && s[i] == QLatin1Char(';') && length < MAX_ENTITY_NAME) {
        name[length] = ';';
        match = find_entity(std::string_view(name, std::size_t(length + 1)));
        matched = length + 1;
    }
    // Without the semicolon only the legacy names match, and a shorter one may.
    for (qsizetype k = length; !match && k > 0; --k) {
        match = find_entity(std::string_view(name, std::size_t(k)));
        matched = k;
    }
    if (!match)
        return -1;
    append_code_point(out, match->first);
    if (match->second)
        append_code_point(out, match->second);
    return amp + 1 + matched;
}

}  // namespace

QString html_unescape(const QString& s)
{
    const qsizetype first = s.indexOf(QLatin1Char('&'));
    if (first < 0)
        return s;
    QString out;
    out.reserve(s.size());
    out.append(QStringView(s).left(first));
    const qsizetype n = s.size();
    qsizetype i = first;
    while (i < n) {
        if (s[i] != QLatin1Char('&')) {
            qsizetype next_amp = s.indexOf(QLatin1Char('&'), i);
            if (next_amp < 0)
                next_amp = n;
            out.append(QStringView(s).mid(i, next_amp - i));
            i = next_amp;
            continue;
        }
        qsizetype next = -1;
        if (i + 1 < n && s[i + 1] == QLatin1Char('#'))
            next = decode_numeric(s, i, out);
        else
            next = decode_named(s, i, out);
        if (next < 0) {
            out.append(QLatin1Char('&'));
            ++i;
        } else {
            i = next;
        }
    }
    return out;
}

}  // namespace leitkern
