/*
 * Turns one recorded file change into a JSON object and back, starting from a default operation
 * when reading.
 */
#include "corrections/correction_operation.h"

namespace leitkern {

ordered_json CorrectionOperation::to_json() const
{
    ordered_json j = ordered_json::object();
    j["type"] = to_std(type);
    j["target"] = to_std(target);
    j["backup"] = to_std(backup);
    j["changed"] = changed;
    return j;
}

CorrectionOperation CorrectionOperation::from_json(const ordered_json& object)
{
    CorrectionOperation op;
    if (!object.is_object())
        return op;
    op.type = string_field(object, "type");
    op.target = string_field(object, "target");
    op.backup = string_field(object, "backup");
    const auto it = object.find("changed");
    // The type test comes before get, which would throw on a non-boolean such as the text "true".
    op.changed = it != object.end() && it->is_boolean() && it->get<bool>();
    return op;
}

}  // namespace leitkern
