#include "app/json_io.h"

namespace leitkern {

QString dump_json(const ordered_json& value)
{
    // Invalid UTF-8 never reaches here in practice (all strings come from QString), but a
    // replacement is better than an exception in the middle of a save.
    return QString::fromStdString(value.dump(2, ' ', false, ordered_json::error_handler_t::replace));
}

ordered_json parse_json(const QString& text)
{
    return ordered_json::parse(text.toStdString(), nullptr, false);
}

}  // namespace leitkern
