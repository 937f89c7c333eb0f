#pragma once

#include <QByteArray>
#include <QString>

namespace leitkern {

// Replaces `path` atomically with `bytes`: the old content stays intact until the new
// one is complete on disk. The folder must exist. Throws FileError.
void write_file_atomic(const QString& path, const QByteArray& bytes);

// Reads the whole file. Throws FileError.
QByteArray read_file_bytes(const QString& path);

// Byte-for-byte copy that keeps the modification time and permissions of the source
// (backups must look like the original). The target's folder must exist. Throws FileError.
void copy_file_preserving(const QString& source, const QString& target);

// Creates the folder and its parents. Throws FileError.
void make_dirs(const QString& path);

}  // namespace leitkern
