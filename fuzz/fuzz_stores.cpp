// The readers of the JSON stores: the first byte picks the store, the rest is the file's
// content, read back through the store's own loader from a temporary root.

#include "app/json_io.h"
#include "app/settings.h"
#include "contrast/review_status_store.h"
#include "corrections/correction_store.h"
#include "fuzz_check.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

using namespace leitkern;

namespace {

// In memory where the system offers it: every run writes a file.
QString temp_template()
{
    // QTemporaryDir replaces the six X with random characters, so runs side by side get separate
    // folders.
    const QString shm = QStringLiteral("/dev/shm");
    return (QDir(shm).exists() ? shm : QDir::tempPath()) + QStringLiteral("/leitkern-fuzz-XXXXXX");
}

// One folder tree for the whole process. The checks overwrite its files on each run, so a check
// must write its file before it reads it. `dir` is declared first because the other paths are
// derived from it, and its destructor removes the tree.
struct Fixture {
    QTemporaryDir dir{temp_template()};
    QString root;
    RootPaths paths;

    Fixture()
    {
        FUZZ_CHECK(dir.isValid());
        root = dir.filePath(QStringLiteral("root"));
        paths = root_paths(root);
        FUZZ_CHECK(QDir().mkpath(paths.correction_dir));
        qputenv("APPDATA", dir.filePath(QStringLiteral("appdata")).toUtf8());
        FUZZ_CHECK(QDir().mkpath(APP_CONFIG_DIR()));
    }
};

void put(const QString& path, const QByteArray& bytes)
{
    // Truncation drops the rest of a longer file from an earlier run. Leaving the function closes
    // the file, which flushes it before the store reads it.
    QFile file(path);
    FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(file.write(bytes) == bytes.size());
}

// Any value the parser accepts prints as text that parses back to the same value.
void check_round_trip(const QByteArray& bytes)
{
    const ordered_json value = parse_json_utf8(bytes.toStdString());
    if (value.is_discarded())
        return;
    const ordered_json again = parse_json(dump_json(value));
    FUZZ_CHECK(!again.is_discarded());
    FUZZ_CHECK(again == value);
}

// Reads the same file twice, once through the store and once as plain JSON, and compares the two.
void check_history(const Fixture& f, const QByteArray& bytes)
{
    put(f.paths.correction_history, bytes);
    const CorrectionStore store(f.root);
    const QList<CorrectionEntry> entries = store.load_history();
    const StoreJson file = read_store_json(f.paths.correction_history, true);
    // Counts objects only, and so doubles as the index into `entries`. For an object, a number and
    // another object, the second object is compared with entries[1]. When the file is not valid
    // the count stays 0 and the store must return no entries.
    qsizetype objects = 0;
    if (file.state == StoreJson::State::Valid) {
        for (const ordered_json& element : file.value) {
            if (!element.is_object())
                continue;
            // An entry read and saved unchanged is written back as it was read.
            FUZZ_CHECK(objects < entries.size() && entries[objects].to_json() == element);
            ++objects;
        }
    }
    FUZZ_CHECK(entries.size() == objects);
    for (const CorrectionEntry& entry : entries) {
        // Values without an integer form are skipped; the others must land inside the limits after
        // clamping, however large they are.
        if (const std::optional<long long> days = retention_to_int(entry.retention_value())) {
            const int clamped = clamp_retention(*days);
            FUZZ_CHECK(clamped >= MIN_RETENTION_DAYS && clamped <= MAX_RETENTION_DAYS);
        }
        if (entry.has_created_at())
            (void)parse_created_at(entry.created_at);
        for (const CorrectionOperation& op : entry.operations)
            (void)op.to_json();
    }
}

void check_retention(const Fixture& f, const QByteArray& bytes)
{
    put(f.paths.correction_config, bytes);
    const int days = CorrectionStore(f.root).load_retention_days();
    // The range must hold for any content, also for bytes that are not JSON.
    FUZZ_CHECK(days >= MIN_RETENTION_DAYS && days <= MAX_RETENTION_DAYS);
}

void check_review(const Fixture& f, const QByteArray& bytes)
{
    put(f.paths.review_status_file, bytes);
    const ReviewStatusStore store(f.root);
    const ReviewStatuses statuses = store.load_review_statuses();
    for (const ReviewStatusEntry& entry : statuses) {
        // The converted values are not compared with anything; the calls only have to return for
        // whatever text the file held.
        const QString stored = ReviewStatusStore::review_from_display(entry.value);
        (void)ReviewStatusStore::review_to_display(stored, QStringLiteral("de"));
        (void)ReviewStatusStore::is_known_value(entry.value);
    }
    if (!statuses.isEmpty())
        (void)store.stored_status_for(statuses.first().key);
}

void check_settings(const QByteArray& bytes)
{
    put(APP_CONFIG_FILE(), bytes);
    // Damaged content, or valid JSON such as an array, must still come back as an object.
    FUZZ_CHECK(read_app_config().is_object());
    (void)path_from_config();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Built on the first run and kept for all later ones, so the folders are not created anew for
    // each input.
    static const Fixture fixture;
    if (size == 0)
        return 0;
    // The empty input has already left, so size - 1 cannot wrap around.
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    check_round_trip(bytes);
    // The remainder gives every byte value a store: 5 picks the retention check, 7 the settings.
    switch (data[0] % 4) {
    case 0:
        check_history(fixture, bytes);
        break;
    case 1:
        check_retention(fixture, bytes);
        break;
    case 2:
        check_review(fixture, bytes);
        break;
    default:
        check_settings(bytes);
        break;
    }
    return 0;
}
