#include "catalogue/text.h"

#include "app/file_io.h"
#include "app/platform.h"

#include <QDir>

#include <string>

namespace leitkern {

namespace {

constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Code page 1252 for 0x80..0x9F; 0 marks the five undefined byte values. The other
// bytes map to the code point of the same value.
constexpr char16_t CP1252_HIGH[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Decodes UTF-8 from `start`. Strict mode gives up at the first ill-formed sequence;
// otherwise each maximal ill-formed subpart becomes one U+FFFD, as Unicode recommends.
bool decode_utf8(const QByteArray& bytes, qsizetype start, bool strict, QString& out)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    out.reserve(n - start);
    qsizetype i = start;
    while (i < n) {
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            out.append(QChar(char16_t(lead)));
            ++i;
            continue;
        }
        int trail = 0;
        char32_t value = 0;
        // The range allowed for the first trail byte excludes overlong forms, surrogates
        // and values beyond U+10FFFF.
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            trail = 1;
            value = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            trail = 2;
            value = lead & 0x0F;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            trail = 3;
            value = lead & 0x07;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            if (strict)
                return false;
            append_code_point(out, REPLACEMENT_CHARACTER);
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        bool complete = true;
        for (int k = 0; k < trail; ++k, ++j) {
            if (j >= n || p[j] < low || p[j] > high) {
                complete = false;
                break;
            }
            value = (value << 6) | (p[j] & 0x3F);
            low = 0x80;
            high = 0xBF;
        }
        if (!complete) {
            if (strict)
                return false;
            // The offending byte is not part of the subpart: it starts the next attempt.
            append_code_point(out, REPLACEMENT_CHARACTER);
        } else {
            append_code_point(out, value);
        }
        i = j;
    }
    return true;
}

bool decode_cp1252(const QByteArray& bytes, QString& out)
{
    out.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto b = static_cast<unsigned char>(byte);
        if (b >= 0x80 && b <= 0x9F) {
            const char16_t c = CP1252_HIGH[b - 0x80];
            if (c == 0)
                return false;
            out.append(QChar(c));
        } else {
            out.append(QChar(char16_t(b)));
        }
    }
    return true;
}

QString unify_line_ends(const QString& text)
{
    if (!text.contains(QLatin1Char('\r')))
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (text[i] == QLatin1Char('\r')) {
            out.append(QLatin1Char('\n'));
            if (i + 1 < n && text[i + 1] == QLatin1Char('\n'))
                ++i;
        } else {
            out.append(text[i]);
        }
    }
    return out;
}

bool is_line_break(char16_t c)
{
    return c == 0x0A || c == 0x0B || c == 0x0C || c == 0x0D || c == 0x1C || c == 0x1D || c == 0x1E ||
           c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool is_leading_mark(char32_t c)
{
    return c == '#' || c == '*' || c == '-' || c == '.' || c == ':' || is_digit_char(c) || is_space(c);
}

bool is_kept_in_normal_form(char32_t c)
{
    switch (c) {
    case U'ä':
    case U'ö':
    case U'ü':
    case U'ß':
    case U'Ä':
    case U'Ö':
    case U'Ü':
    case 0x1E9E: // capital sharp s folds to ß
    case ':':
    case '/':
    case '\\':
    case '.':
    case '%':
    case '@':
    case ' ':
    case '-':
        return true;
    default:
        return is_word_char(c);
    }
}

bool starts_with_bullet(const QString& line)
{
    return line.size() >= 2 && (line[0] == QLatin1Char('-') || line[0] == QLatin1Char('*')) &&
           is_space(line[1].unicode());
}

} // namespace

QString decode_text(const QByteArray& bytes)
{
    QString text;
    const qsizetype bom = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    if (decode_utf8(bytes, bom, true, text))
        return unify_line_ends(text);
    text.clear();
    if (decode_cp1252(bytes, text))
        return unify_line_ends(text);
    text.clear();
    decode_utf8(bytes, 0, false, text);
    return unify_line_ends(text);
}

QString read_text(const QString& path)
{
    return decode_text(read_file_bytes(path));
}

