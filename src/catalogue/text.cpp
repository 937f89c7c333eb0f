#include "catalogue/text.h"

#include "app/file_io.h"
#include "app/platform.h"
#include "catalogue/text_core.h"

#include <QDir>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#if defined(_MSC_VER)
#define LEITKERN_ALWAYS_INLINE __forceinline
#else
#define LEITKERN_ALWAYS_INLINE __attribute__((always_inline)) inline
#endif

namespace leitkern {

namespace {

constexpr char16_t REPLACEMENT_CHARACTER = 0xFFFD;
constexpr char16_t CAPITAL_I_WITH_DOT = 0x0130;
constexpr char16_t CAPITAL_SIGMA = 0x03A3;

// Code page 1252 for 0x80..0x9F; 0 marks the five undefined byte values. The other
// bytes map to the code point of the same value.
constexpr char16_t CP1252_HIGH[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// Length of the well-formed UTF-8 sequence at p[i], or 0 when it is ill-formed; `bad_at`
// then gets the end of its maximal ill-formed subpart (at least i + 1).
int utf8_sequence(const unsigned char* p, qsizetype n, qsizetype i, qsizetype& bad_at)
{
    const unsigned char lead = p[i];
    int trail = 0;
    // The range allowed for the first trail byte excludes overlong forms, surrogates
    // and values beyond U+10FFFF.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trail = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trail = 2;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trail = 3;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        bad_at = i + 1;
        return 0;
    }
    for (int k = 1; k <= trail; ++k) {
        // The offending byte is not part of the subpart: it starts the next attempt.
        if (i + k >= n || p[i + k] < low || p[i + k] > high) {
            bad_at = i + k;
            return 0;
        }
        low = 0x80;
        high = 0xBF;
    }
    return trail + 1;
}

// Each maximal ill-formed subpart becomes one U+FFFD, as Unicode recommends; `valid`
// tells whether there was none, so well-formed text is read once, not checked first.
// Line ends become "\n" on the way ("\r\n" and a lone "\r" alike): a carriage return is
// never part of a sequence, so this is the same as unifying them afterwards, without a
// second pass over the text.
QString decode_utf8_replacing(const unsigned char* p, qsizetype n, bool& valid)
{
    valid = true;
    // No sequence yields more UTF-16 units than it has bytes.
    QString out(n, Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* w = begin;
    qsizetype i = 0;
    while (i < n) {
#ifdef __SSE2__
        // Sixteen bytes at a time while they are ASCII without a carriage return: tested
        // and widened in registers. Units are never ahead of bytes, so all sixteen fit even
        // where only the first few are taken.
        const __m128i zero = _mm_setzero_si128();
        const __m128i carriage_return = _mm_set1_epi8('\r');
        while (i + 16 <= n) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            const int special = _mm_movemask_epi8(bytes) | _mm_movemask_epi8(_mm_cmpeq_epi8(bytes, carriage_return));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 8), _mm_unpackhi_epi8(bytes, zero));
            if (special != 0) {
                const int plain = std::countr_zero(unsigned(special));
                w += plain;
                i += plain;
                break;
            }
            w += 16;
            i += 16;
        }
        if (i >= n)
            break;
#endif
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            if (lead == '\r') {
                *w++ = u'\n';
                i += i + 1 < n && p[i + 1] == '\n' ? 2 : 1;
            } else {
                *w++ = lead;
                ++i;
            }
            continue;
        }
        qsizetype bad_at = 0;
        const int length = utf8_sequence(p, n, i, bad_at);
        if (length == 0) {
            valid = false;
            *w++ = REPLACEMENT_CHARACTER;
            i = bad_at;
            continue;
        }
        char32_t value = lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
            value = (value << 6) | (p[i + k] & 0x3F);
        if (value < 0x10000) {
            *w++ = char16_t(value);
        } else {
            *w++ = QChar::highSurrogate(value);
            *w++ = QChar::lowSurrogate(value);
        }
        i += length;
    }
    out.truncate(w - begin);
    return out;
}

// Code page 1252, line ends unified on the way as above; false when a byte has no
// character there.
bool decode_cp1252(const QByteArray& bytes, QString& out)
{
    out = QString(bytes.size(), Qt::Uninitialized);
    char16_t* const begin = reinterpret_cast<char16_t*>(out.data());
    char16_t* w = begin;
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char b = p[i];
        if (b >= 0x80 && b <= 0x9F) {
            const char16_t c = CP1252_HIGH[b - 0x80];
            if (c == 0)
                return false;
            *w++ = c;
        } else if (b == '\r') {
            *w++ = u'\n';
            if (i + 1 < n && p[i + 1] == '\n')
                ++i;
        } else {
            *w++ = b;
        }
    }
    out.truncate(w - begin);
    return true;
}

