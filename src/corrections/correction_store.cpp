/*
 * Reads and writes the correction history, the retention setting and the backup copies below one
 * root. The free functions turn loosely typed values into whole days and local times, which the
 * expiry test of the cleanup then compares. Before a store file is written, its path is checked
 * for links and a damaged file is set aside. Saving the history takes no lock itself, so code that
 * loads, changes and saves it has to hold the store lock throughout, as the cleanup does.
 */
#include "corrections/correction_store.h"

#include "app/clock.h"
#include "app/file_error.h"
#include "app/file_io.h"
#include "app/platform.h"
#include "app/safe_paths.h"
#include "app/store_lock.h"
#include "catalogue/text.h"
#include "corrections/correction_journal.h"
#include "corrections/rules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QTimeZone>

#include <climits>
#include <cmath>

namespace leitkern {

namespace {

// Casting a floating value outside the range of long long is undefined, so both ends are cut off
// first. The comparisons include the limits because LLONG_MAX rounds up to 2^63 where long double
// is no wider than double, and that value no longer fits. Infinity ends at a limit too, but NaN
// must not be passed: it fails both comparisons and would reach the cast.
long long saturate(long double value)
{
    if (value >= static_cast<long double>(LLONG_MAX))
        return LLONG_MAX;
    if (value <= static_cast<long double>(LLONG_MIN))
        return LLONG_MIN;
    return static_cast<long long>(value);
}

// The flag is true for the history, whose value is walked as a list, and false for the settings
// file, which is looked up by key.
StoreJson read_history_file(const QString& path)
{
    return read_store_json(path, true);
}

// Wall-clock key for comparing local times the way they are written, without the jumps a
// daylight-saving change would add to real-time arithmetic.
std::pair<qint64, int> wall_key(const QDate& date, const QTime& time)
{
    return {date.toJulianDay(), time.msecsSinceStartOfDay()};
}

}  // namespace

std::optional<long long> parse_retention_text(const QString& text)
{
    // Code points instead of UTF-16 units keep a digit beyond the basic plane in one element, as
    // digitValue needs it.
    const QList<uint> chars = trim_space(text).toUcs4();
    qsizetype i = 0;
    bool negative = false;
    if (i < chars.size() && (chars[i] == '+' || chars[i] == '-')) {
        negative = chars[i] == '-';
        ++i;
    }
    // Blank text or a lone sign holds no digit and gives nothing, not 0.
    if (i >= chars.size())
        return std::nullopt;
    long double value = 0;
    for (; i < chars.size(); ++i) {
        const char32_t c = chars[i];
        if (!is_digit_char(c))
            return std::nullopt;
        // For "-12" the value goes 0, 1, 12 and the sign is applied at the end. A very long digit
        // string grows toward infinity instead of wrapping, and saturate brings it back to the
        // limit.
        value = value * 10 + QChar::digitValue(c);
    }
    return saturate(negative ? -value : value);
}

std::optional<long long> retention_to_int(const ordered_json& value)
{
    if (value.is_boolean())
        return value.get<bool>() ? 1 : 0;
    // Has to come before the is_number_integer test, which is true for unsigned values as well: a
    // number above LLONG_MAX would be read there as a negative one.
    if (value.is_number_unsigned()) {
        const auto v = value.get<unsigned long long>();
        return v > static_cast<unsigned long long>(LLONG_MAX) ? LLONG_MAX : static_cast<long long>(v);
    }
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_number_float()) {
        const double v = value.get<double>();
        // Infinity and NaN have no whole number, and saturate relies on NaN being turned away
        // here.
        if (!std::isfinite(v))
            return std::nullopt;
        return saturate(std::trunc(static_cast<long double>(v)));
    }
    if (value.is_string())
        return parse_retention_text(from_std(value.get<std::string>()));
    return std::nullopt;
}

// Clamps in long long and narrows afterwards, so a huge value cannot wrap in the cast to int. 0
// becomes 1 and 1000 becomes 365.
int clamp_retention(long long days)
{
    return static_cast<int>(std::clamp<long long>(days, MIN_RETENTION_DAYS, MAX_RETENTION_DAYS));
}

// Two corrections with the same title in the same second get the same id here;
// unique_correction_id tells them apart.
QString make_correction_id(const QDateTime& when, const QString& title)
{
    return file_stamp(when) + QLatin1Char('-') + slugify(title, 32);
}

