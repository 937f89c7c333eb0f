/*
 * Keeps one review status per path text in a JSON file and translates between stored values and
 * their German and English display texts. Both directions go through one table of four rows,
 * searched by find_value. Reading turns the JSON object into a list in file order, and saving
 * builds a new object from the whole list, so changing one key means loading, editing and saving
 * everything. Raw text from the file stays in the list; it is mapped to a stored value only when a
 * single status is asked for or set.
 */
#include "contrast/review_status_store.h"

#include "app/file_error.h"
#include "app/file_io.h"
#include "app/json_io.h"
#include "app/safe_paths.h"
#include "app/settings.h"
#include "app/store_lock.h"
#include "catalogue/text.h"

#include <QFileInfo>

#include <array>

namespace leitkern {

namespace {

struct ReviewValue {
    QString stored;
    QString de;
    QString en;
};

// Row order matters: review_to_display falls back to the first row, and display_values returns the
// rows in this order.
const std::array<ReviewValue, 4>& review_values()
{
    static const std::array<ReviewValue, 4> values = {{
        {REVIEW_UNREVIEWED, QStringLiteral("ungeprüft"), QStringLiteral("unreviewed")},
        {REVIEW_REVIEWED, QStringLiteral("geprüft"), QStringLiteral("reviewed")},
        {REVIEW_ACCEPTED, QStringLiteral("angenommen"), QStringLiteral("accepted")},
        {REVIEW_REJECTED, QStringLiteral("verworfen"), QStringLiteral("rejected")},
    }};
    return values;
}

// Only the input is lower-cased, so the table texts must be lower case themselves. "Geprüft"
// becomes "geprüft", matches the second row and so leads to "reviewed".
const ReviewValue* find_value(const QString& value)
{
    const QString lowered = lower_text(value);
    for (const ReviewValue& v : review_values()) {
        if (lowered == v.stored || lowered == v.de || lowered == v.en)
            return &v;
    }
    return nullptr;
}

// Values that are not JSON strings are kept as their compact JSON text, so a hand-edited
// entry survives the next save instead of disappearing.
QString json_value_text(const ordered_json& value)
{
    if (value.is_string())
        return from_std(value.get<std::string>());
    // A number 3 becomes the text "3" and is written back as a JSON string. The replace handler
    // substitutes invalid UTF-8, where the default would throw.
    return from_std(value.dump(-1, ' ', false, ordered_json::error_handler_t::replace));
}

}  // namespace

QString review_key(const InstructionRecord* record)
{
    return record ? path_to_json(record->path) : QString();
}

ReviewStatusStore::ReviewStatusStore(const QString& root)
    : root_(root), file_(root_paths(root).review_status_file)
{
}

ReviewStatuses ReviewStatusStore::load_review_statuses() const
{
    ReviewStatuses result;
    const StoreJson file = read_store_json(file_, false);
    if (file.state != StoreJson::State::Valid)
        return result;
    const ordered_json& data = file.value;
    result.reserve(static_cast<qsizetype>(data.size()));
    for (auto it = data.begin(); it != data.end(); ++it)
        result.append({from_std(it.key()), json_value_text(it.value())});
    return result;
}

void ReviewStatusStore::save_review_statuses(const ReviewStatuses& statuses) const
{
    ordered_json data = ordered_json::object();
    // A key that occurs twice in the list keeps its first position and takes the last value.
    for (const ReviewStatusEntry& entry : statuses)
        data[to_std(entry.key)] = to_std(entry.value);
    const RootPaths paths = root_paths(root_);
    const StoreLock lock(paths);
    ensure_no_link(file_, root_);
    // Checked under the lock and before the write, which would otherwise replace the damaged
    // content.
    if (read_store_json(file_, false).state == StoreJson::State::Damaged)
        set_damaged_aside(file_);
    write_text(file_, dump_json(data));
}

QString ReviewStatusStore::stored_status_for(const QString& key) const
{
    return review_from_display(lookup(load_review_statuses(), key));
}

Result<void> ReviewStatusStore::set_review_status(const QString& key, const QString& value) const
{
    try {
        // Held from load to save, so that another holder of the lock cannot change the file in
        // between. save_review_statuses takes the same root's lock again inside this scope.
        const StoreLock lock(root_paths(root_));
        ReviewStatuses statuses = load_review_statuses();
        // Unknown text is stored as "unreviewed", not rejected.
        const QString stored = review_from_display(value);
        bool found = false;
        for (ReviewStatusEntry& entry : statuses) {
            if (entry.key == key) {
                entry.value = stored;
                found = true;
            }
        }
        if (!found)
            statuses.append({key, stored});
        save_review_statuses(statuses);
    } catch (const FileError& e) {
        return Result<void>::failure(e.message());
    }
    return {};
}

QString ReviewStatusStore::review_from_display(const QString& value)
{
    const ReviewValue* v = find_value(value);
    return v ? v->stored : REVIEW_UNREVIEWED;
}

QString ReviewStatusStore::review_to_display(const QString& value, const QString& lang)
{
    const ReviewValue* v = find_value(value);
    if (!v)
        v = &review_values()[0];
    return lang == QLatin1String("de") ? v->de : v->en;
}

QList<QString> ReviewStatusStore::display_values(const QString& lang)
{
    QList<QString> result;
    for (const ReviewValue& v : review_values())
        result.append(lang == QLatin1String("de") ? v.de : v.en);
    return result;
}

bool ReviewStatusStore::is_known_value(const QString& value)
{
    return find_value(value) != nullptr;
}

QString ReviewStatusStore::lookup(const ReviewStatuses& statuses, const QString& key)
{
    for (const ReviewStatusEntry& entry : statuses) {
        if (entry.key == key)
            return entry.value;
    }
    return REVIEW_UNREVIEWED;
}

}  // namespace leitkern
