/*
 * Converts history entries to and from JSON so that an entry read from the file survives a save
 * with whatever else its object holds. from_json keeps the object in `stored` beside the typed
 * fields, and to_json then patches a copy of it instead of building a new one. Where the typed
 * fields cannot tell absent from empty or malformed, the two query methods look at `stored` first.
 */
#include "corrections/correction_entry.h"

#include <algorithm>
#include <climits>

namespace leitkern {

bool CorrectionEntry::has_created_at() const
{
    if (stored.is_object())
        return stored.contains("created_at");
    return true;
}

// Hands out the raw value because from_json drops or clamps what does not fit an int: a stored
// "30" in quotes leaves retention_days empty but is returned here as that string.
ordered_json CorrectionEntry::retention_value() const
{
    if (stored.is_object()) {
        const auto it = stored.find("retention_days");
        return it == stored.end() ? ordered_json() : *it;
    }
    return retention_days ? ordered_json(*retention_days) : ordered_json();
}

ordered_json CorrectionEntry::to_json() const
{
    if (stored.is_object()) {
        // Changes to other fields of a read entry, such as title, are not written back from here.
        ordered_json j = stored;
        // from_json filled status through the same string_field call, so an untouched entry
        // compares equal and gains no key.
        const bool status_changed = string_field(stored, "status") != status;
        if (status_changed)
            j["status"] = to_std(status);
        const auto old_undone = stored.find("undone_at");
        const bool same_undone = old_undone != stored.end() && old_undone->is_string() && undone_at &&
                                 from_std(old_undone->get<std::string>()) == *undone_at;
        // An undo of this run puts its time last, even over a stale key of the same value
        // left in a hand-edited entry; entries read back unchanged keep their key order.
        if (undone_at && (!same_undone || status_changed)) {
            // Assigning to an existing key of an ordered object keeps its old place; erasing first
            // moves it to the end.
            j.erase("undone_at");
            j["undone_at"] = to_std(*undone_at);
        }
        return j;
    }
    ordered_json j = ordered_json::object();
    j["id"] = to_std(id);
    j["created_at"] = to_std(created_at);
    j["status"] = to_std(status);
    j["title"] = to_std(title);
    j["recommendation"] = to_std(recommendation);
    j["issue_id"] = to_std(issue_id);
    j["backup_dir"] = to_std(backup_dir);
    if (retention_days)
        j["retention_days"] = *retention_days;
    ordered_json ops = ordered_json::array();
    for (const CorrectionOperation& op : operations)
        ops.push_back(op.to_json());
    j["operations"] = ops;
    ordered_json files = ordered_json::array();
    for (const QString& f : created_files)
        files.push_back(to_std(f));
    j["created_files"] = files;
    if (undone_at)
        j["undone_at"] = to_std(*undone_at);
    return j;
}

CorrectionEntry CorrectionEntry::from_json(const ordered_json& object)
{
    CorrectionEntry e;
    // `stored` stays null here, so to_json treats the result as a newly built entry.
    if (!object.is_object())
        return e;
    e.stored = object;
    e.id = string_field(object, "id");
    e.created_at = string_field(object, "created_at");
    e.status = string_field(object, "status");
    e.title = string_field(object, "title");
    e.recommendation = string_field(object, "recommendation");
    e.issue_id = string_field(object, "issue_id");
    e.backup_dir = string_field(object, "backup_dir");
    // The clamp keeps the narrowing defined: 3000000000 becomes 2147483647, while `stored` keeps
    // the number as read.
    if (const auto it = object.find("retention_days"); it != object.end() && it->is_number_integer())
        e.retention_days = static_cast<int>(std::clamp<qint64>(it->get<qint64>(), INT_MIN, INT_MAX));
    // Elements that are no objects are missing from `operations` but stay in `stored`, and so in
    // the saved file.
    if (const auto it = object.find("operations"); it != object.end() && it->is_array())
        for (const ordered_json& op : *it)
            if (op.is_object())
                e.operations.append(CorrectionOperation::from_json(op));
    if (const auto it = object.find("created_files"); it != object.end() && it->is_array())
        for (const ordered_json& f : *it)
            if (f.is_string())
                e.created_files.append(from_std(f.get<std::string>()));
    if (const auto it = object.find("undone_at"); it != object.end() && it->is_string())
        e.undone_at = from_std(it->get<std::string>());
    return e;
}

}  // namespace leitkern
