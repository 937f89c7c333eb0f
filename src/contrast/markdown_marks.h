#pragma once

#include <QString>

#include <string>
#include <string_view>

// String passes shared by the perfect text and the semantic key. They work on code points;
// whitespace, digits and word characters are those of catalogue/text.h.
namespace leitkern::marks {

// Each marker step removes at most one match, and only at the very start of the value:
// `^[-*]\s+`, `^\d+[.)]\s+` and `^#{1,6}\s+`.
void strip_bullet(std::u32string& s);
void strip_number(std::u32string& s);
void strip_heading(std::u32string& s);

// Every `span` becomes its content; a backtick without a closing partner stays.
std::u32string unquote_code(const std::u32string& s);
// Plain substring deletion, left to right.
std::u32string erase_all(const std::u32string& s, std::u32string_view part);
// Whitespace runs become one space; whitespace at both ends goes.
std::u32string collapse_space(const std::u32string& s);

QString right_trimmed(const QString& line);

}  // namespace leitkern::marks