std::optional<QDateTime> parse_created_at(const QString& text)
{
    // Groups 1 to 3 hold the date, 4 to 7 the time and 8 the zone. Minutes, seconds and fraction
    // may each be left out from the right, but a zone needs at least an hour before it:
    // "2024-03-05T14+02" matches, "2024-03-05+02" does not.
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{4})-([0-9]{2})-([0-9]{2})"
                       "(?:[T ]([0-9]{2})(?::([0-9]{2})(?::([0-9]{2})(?:[.,]([0-9]{1,6}))?)?)?"
                       "(Z|[+-][0-9]{2}(?::?[0-9]{2})?)?)?$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0, 0);
    if (m.capturedLength(4) > 0) {
        int msecs = 0;
        // QTime holds milliseconds, so the fraction is padded or cut to three digits, without
        // rounding: ".5" gives 500 and ".123456" gives 123.
        if (m.capturedLength(7) > 0)
            msecs = m.captured(7).leftJustified(3, QLatin1Char('0')).left(3).toInt();
        time = QTime(m.captured(4).toInt(), m.captured(5).isEmpty() ? 0 : m.captured(5).toInt(),
                     m.captured(6).isEmpty() ? 0 : m.captured(6).toInt(), msecs);
        if (!time.isValid())
            return std::nullopt;
    }
    const QString zone = m.captured(8);
    // A time without a zone is taken as local time already and needs no conversion.
    if (zone.isEmpty())
        return QDateTime(date, time);
    int offset = 0;
    if (zone != QLatin1String("Z")) {
        // Without the colon "+02:30" and "+0230" read alike, and "+02" leaves the minutes at 0.
        // "-05:30" gives (5 * 3600 + 30 * 60) * -1 = -19800 seconds.
        const QString digits = zone.mid(1).remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offset = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    return QDateTime(date, time, QTimeZone(offset)).toLocalTime();
}

CorrectionStore::CorrectionStore(const QString& root) : paths_(root_paths(root)) {}

int CorrectionStore::load_retention_days() const
{
    const StoreJson config = read_store_json(paths_.correction_config, false);
    if (config.state != StoreJson::State::Valid)
        return DEFAULT_RETENTION_DAYS;
    const auto it = config.value.find("retention_days");
    if (it == config.value.end())
        return DEFAULT_RETENTION_DAYS;
    const std::optional<long long> days = retention_to_int(*it);
    // A number out of range moves to the nearest limit, while a value that is no number falls back
    // to the default: 0 gives 1, "abc" gives 7.
    return days ? clamp_retention(*days) : DEFAULT_RETENTION_DAYS;
}

int CorrectionStore::save_retention_days(long long days) const
{
    const int clamped = clamp_retention(days);
    const StoreLock lock(paths_);
    ensure_no_link(paths_.correction_config, paths_.root);
    if (read_store_json(paths_.correction_config, false).state == StoreJson::State::Damaged)
        set_damaged_aside(paths_.correction_config);
    // The file is built anew with this one key, so other keys of an older file are not carried
    // over.
    ordered_json config = ordered_json::object();
    config["retention_days"] = clamped;
    write_text(paths_.correction_config, dump_json(config));
    return clamped;
}

QList<CorrectionEntry> CorrectionStore::load_history() const
{
    QList<CorrectionEntry> entries;
    const StoreJson file = read_history_file(paths_.correction_history);
    if (file.state != StoreJson::State::Valid)
        return entries;
    for (const ordered_json& element : file.value)
        if (element.is_object())
            entries.append(CorrectionEntry::from_json(element));
    return entries;
}

PreparedWrite CorrectionStore::prepare_history(const QList<CorrectionEntry>& entries) const
{
    ensure_correction_dir();
    const QString& path = paths_.correction_history;
    ensure_no_link(path, paths_.root);
    // load_history returns an empty list for a damaged file, so callers cannot tell it from an
    // empty history. The file is read once more here to notice the damage before its content would
    // be replaced.
    if (read_history_file(path).state == StoreJson::State::Damaged)
        set_damaged_aside(path);
    ordered_json array = ordered_json::array();
    for (const CorrectionEntry& entry : entries)
        array.push_back(entry.to_json());
    return prepare_file_write(path, encode_text(dump_json(array)));
}

void CorrectionStore::save_history(const QList<CorrectionEntry>& entries) const
{
    commit_file_write(prepare_history(entries));
}

