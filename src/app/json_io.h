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

// Parses UTF-8 JSON text; returns a discarded value when the text is not valid JSON.
ordered_json parse_json(const QString& text);

inline std::string to_std(const QString& s)
{
    return s.toStdString();
}
inline QString from_std(const std::string& s)
{
    return QString::fromStdString(s);
}

}  // namespace leitkern
