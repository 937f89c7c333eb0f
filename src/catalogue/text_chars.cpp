#include "catalogue/text.h"

#include "catalogue/text_core.h"

#include <QChar>

#include <algorithm>
#include <string>

namespace leitkern {

namespace {

constexpr char32_t CAPITAL_SIGMA = 0x03A3;
constexpr char32_t SMALL_SIGMA = 0x03C3;
constexpr char32_t FINAL_SIGMA = 0x03C2;
constexpr char32_t CAPITAL_I_WITH_DOT = 0x0130;
constexpr char32_t COMBINING_DOT_ABOVE = 0x0307;

// Letters with a case, including those that only have a case mapping (circled letters,
// Roman numerals) and those Unicode counts as cased without one (some modifier letters,
// the squared and negative circled capitals).
bool is_cased(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    switch (QChar::category(c)) {
    case QChar::Letter_Lowercase:
    case QChar::Letter_Uppercase:
    case QChar::Letter_Titlecase:
        return true;
    default:
        break;
    }
    if (c == 0x00AA || c == 0x00BA || (c >= 0x02B0 && c <= 0x02B8) || (c >= 0x02C0 && c <= 0x02C1) ||
        (c >= 0x02E0 && c <= 0x02E4) || c == 0x0345 || c == 0x037A || (c >= 0x1F130 && c <= 0x1F149) ||
        (c >= 0x1F150 && c <= 0x1F169) || (c >= 0x1F170 && c <= 0x1F189))
        return true;
    return QChar::toLower(c) != c || QChar::toUpper(c) != c;
}

// Unicode's Case_Ignorable: marks, format characters, modifier letters and symbols, and
// the word-internal punctuation of the word-break rules (apostrophe, full stop, colon...).
bool is_case_ignorable(char32_t c)
{
    if (c < 0x80)
        return c == '\'' || c == '.' || c == ':' || c == '^' || c == '`';
    switch (c) {
    case 0x0027:
    case 0x002E:
    case 0x003A:
    case 0x005E:
    case 0x0060:
    case 0x00A8:
    case 0x00AD:
    case 0x00AF:
    case 0x00B4:
    case 0x00B7:
    case 0x00B8:
    case 0x0387:
    case 0x055F:
    case 0x05F4:
    case 0x2018:
    case 0x2019:
    case 0x2024:
    case 0x2027:
    case 0xFE13:
    case 0xFE52:
    case 0xFE55:
    case 0xFF07:
    case 0xFF0E:
    case 0xFF1A:
        return true;
    default:
        break;
    }
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Other_Format:
    case QChar::Letter_Modifier:
    case QChar::Symbol_Modifier:
        return true;
    default:
        return false;
    }
}

}  // namespace

namespace text_core {

qsizetype count_code_points(QStringView s)
{
    qsizetype count = 0;
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        // A well-formed pair counts once; a lone surrogate still counts as a character.
        if (s[i].isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate())
            ++i;
        ++count;
    }
    return count;
}

void assign_code_points(QStringView s, std::u32string& out)
{
    out.clear();
    append_code_points(s, out);
}

void append_code_points(QStringView s, std::u32string& out)
{
    const qsizetype n = s.size();
    const std::size_t old_size = out.size();
    out.resize(old_size + std::size_t(n));
    char32_t* w = out.data() + old_size;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = s[i].unicode();
        if (!QChar::isSurrogate(c)) {
            *w++ = c;
        } else if (QChar::isHighSurrogate(c) && i + 1 < n && s[i + 1].isLowSurrogate()) {
            *w++ = QChar::surrogateToUcs4(c, s[i + 1].unicode());
            ++i;
        } else {
            *w++ = 0xFFFD;
        }
    }
    out.resize(std::size_t(w - out.data()));
}

std::u32string to_code_points(QStringView s)
{
    std::u32string out;
    assign_code_points(s, out);
    return out;
}

QString from_code_points(std::u32string_view s)
{
    QString out;
    append_code_points(s, out);
    return out;
}

void append_code_points(std::u32string_view s, QString& out)
{
    qsizetype units = qsizetype(s.size());
    for (const char32_t c : s)
        units += c >= 0x10000 ? 1 : 0;
    const qsizetype old_size = out.size();
    out.resize(old_size + units);
    char16_t* w = reinterpret_cast<char16_t*>(out.data()) + old_size;
    for (const char32_t c : s) {
        if (c < 0x10000) {
            *w++ = char16_t(c);
        } else {
            *w++ = QChar::highSurrogate(c);
            *w++ = QChar::lowSurrogate(c);
        }
    }
}

