#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace leitkern {

// What a file on disk looked like at one moment: whether it existed, its modification time,
// size and content hash. Comparing a snapshot taken when a file was loaded with one taken
// now tells whether another program changed the file in between.
struct DiskSnapshot {
    bool exists = false;
    QDateTime modified;
    qint64 size = -1;
    QByteArray hash;  // SHA-256 of the content; empty when the file could not be read

    // The file as it is now; `content` receives its bytes when given.
    static DiskSnapshot take(const QString& path, QByteArray* content = nullptr);
    // The snapshot of a file whose `bytes` the caller has just read itself.
    static DiskSnapshot of_read(const QString& path, const QByteArray& bytes);

    // Same content: the hash decides, so a touched but unchanged file counts as unchanged.
    bool same_content(const DiskSnapshot& other) const;
};

}  // namespace leitkern