bool is_leading_mark(char32_t c)
{
    return c == '#' || c == '*' || c == '-' || c == '.' || c == ':' || text_core::digit(c) ||
           text_core::space(c);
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
    case 0x1E9E:  // capital sharp s; the set is matched ignoring case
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
        return text_core::word(c);
    }
}

enum class NormalClass : unsigned char { Dropped, Kept, Space };

// The lower case (see text_core::latin1_lower) and the normal-form class of every
// Latin-1 character: most rule lines (German included) stay below U+0100.
struct Latin1Table {
    const char32_t* lower;
    NormalClass normal[256];
};

const Latin1Table& latin1_table()
{
    static const Latin1Table table = [] {
        Latin1Table t{text_core::latin1_lower().data(), {}};
        for (char32_t c = 0; c < 256; ++c) {
            t.normal[c] = text_core::space(c)         ? NormalClass::Space
                          : is_kept_in_normal_form(c) ? NormalClass::Kept
                                                      : NormalClass::Dropped;
        }
        return t;
    }();
    return table;
}

NormalClass normal_class(const Latin1Table& table, char32_t c)
{
    if (c < 256)
        return table.normal[c];
    if (text_core::space(c))
        return NormalClass::Space;
    return is_kept_in_normal_form(c) ? NormalClass::Kept : NormalClass::Dropped;
}

// Calls `unit` with the unit at text[i], or, where a code span opens there, with the units
// inside it; returns where the text goes on. A backtick directly followed by another one
// opens no span; the second may open one.
// Always inlined: a call of its own takes `unit` by reference, and the normal form's
// writer then has the addresses of its output position and state taken, so every byte it
// stores (which may alias anything) makes them be loaded again.
template <typename Unit, typename Fn>
LEITKERN_ALWAYS_INLINE std::size_t unit_unquoted(const Unit* const text, const std::size_t i,
                                                 const std::size_t n, Fn&& unit)
{
    if (text[i] != Unit('`')) {
        unit(text[i]);
        return i + 1;
    }
    const std::size_t close = std::size_t(std::find(text + i + 1, text + n, Unit('`')) - text);
    if (close == n || close == i + 1) {
        unit(text[i]);
        return i + 1;
    }
    for (std::size_t k = i + 1; k < close; ++k)
        unit(text[k]);
    return close + 1;
}

// Calls `unit` with text[begin..n) in order, code spans without their backticks.
template <typename Unit, typename Fn>
void for_each_unit_unquoted(const Unit* const text, const std::size_t begin, const std::size_t n, Fn&& unit)
{
    for (std::size_t i = begin; i < n;)
        i = unit_unquoted(text, i, n, unit);
}

// Cuts the form written into the first `size` characters of `out` to what lies between
// blanks at its ends (the only whitespace left in it is the blank).
template <typename Out> void keep_between_blanks(Out& out, std::size_t size)
{
    using OutChar = typename Out::value_type;
    std::size_t first = 0;
    while (first < size && out[first] == OutChar(' '))
        ++first;
    while (size > first && out[size - 1] == OutChar(' '))
        --size;
    out.erase(size);
    out.erase(0, first);
}

// Steps 3 to 6 of the normal form over the lowered characters `lower(text[i])`, into
// characters of `out`'s type (bytes only where every lowered character is below U+0100).
template <typename Unit, typename Lower, typename Out>
void normal_form_of(const Unit* text, std::size_t n, Lower lower, const Latin1Table& table, Out& out)
{
    std::size_t begin = 0;
    while (begin < n && is_leading_mark(lower(text[begin])))
        ++begin;

    // Steps 4 to 6 run as one stream: code spans give up their backticks, whitespace
    // runs collapse, and the characters outside the kept set vanish. The collapse looks
    // at the characters before the deletion, so a deleted character between two blanks
    // leaves both blanks behind.
    using OutChar = typename Out::value_type;
    out.resize(n - begin);
    OutChar* w = out.data();
    bool in_space_run = false;
    // Without branches on the class: words and blanks alternate too irregularly for the
    // branch predictor. The character is always written and kept by moving on.
    auto emit = [&](Unit unit) {
        const char32_t c = lower(unit);
        const NormalClass kind = normal_class(table, c);
        const bool space = kind == NormalClass::Space;
        *w = OutChar(space ? U' ' : c);
        w += (kind == NormalClass::Kept) | (space & !in_space_run);
        in_space_run = space;
    };
    // Lowering leaves backticks as they are, so they are looked for in the text itself.
    for_each_unit_unquoted(text, begin, n, emit);
    keep_between_blanks(out, std::size_t(w - out.data()));
}

