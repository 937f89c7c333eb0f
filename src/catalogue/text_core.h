#pragma once

#include <QChar>
#include <QString>
#include <QStringView>

#include <string>

// Code-point level building blocks of the text helpers, shared by their source files only.
// The character tests are inline because they run once per character of every file at
// every full refresh; the public is_space/is_word_char/is_digit_char forward to them.
namespace leitkern::text_core {

inline bool space(char32_t c)
{
    if (c <= 0x20)
        return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20);
    if (c < 0x85)
        return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

inline bool word(char32_t c)
{
    if (c < 0x80)
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    return QChar::isLetterOrNumber(c);
}

inline bool digit(char32_t c)
{
    if (c < 0x80)
        return c >= '0' && c <= '9';
    return QChar::category(c) == QChar::Number_DecimalDigit;
}

// `s` without the whitespace at both ends.
QStringView trimmed(QStringView s);
qsizetype count_code_points(QStringView s);

// Code points of `s`; a lone surrogate becomes U+FFFD.
std::u32string to_code_points(QStringView s);
void assign_code_points(QStringView s, std::u32string& out);
QString from_code_points(std::u32string_view s);

// Appends the full Unicode lower-casing of `s` (dotted capital I becomes two characters,
// a word-final capital sigma becomes the final sigma).
void append_lower(std::u32string_view s, std::u32string& out);

// Replaces `out` by the normal form of one line, as code points. Callers pass a buffer
// they reuse, so a catalogue refresh does not allocate one per line.
void normal_form(QStringView line, std::u32string& out);

}  // namespace leitkern::text_core
