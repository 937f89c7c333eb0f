#include "app/file_io.h"

#include "app/file_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace leitkern {

void write_file_atomic(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // Without this, a read-only or locked target would be silently replaced.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        throw FileError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why));
    }
    if (!file.commit())
        throw FileError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

QByteArray read_file_bytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
    return bytes;
}

void copy_file_preserving(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        throw FileError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(source), in.errorString()));
    const QByteArray bytes = in.readAll();
    const QFileInfo info(source);
    const QDateTime modified = info.lastModified();
    // The "User" bits describe what the current process may do (the superuser may write
    // anything), not the file's own mode; carrying them over would make copies writable.
    const QFileDevice::Permissions permissions =
        in.permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    in.close();

    write_file_atomic(target, bytes);

    QFile out(target);
    out.setPermissions(permissions | QFileDevice::WriteOwner);
    if (out.open(QIODevice::ReadWrite)) {
        out.setFileTime(modified, QFileDevice::FileModificationTime);
        out.close();
    }
    out.setPermissions(permissions);
}

void make_dirs(const QString& path)
{
    if (QFileInfo(path).isDir())
        return;
    if (!QDir().mkpath(path))
        throw FileError(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path),
                                                     QStringLiteral("Ordner kann nicht angelegt werden")));
}

}  // namespace leitkern