// What the normal form makes of each Latin-1 unit, in one entry: the character written
// (the lower case, or the blank for whitespace) and whether it is kept, is whitespace, or
// is a leading mark. One lookup a character instead of three.
enum : std::uint16_t { LATIN1_KEPT = 0x100, LATIN1_SPACE = 0x200, LATIN1_LEADING = 0x400 };

const std::array<std::uint16_t, 256>& latin1_steps()
{
    static const std::array<std::uint16_t, 256> steps = [] {
        const Latin1Table& table = latin1_table();
        std::array<std::uint16_t, 256> t{};
        for (char32_t c = 0; c < 256; ++c) {
            const char32_t lower = table.lower[c];
            const NormalClass kind = table.normal[lower];
            std::uint16_t entry = kind == NormalClass::Space ? std::uint16_t(' ') : std::uint16_t(lower);
            if (kind == NormalClass::Kept)
                entry |= LATIN1_KEPT;
            if (kind == NormalClass::Space)
                entry |= LATIN1_SPACE;
            if (is_leading_mark(lower))
                entry |= LATIN1_LEADING;
            t[c] = entry;
        }
        return t;
    }();
    return steps;
}

// Units beyond U+00FF that the normal form drops wherever they stand, and that neither
// lowering nor the leading marks touch: the quotation marks, dashes and ellipsis of
// General Punctuation, which German rules use all the time.
bool dropped_beyond_latin1(char16_t c)
{
    static const std::array<bool, 0x100> punctuation = [] {
        std::array<bool, 0x100> dropped{};
        const Latin1Table& table = latin1_table();
        for (char32_t u = 0x2000; u < 0x2100; ++u) {
            dropped[u - 0x2000] = QChar::toLower(u) == u && normal_class(table, u) == NormalClass::Dropped &&
                                  !is_leading_mark(u);
        }
        return dropped;
    }();
    return c >= 0x2000 && c < 0x2100 && punctuation[c - 0x2000];
}

