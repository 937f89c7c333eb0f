#pragma once

#include <QString>
#include <QStringView>

#include <string>
#include <string_view>
#include <vector>

// String passes shared by the perfect text and the semantic key. They work in place on
// code points, or on UTF-16 units of a text without surrogates (where every unit is a
// code point); whitespace, digits and word characters are those of catalogue/text.h.
namespace leitkern::marks {

// Each marker step removes at most one match, and only at the very start of the value:
// `^[-*]\s+`, `^\d+[.)]\s+` and `^#{1,6}\s+`.
template <typename S> void strip_bullet(S& s);
template <typename S> void strip_number(S& s);
template <typename S> void strip_heading(S& s);

// Every `span` becomes its content; a backtick without a closing partner stays.
template <typename S> void unquote_code(S& s);
// Plain substring deletion, left to right.
template <typename S> void erase_all(S& s, std::basic_string_view<typename S::value_type> part);
// Whitespace runs become one space; whitespace at both ends goes.
template <typename S> void collapse_space(S& s);

// `text` without what strip_bullet, strip_number and strip_heading take off, in that
// order; with `number`, whether a list number was among it.
QStringView without_marks(QStringView text, bool* number = nullptr);

// The places of colons, backticks, asterisks and underscores in `text`, in order.
void special_places(QStringView text, std::vector<qsizetype>& places);
// What unquote_code, then erase_all("**"), then erase_all("__") take out of `text` (a
// text without surrogates), one flag a unit in `out`; `places` are its special_places.
void mark_removed(QStringView text, const std::vector<qsizetype>& places, std::vector<char>& out);

QStringView right_trimmed(QStringView line);
QString right_trimmed(const QString& line);

}  // namespace leitkern::marks
