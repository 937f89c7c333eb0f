#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace leitkern {

using ordered_json = nlohmann::ordered_json;

// The program's JSON layout: two-space indentation, one key or element per line, ": "
// after keys, non-ASCII characters as they are, no line end after the last bracket.
// Line ends are LF; callers that write files pass the text through write_text.
QString dump_json(const ordered_json& value);

// Deeper nesting than this is refused before parsing: copying, printing and destroying a
// JSON value recurse, so a file nested a million levels deep would overflow the stack.
inline constexpr int MAX_JSON_DEPTH = 64;

// Parses UTF-8 JSON text; returns a discarded value when the text is not valid JSON or
// nests deeper than MAX_JSON_DEPTH.
ordered_json parse_json(const QString& text);
ordered_json parse_json_utf8(const std::string& utf8);

// One of the program's own JSON stores, read as read_store_bytes reads it, decoded as strict
// UTF-8 (a leading byte-order mark allowed unless `allow_bom` is false) and parsed with the
// depth limit. Valid only when the top level is an array (`want_array`) or else an object.
struct StoreJson {
    enum class State { Missing, Valid, Damaged };
    State state = State::Missing;
    ordered_json value;
};
StoreJson read_store_json(const QString& path, bool want_array, bool allow_bom = true);

inline std::string to_std(const QString& s)
{
    return s.toStdString();
}
inline QString from_std(const std::string& s)
{
    return QString::fromStdString(s);
}

// The string under `key`, or an empty text when the key is missing or holds no string: the
// stores are read leniently, a damaged field counts as absent.
inline QString string_field(const ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? from_std(it->get<std::string>()) : QString();
}

}  // namespace leitkern