int CorrectionStore::cleanup_old_corrections() const
{
    // Comes before the first look at the history, so the expiry test sees the entries as the
    // recovery leaves them.
    recover_interrupted_correction(*this);
    const int configured = load_retention_days();
    QDateTime now = now_local();
    // Cutting the milliseconds keeps an entry stamped in whole seconds from expiring within the
    // very second its term ends.
    now.setTime(QTime(now.time().hour(), now.time().minute(), now.time().second()));
    // An entry's own retention value wins over the configured one unless it cannot be converted.
    // An entry without a readable creation time never expires. With 7 days, an entry of 1 March
    // 12:00:00 is kept on 8 March at 12:00:00, because the limit is then equal and not later, and
    // expires one second after.
    auto expired = [&](const CorrectionEntry& entry) {
        int days = configured;
        const ordered_json own = entry.retention_value();
        if (!own.is_null()) {
            const std::optional<long long> converted = retention_to_int(own);
            days = converted ? clamp_retention(*converted) : configured;
        }
        std::optional<QDateTime> created;
        if (entry.has_created_at())
            created = parse_created_at(entry.created_at);
        return created &&
               wall_key(created->date(), created->time()) < wall_key(now.date().addDays(-days), now.time());
    };
    // Looks without the lock, so a run with nothing to drop never takes it. The result is only a
    // hint and is worked out again below.
    const QList<CorrectionEntry> first_look = load_history();
    if (std::none_of(first_look.cbegin(), first_look.cend(), expired))
        return 0;
    try {
        const StoreLock lock(paths_);
        // Read again under the lock: another writer may have added an entry meanwhile.
        const QList<CorrectionEntry> entries = load_history();
        QList<CorrectionEntry> kept;
        QStringList folders;
        for (const CorrectionEntry& entry : entries) {
            if (!expired(entry)) {
                kept.append(entry);
                continue;
            }
            // Without a backup folder on record the entry is still dropped; there is just nothing
            // to delete for it.
            if (entry.backup_dir.isEmpty())
                continue;
            const QString folder = json_to_path(entry.backup_dir);
            // The path comes from the history file and the whole folder is about to be deleted, so
            // it must lie inside the backup directory and not be reached through a link. Otherwise
            // the folder stays and only the entry goes.
            if (is_inside(folder, paths_.correction_backups) && !passes_through_link(folder, paths_.root))
                folders << clean_absolute(folder);
        }
        const int dropped = static_cast<int>(entries.size() - kept.size());
        if (dropped == 0)
            return 0;
        // The history first: a backup folder without its entry is garbage, an entry without
        // its backups could not be undone.
        save_history(kept);
        for (const QString& folder : folders)
            remove_tree_no_follow(folder);
        return dropped;
    } catch (const FileError&) {
        // The expired entries go at the next cleanup.
        return 0;
    }
}

QString CorrectionStore::backup_dir(const QString& correction_id) const
{
    return platform::native_path(QDir(paths_.correction_backups).filePath(correction_id));
}

QString CorrectionStore::backup_path(const QString& correction_id, const QString& path) const
{
    // A file inside the root keeps its relative path below the id folder, so "a/b.md" becomes
    // "<id>/a/b.md". A file outside has no such path, and the slug of its folder takes that place.
    QString relative = relative_inside(path, paths_.root);
    if (relative.isEmpty()) {
        const QFileInfo info(clean_absolute(path));
        relative = slugify(path_to_json(info.path())) + QLatin1Char('/') + info.fileName();
    }
    return platform::native_path(QDir::cleanPath(
        QDir(paths_.correction_backups).filePath(correction_id + QLatin1Char('/') + relative)));
}

QString CorrectionStore::make_correction_backup(const QString& correction_id, const QString& path) const
{
    const QString target = backup_path(correction_id, path);
    // Checked before make_dirs, so that no folder is created through a link.
    ensure_no_link(target, paths_.root);
    make_dirs(QFileInfo(target).path());
    // No backup ever replaces another: ids are unique within the history, and a clash here
    // means something is wrong.
    copy_file_preserving(path, target, false);
    return target;
}

QString CorrectionStore::unique_correction_id(const QString& base,
                                              const QList<CorrectionEntry>& history) const
{
    QSet<QString> taken;
    for (const CorrectionEntry& entry : history)
        taken.insert(entry.id);
    // An id must be free in the history and on disk. The link test is separate because exists()
    // follows links and is false for one whose target is gone.
    auto free = [&](const QString& id) {
        const QFileInfo folder(backup_dir(id));
        return !taken.contains(id) && !folder.exists() && !folder.isSymLink();
    };
    QString id = base;
    for (int n = 2; !free(id); ++n)
        id = base + QStringLiteral("-%1").arg(n);
    return id;
}

QString CorrectionStore::journal_path() const
{
    return platform::native_path(
        QDir(paths_.correction_dir).filePath(QStringLiteral("korrekturen-vorgang.json")));
}

QString CorrectionStore::note_folder_for(const QString& kind, const QStringList& target_paths) const
{
    QString folder = paths_.correction_notes;
    // Only the first target decides. For "alpha/x.md" the slash is at 5 and the note goes below
    // "alpha"; a file directly in the root has no slash and one outside gives an empty path, so
    // both keep the general note folder.
    if (kind == ISSUE_KIND_PROJECT && !target_paths.isEmpty()) {
        const QString relative = relative_inside(json_to_path(target_paths.first()), paths_.root);
        const qsizetype slash = relative.indexOf(QLatin1Char('/'));
        if (slash > 0)
            folder =
                QDir(paths_.root)
                    .filePath(relative.left(slash) + QStringLiteral("/versionierung/leitkerne-korrekturen"));
    }
    ensure_no_link(folder, paths_.root);
    make_dirs(folder);
    return platform::native_path(folder);
}

QString CorrectionStore::note_folder_for_issue(const ContradictionIssue& issue) const
{
    return note_folder_for(issue.kind, issue.target_paths);
}

void CorrectionStore::ensure_correction_dir() const
{
    ensure_no_link(paths_.correction_dir, paths_.root);
    make_dirs(paths_.correction_dir);
}

}  // namespace leitkern
