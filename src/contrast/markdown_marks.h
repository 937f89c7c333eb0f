#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>

// String passes shared by the perfect text and the semantic key. They work on code points
// in place; whitespace, digits and word characters are those of catalogue/text.h.
namespace leitkern::marks {

// Each marker step removes at most one match, and only at the very start of the value:
// `^[-*]\s+`, `^\d+[.)]\s+` and `^#{1,6}\s+`.
void strip_bullet(std::u32string& s);
void strip_number(std::u32string& s);
void strip_heading(std::u32string& s);

// Every `span` becomes its content; a backtick without a closing partner stays.
void unquote_code(std::u32string& s);
// Plain substring deletion, left to right.
void erase_all(std::u32string& s, std::u32string_view part);
// Whitespace runs become one space; whitespace at both ends goes.
void collapse_space(std::u32string& s);

QStringView right_trimmed(QStringView line);
QString right_trimmed(const QString& line);

}  // namespace leitkern::marks
