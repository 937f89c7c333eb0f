#pragma once

#include "app/result.h"
#include "catalogue/catalogue.h"

#include <QList>
#include <QString>

#include <optional>

namespace leitkern {

// One entry of review_status.json: the path text of an instruction file and its value as
// read from the file (normally a stored value, but any text survives a round trip).
struct ReviewStatusEntry {
    QString key;
    QString value;

    bool operator==(const ReviewStatusEntry&) const = default;
};

// Entries in file order; new keys go to the end.
using ReviewStatuses = QList<ReviewStatusEntry>;

// The review statuses of one instruction root. Nothing is cached: every call reads the file.
class ReviewStatusStore {
public:
    explicit ReviewStatusStore(const QString& root);

    QString file_path() const { return file_; }

    // Missing, unreadable, malformed or non-object files read as empty, without a message;
    // so does anything but a regular UTF-8 file of bounded size (see read_store_json).
    ReviewStatuses load_review_statuses() const;
    // Creates the correction folder if needed and replaces the file; a damaged file is set
    // aside ("review_status-defekt-{stamp}.json") first, a link below the root refused.
    // Throws FileError.
    void save_review_statuses(const ReviewStatuses& statuses) const;

    // The stored value for a path text; "unreviewed" without an entry.
    QString stored_status_for(const QString& key) const;
    // Under the store lock: loads, sets the key to review_from_display(value) and saves. The
    // failure carries the system's error text when the folder or the file cannot be written.
    Result<void> set_review_status(const QString& key, const QString& value) const;

    static QString review_from_display(const QString& value);
    // `lang` is "de" or "en"; any other code gets the English values.
    static QString review_to_display(const QString& value, const QString& lang);
    // The four display values of a language, in the order of the review box.
    static QList<QString> display_values(const QString& lang);
    // True when `value` is one of the eight stored or display texts (after lower-casing).
    static bool is_known_value(const QString& value);

    static QString lookup(const ReviewStatuses& statuses, const QString& key);

private:
    QString root_;
    QString file_;
};

// The key of a record in the status file: its path text. Empty without a record.
QString review_key(const InstructionRecord* record);

inline const QString REVIEW_UNREVIEWED = QStringLiteral("unreviewed");
inline const QString REVIEW_REVIEWED = QStringLiteral("reviewed");
inline const QString REVIEW_ACCEPTED = QStringLiteral("accepted");
inline const QString REVIEW_REJECTED = QStringLiteral("rejected");

}  // namespace leitkern
