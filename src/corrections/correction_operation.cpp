#include "corrections/correction_operation.h"

namespace leitkern {

namespace {
QString text_of(const ordered_json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return {};
    return from_std(it->get<std::string>());
}
}  // namespace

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
    op.type = text_of(object, "type");
    op.target = text_of(object, "target");
    op.backup = text_of(object, "backup");
    const auto it = object.find("changed");
    op.changed = it != object.end() && it->is_boolean() && it->get<bool>();
    return op;
}

}  // namespace leitkern