QByteArray encode_text(const QString& text)
{
    const QString line_end = platform::native_line_end();
    if (line_end == QLatin1String("\n"))
        return text.toUtf8();
    QString copy = text;
    copy.replace(QLatin1Char('\n'), line_end);
    return copy.toUtf8();
}

void write_text(const QString& path, const QString& text)
{
    // Replaced atomically rather than truncated in place, so a failed write never leaves
    // a half-written instruction file behind.
    write_file_atomic(path, encode_text(text));
}

QStringList split_lines(const QString& text)
{
    QStringList lines;
    const qsizetype n = text.size();
    qsizetype start = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (!is_line_break(c))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == 0x0D && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

QString normalize_line(const QString& line)
{
    const std::u32string text = lower_text(trim_space(html_unescape(line))).toStdU32String();
    const std::size_t n = text.size();

    std::size_t begin = 0;
    while (begin < n && is_leading_mark(text[begin]))
        ++begin;

    // Steps 4 to 6 run as one stream: code spans give up their backticks, whitespace
    // runs collapse, and the characters outside the kept set vanish. The collapse looks
    // at the characters before the deletion, so a deleted character between two blanks
    // leaves both blanks behind.
    QString out;
    out.reserve(qsizetype(n - begin));
    bool in_space_run = false;
    auto emit = [&](char32_t c) {
        if (is_space(c)) {
            if (!in_space_run)
                out.append(QLatin1Char(' '));
            in_space_run = true;
            return;
        }
        in_space_run = false;
        if (is_kept_in_normal_form(c))
            append_code_point(out, c);
    };
    // A backtick directly followed by another one opens no span; the second may open one.
    for (std::size_t i = begin; i < n;) {
        if (text[i] != U'`') {
            emit(text[i++]);
            continue;
        }
        const std::size_t close = text.find(U'`', i + 1);
        if (close == std::u32string::npos || close == i + 1) {
            emit(text[i++]);
            continue;
        }
        for (std::size_t k = i + 1; k < close; ++k)
            emit(text[k]);
        i = close + 1;
    }
    return trim_space(out);
}

QList<MeaningfulLine> meaningful_lines(const QString& text)
{
    static const QString FENCE = QStringLiteral("```");
    QList<MeaningfulLine> result;
    bool in_code_block = false;
    int number = 0;
    for (const QString& raw : split_lines(text)) {
        ++number;
        const QString line = trim_space(raw);
        if (line.startsWith(FENCE)) {
            in_code_block = !in_code_block;
            continue;
        }
        if (in_code_block || line.isEmpty())
            continue;
        const bool heading = line.startsWith(QLatin1Char('#'));
        bool considered = heading || starts_with_bullet(line);
        if (!considered && code_point_count(line) >= 32) {
            const QString lowered = lower_text(line);
            considered = !lowered.startsWith(QLatin1String("stand:")) &&
                         !lowered.startsWith(QLatin1String("ausgewertet wurden"));
        }
        if (!considered)
            continue;
        QString normalized = normalize_line(line);
        if (code_point_count(normalized) < 14)
            continue;
        result.append(MeaningfulLine{number, line, std::move(normalized)});
    }
    return result;
}

QString slugify(const QString& text, int limit)
{
    const std::u32string lowered = lower_text(text).toStdU32String();
    QString slug;
    bool gap = false;
    for (const char32_t c : lowered) {
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            if (gap && !slug.isEmpty())
                slug.append(QLatin1Char('-'));
            gap = false;
            slug.append(QLatin1Char(char(c)));
        } else {
            gap = true;
        }
    }
    slug.truncate(qMax(limit, 0));
    while (slug.endsWith(QLatin1Char('-')))
        slug.chop(1);
    if (slug.isEmpty())
        return QStringLiteral("eintrag");
    return slug;
}

QString path_to_json(const QString& path)
{
    return platform::native_path(path);
}

QString json_to_path(const QString& text)
{
    return QDir::fromNativeSeparators(text);
}

} // namespace leitkern