// normal_form_of for a line whose units all lie below U+0100, through latin1_steps; with
// `Beyond`, units beyond U+00FF may come too, each one the normal form drops. Every
// pointer it reads through is a local, so the stores of a byte-wide `out` (which may alias
// anything) do not force them to be loaded again for every character.
template <bool Beyond = false, typename Out>
void latin1_normal_form(const char16_t* const text, const std::size_t n, Out& out)
{
    using OutChar = typename Out::value_type;
    const std::uint16_t* const steps = latin1_steps().data();
    const auto step_of = [steps](char16_t unit) -> unsigned {
        if constexpr (Beyond)
            return unit < 0x100 ? steps[unit] : 0;
        else
            return steps[unit];
    };
    std::size_t begin = 0;
    while (begin < n && (step_of(text[begin]) & LATIN1_LEADING))
        ++begin;
    out.resize(n - begin);
    OutChar* const start = out.data();
    OutChar* w = start;
    unsigned in_space_run = 0;
    const auto emit = [&](char16_t unit) {
        const unsigned step = step_of(unit);
        const unsigned space = (step >> 9) & 1;
        *w = OutChar(step & 0xFF);
        w += ((step >> 8) & 1) | (space & ~in_space_run);
        in_space_run = space;
    };
    std::size_t i = begin;
#ifdef __SSE2__
    if constexpr (sizeof(OutChar) == 1) {
        // Sixteen units at a time while they are letters, digits, the kept marks and single
        // blanks: each then stands for itself or its lower case, and the form is the
        // stretch itself. Up to the first unit that is anything else (a mark the form drops,
        // a backtick, a second blank) the stretch is taken as it is, and that unit goes the
        // way of all others. The form is never longer than what it was made of, so the
        // sixteen bytes written always fit.
        const __m128i zero = _mm_setzero_si128();
        const auto within = [zero](__m128i bytes, unsigned char low, unsigned char high) {
            const __m128i above_low = _mm_sub_epi8(bytes, _mm_set1_epi8(char(low)));
            return _mm_cmpeq_epi8(_mm_subs_epu8(above_low, _mm_set1_epi8(char(high - low))), zero);
        };
        const auto is = [](__m128i bytes, unsigned char c) {
            return _mm_cmpeq_epi8(bytes, _mm_set1_epi8(char(c)));
        };
        while (i + 16 <= n) {
            const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
            const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i + 8));
            // Units beyond U+00FF turn into 0x00 or 0xFF here; the first is no unit taken,
            // the second is told apart below.
            const __m128i bytes = _mm_packus_epi16(first, second);
            const __m128i blank = is(bytes, ' ');
            const __m128i times_sign = is(bytes, 0xD7);
            const __m128i upper = _mm_andnot_si128(
                times_sign, _mm_or_si128(within(bytes, 'A', 'Z'), within(bytes, 0xC0, 0xDE)));
            // "-./0-9:", "@A-Z", "a-z", the Latin-1 letters but × and ÷, the blank, "%", the backslash and
            // "_".
            __m128i taken = _mm_or_si128(_mm_or_si128(within(bytes, '-', ':'), within(bytes, '@', 'Z')),
                                         _mm_or_si128(within(bytes, 'a', 'z'), within(bytes, 0xC0, 0xFF)));
            taken = _mm_or_si128(taken, _mm_or_si128(_mm_or_si128(blank, is(bytes, '%')),
                                                     _mm_or_si128(is(bytes, '\\'), is(bytes, '_'))));
            taken = _mm_andnot_si128(_mm_or_si128(times_sign, is(bytes, 0xF7)), taken);
            unsigned ok = unsigned(_mm_movemask_epi8(taken));
            if constexpr (Beyond) {
                const __m128i narrow = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_srli_epi16(first, 8), zero),
                                                       _mm_cmpeq_epi16(_mm_srli_epi16(second, 8), zero));
                ok &= unsigned(_mm_movemask_epi8(narrow));
            }
            const unsigned blanks = unsigned(_mm_movemask_epi8(blank));
            const unsigned stop = (~ok & 0xFFFF) | (blanks & ((blanks << 1) | in_space_run));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(w),
                             _mm_add_epi8(bytes, _mm_and_si128(upper, _mm_set1_epi8(0x20))));
            const unsigned taken_units = stop ? unsigned(std::countr_zero(stop)) : 16;
            w += taken_units;
            i += taken_units;
            if (taken_units > 0)
                in_space_run = (blanks >> (taken_units - 1)) & 1;
            if (taken_units < 16)
                i = unit_unquoted(text, i, n, emit);
        }
    }
#endif
    while (i < n)
        i = unit_unquoted(text, i, n, emit);
    keep_between_blanks(out, std::size_t(w - start));
}

bool starts_with_bullet(QStringView line)
{
    return line.size() >= 2 && (line[0] == QLatin1Char('-') || line[0] == QLatin1Char('*')) &&
           text_core::space(line[1].unicode());
}

bool starts_with_lowered(QStringView line, QLatin1StringView prefix)
{
    if (line.size() < prefix.size())
        return false;
    for (qsizetype i = 0; i < prefix.size(); ++i) {
        char16_t c = line[i].unicode();
        if (c >= 'A' && c <= 'Z')
            c += 32;
        if (c != char16_t(prefix[i].unicode()))
            return false;
    }
    return true;
}

// Whether the lower-cased line begins with "stand:" or "ausgewertet wurden". Lowering the
// ASCII letters is enough: outside ASCII only the Kelvin sign and the dotted capital I
// lower to ASCII letters at all ("k" and "i"), and neither word contains those.
bool has_excluded_start(QStringView line)
{
    return starts_with_lowered(line, QLatin1StringView("stand:")) ||
           starts_with_lowered(line, QLatin1StringView("ausgewertet wurden"));
}

}  // namespace

