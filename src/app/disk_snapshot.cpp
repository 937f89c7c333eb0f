/*
 * Records a file's state at one moment, with take() reading the bytes and of_read() hashing them,
 * so that same_content() can compare two moments by hash and size without regard to the time.
 */
#include "app/disk_snapshot.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace leitkern {

DiskSnapshot DiskSnapshot::take(const QString& path, QByteArray* content)
{
    DiskSnapshot snapshot;
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return snapshot;
    snapshot.exists = true;
    snapshot.modified = info.lastModified();
    snapshot.size = info.size();
    QFile file(path);
    // From here a failure returns a snapshot that exists but has no hash, and `content` is left as
    // it was.
    if (!file.open(QIODevice::ReadOnly))
        return snapshot;
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return snapshot;
    if (content)
        *content = bytes;
    return of_read(path, bytes);
}

DiskSnapshot DiskSnapshot::of_read(const QString& path, const QByteArray& bytes)
{
    DiskSnapshot snapshot;
    snapshot.exists = true;
    snapshot.modified = QFileInfo(path).lastModified();
    // Taken from the bytes, not from the disk, so size and hash describe the same content even if
    // the file has grown since.
    snapshot.size = bytes.size();
    snapshot.hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return snapshot;
}

bool DiskSnapshot::same_content(const DiskSnapshot& other) const
{
    if (exists != other.exists)
        return false;
    if (!exists)
        return true;
    // An unreadable file cannot be shown to be unchanged.
    return !hash.isEmpty() && hash == other.hash && size == other.size;
}

}  // namespace leitkern