void append_lower(std::u32string_view s, std::u32string& out)
{
    const std::size_t n = s.size();
    const std::size_t old_size = out.size();
    // Writing through a pointer into room for the worst case (every character doubling,
    // as the dotted capital I does) keeps this loop free of calls.
    out.resize(old_size + 2 * n);
    char32_t* w = out.data() + old_size;
    // Whether the last character that was not case-ignorable is cased: the left half of
    // the final-sigma context, kept up to date so no backward scan is needed.
    bool cased_before = false;
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = s[i];
        if (c < 0x80) {
            const bool upper = c >= 'A' && c <= 'Z';
            *w++ = upper ? c + 32 : c;
            if (upper || (c >= 'a' && c <= 'z'))
                cased_before = true;
            else if (!is_case_ignorable(c))
                cased_before = false;
            continue;
        }
        if (c == CAPITAL_I_WITH_DOT) {
            *w++ = U'i';
            *w++ = COMBINING_DOT_ABOVE;
        } else if (c == CAPITAL_SIGMA) {
            bool final_form = cased_before;
            if (final_form) {
                // Sigmas are not case-ignorable, so this scan stops at the next sigma at
                // the latest and the scans of all sigmas never overlap.
                std::size_t j = i + 1;
                while (j < n && is_case_ignorable(s[j]))
                    ++j;
                final_form = j == n || !is_cased(s[j]);
            }
            *w++ = final_form ? FINAL_SIGMA : SMALL_SIGMA;
        } else {
            *w++ = QChar::toLower(c);
        }
        if (!is_case_ignorable(c))
            cased_before = is_cased(c);
    }
    out.resize(std::size_t(w - out.data()));
}

bool is_latin1(QStringView s)
{
    char16_t seen = 0;
    for (const QChar c : s)
        seen |= c.unicode();
    return seen < 0x100;
}

const std::array<char32_t, 256>& latin1_lower()
{
    static const std::array<char32_t, 256> table = [] {
        std::array<char32_t, 256> t{};
        for (char32_t c = 0; c < 256; ++c) {
            std::u32string lowered;
            append_lower(std::u32string_view(&c, 1), lowered);
            // Every Latin-1 character lowers to one Latin-1 character (tests check it).
            Q_ASSERT(lowered.size() == 1 && lowered[0] < 256);
            t[c] = lowered[0];
        }
        return t;
    }();
    return table;
}

void append_lower(QStringView s, std::u32string& out)
{
    if (is_latin1(s)) {
        const std::array<char32_t, 256>& lower = latin1_lower();
        const std::size_t old_size = out.size();
        out.resize(old_size + std::size_t(s.size()));
        char32_t* w = out.data() + old_size;
        for (const QChar c : s)
            *w++ = lower[c.unicode()];
        return;
    }
    thread_local std::u32string points;
    assign_code_points(s, points);
    append_lower(points, out);
}

}  // namespace text_core

void append_code_point(QString& out, char32_t c)
{
    if (c < 0x10000) {
        out.append(QChar(char16_t(c)));
    } else {
        out.append(QChar(QChar::highSurrogate(c)));
        out.append(QChar(QChar::lowSurrogate(c)));
    }
}

bool is_space(char32_t c)
{
    return text_core::space(c);
}

bool is_word_char(char32_t c)
{
    return text_core::word(c);
}

bool is_digit_char(char32_t c)
{
    return text_core::digit(c);
}

char32_t fold_case(char32_t c)
{
    return text_core::fold_case(c);
}

QString from_code_points(std::u32string_view points)
{
    return text_core::from_code_points(points);
}

qsizetype code_point_count(const QString& s)
{
    return text_core::count_code_points(s);
}

QString trim_space(const QString& s)
{
    const QStringView trimmed = text_core::trimmed(s);
    if (trimmed.size() == s.size())
        return s;
    return trimmed.toString();
}

QString lower_text(const QString& s)
{
    // Without the dotted capital I and the capital sigma, lowering is one character for one
    // and needs no context: file names and nearly all rule texts (with their quotation
    // marks, dashes, arrows and the odd emoji beyond Latin-1) are lowered here in one pass,
    // without the two conversions and copies of the general way; below U+0100 by the table
    // append_lower made. A lone surrogate becomes U+FFFD, as in the code points the general
    // way takes.
    if (!s.isEmpty() && std::none_of(s.cbegin(), s.cend(), [](QChar c) {
            return c.unicode() == CAPITAL_I_WITH_DOT || c.unicode() == CAPITAL_SIGMA;
        })) {
        const std::array<char32_t, 256>& lower = text_core::latin1_lower();
        const char16_t* const units = reinterpret_cast<const char16_t*>(s.constData());
        const qsizetype n = s.size();
        // A character never lowers to more units than it has, but may to fewer.
        QString lowered(n, Qt::Uninitialized);
        char16_t* const first = reinterpret_cast<char16_t*>(lowered.data());
        char16_t* w = first;
        bool one_for_one = true;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = units[i];
            if (c < 0x100) {
                *w++ = char16_t(lower[c]);
            } else if (!QChar::isSurrogate(c)) {
                const char32_t low = QChar::toLower(char32_t(c));
                one_for_one = one_for_one && low < 0x10000;
                *w++ = char16_t(low);
            } else if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(units[i + 1])) {
                const char32_t low = QChar::toLower(QChar::surrogateToUcs4(c, units[++i]));
                if (low < 0x10000) {
                    *w++ = char16_t(low);
                } else {
                    *w++ = QChar::highSurrogate(low);
                    *w++ = QChar::lowSurrogate(low);
                }
            } else {
                *w++ = char16_t(QChar::ReplacementCharacter);
            }
        }
        if (one_for_one) {
            lowered.truncate(w - first);
            return lowered;
        }
    }
    std::u32string lowered;
    text_core::append_lower(text_core::to_code_points(s), lowered);
    return text_core::from_code_points(lowered);
}

}  // namespace leitkern