namespace text_core {

LineSurvey survey(QStringView line)
{
    char16_t seen = 0;
    bool ampersand = false;
    for (const QChar c : line) {
        seen |= c.unicode();
        ampersand |= c.unicode() == u'&';
    }
    return {seen < 0x100, ampersand};
}

bool normal_form_latin1_or_points(QStringView line, LineSurvey facts, std::string& latin1, std::u32string& points)
{
    if (!facts.ampersand) {
        const QStringView trimmed_line = text_core::trimmed(line);
        const char16_t* const units = trimmed_line.utf16();
        const std::size_t size = std::size_t(trimmed_line.size());
        if (facts.latin1) {
            latin1_normal_form(units, size, latin1);
            return true;
        }
        if (std::all_of(units, units + size,
                        [](char16_t c) { return c < 0x100 || dropped_beyond_latin1(c); })) {
            latin1_normal_form<true>(units, size, latin1);
            return true;
        }
    }
    normal_form(line, facts, points);
    return false;
}

void normal_form(QStringView line, std::u32string& out)
{
    normal_form(line, survey(line), out);
}

void normal_form(QStringView line, LineSurvey facts, std::u32string& out)
{
    QString decoded;
    bool latin1 = facts.latin1;
    if (facts.ampersand) {
        decoded = html_unescape(line.toString());
        line = decoded;
        latin1 = text_core::is_latin1(line);
    }
    const Latin1Table& table = latin1_table();
    const QStringView trimmed_line = text_core::trimmed(line);
    const char16_t* const units = trimmed_line.utf16();
    const std::size_t size = std::size_t(trimmed_line.size());
    if (latin1) {
        // Lowered as it is read: one character for one, without a copy of the line.
        latin1_normal_form(units, size, out);
        return;
    }
    // Without surrogates, the dotted capital I and the capital sigma, lowering is one
    // character for one and needs no context either (quotation marks and dashes beyond
    // Latin-1 are common in German rules).
    if (std::none_of(units, units + size, [](char16_t c) {
            return QChar::isSurrogate(c) || c == CAPITAL_I_WITH_DOT || c == CAPITAL_SIGMA;
        })) {
        normal_form_of(units, size,
                       [&table](char16_t c) { return c < 0x100 ? table.lower[c] : QChar::toLower(char32_t(c)); },
                       table, out);
        return;
    }
    // Scratch buffers that keep their capacity from line to line: the whole catalogue
    // passes through here at every refresh, and fresh allocations per line cost more
    // than the work on a typical line.
    thread_local std::u32string code_points;
    thread_local std::u32string text;
    assign_code_points(trimmed_line, code_points);
    text.clear();
    append_lower(code_points, text);
    normal_form_of(text.data(), text.size(), [](char32_t c) { return c; }, table, out);
}

}  // namespace text_core

QString decode_text(const QByteArray& bytes)
{
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const qsizetype n = bytes.size();
    const qsizetype bom = bytes.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // Not QString::fromUtf8: it would also drop a byte-order mark that follows the first.
    bool valid = true;
    QString utf8 = decode_utf8_replacing(p + bom, n - bom, valid);
    if (valid)
        return utf8;
    utf8.clear();
    QString text;
    if (decode_cp1252(bytes, text))
        return text;
    return decode_utf8_replacing(p, n, valid);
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
    text_core::for_each_line(text, [&](QStringView line) { lines.append(line.toString()); });
    return lines;
}

QString normalize_line(const QString& line)
{
    thread_local std::u32string normalized;
    text_core::normal_form(line, normalized);
    return text_core::from_code_points(normalized);
}

namespace text_core {

bool is_considered_line(QStringView line)
{
    if (line[0] == QLatin1Char('#') || starts_with_bullet(line))
        return true;
    // A line has at most as many characters as units and at least half as many.
    if (line.size() < 32 || (line.size() < 64 && count_code_points(line) < 32))
        return false;
    return !has_excluded_start(line);
}

void for_each_meaningful_line(QStringView text,
                              const std::function<void(int, QStringView, std::u32string_view)>& meaningful)
{
    thread_local std::u32string normalized;
    for_each_considered_line(text, [&](int number, QStringView line, LineSurvey survey) {
        normal_form(line, survey, normalized);
        if (normalized.size() >= MEANINGFUL_MIN_LENGTH)
            meaningful(number, line, normalized);
    });
}

}  // namespace text_core

QList<MeaningfulLine> meaningful_lines(const QString& text)
{
    QList<MeaningfulLine> result;
    text_core::for_each_meaningful_line(
        text, [&](int number, QStringView line, std::u32string_view normalized) {
            result.append(MeaningfulLine{number, line.toString(), text_core::from_code_points(normalized)});
        });
    return result;
}

QString slugify(const QString& text, int limit)
{
    const QString lowered = lower_text(text);
    QString slug;
    bool gap = false;
    for (const QChar ch : lowered) {
        const char16_t c = ch.unicode();
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
            if (gap && !slug.isEmpty())
                slug.append(QLatin1Char('-'));
            gap = false;
            slug.append(ch);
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

}  // namespace leitkern
