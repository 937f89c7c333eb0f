/*
 * Saves editor text over a record's file and reads files back into records. A save checks first,
 * then copies the old file to a stamped backup, writes, and updates the record last, so an
 * exception from a file step leaves the record as it was.
 */
#include "catalogue/record_store.h"

#include "app/clock.h"
#include "app/file_error.h"
#include "app/file_io.h"
#include "catalogue/text.h"

#include <QDir>
#include <QFileInfo>

namespace leitkern {

QString backup_file_name(const QString& file_name, const QDateTime& when)
{
    // The last extension only, and a leading dot does not start one (".env" has none).
    const qsizetype dot = file_name.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" splits into "a.tar" and ".gz"; without a dot the index is -1 and the whole name
    // is the stem.
    const QString stem = dot > 0 ? file_name.left(dot) : file_name;
    const QString suffix = dot > 0 ? file_name.mid(dot) : QString();
    return stem + QLatin1Char('-') + file_stamp(when) + suffix + QStringLiteral(".bak");
}

QString backup_folder(const QString& file, const QString& root)
{
    const QString absolute_file = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    const QString absolute_root = QDir::cleanPath(QFileInfo(root).absoluteFilePath());
    const QString relative = QDir(absolute_root).relativeFilePath(absolute_file);
    // A path outside the root climbs with "../", or stays absolute when it lies on another Windows
    // drive.
    const bool inside = !relative.isEmpty() && relative != QLatin1String(".") &&
                        !relative.startsWith(QLatin1String("../")) && relative != QLatin1String("..") &&
                        !QDir::isAbsolutePath(relative);
    if (inside) {
        const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        // Under root /r, /r/app/docs/x.md has three parts and gives /r/app/versionierung, while
        // /r/x.md has one and gives /r/versionierung.
        if (parts.size() > 1)
            return QDir(QDir(root).filePath(parts.first())).filePath(QStringLiteral("versionierung"));
        return QDir(root).filePath(QStringLiteral("versionierung"));
    }
    return QDir(QFileInfo(file).path()).filePath(QStringLiteral("versionierung"));
}

QString backup_path(const QString& file, const QString& root)
{
    const QString folder = backup_folder(file, root);
    make_dirs(folder);
    return QDir(folder).filePath(backup_file_name(QFileInfo(file).fileName(), now_local()));
}

QString saved_text(const QString& editor_text)
{
    qsizetype end = editor_text.size();
    // Only line feeds are dropped, so blanks at the end stay; empty text becomes a single line
    // feed.
    while (end > 0 && editor_text.at(end - 1) == QLatin1Char('\n'))
        --end;
    return editor_text.left(end) + QLatin1Char('\n');
}

QString save_record(InstructionRecord& record, const QString& editor_text, const QSet<QString>& central_index,
                    const QString& root)
{
    const QString text = saved_text(editor_text);
    if (!record.not_read_reason.isEmpty())
        throw FileError(record.not_read_reason);
    // A file whose text could not be written back as it was is never replaced.
    if (QFileInfo(record.path).isFile())
        read_rewritable_bytes(record.path, CENTRAL_MAX_BYTES);
    // The folder is created even for a new file; then nothing is copied, yet the path is still
    // returned.
    const QString backup = backup_path(record.path, root);
    if (QFileInfo::exists(record.path))
        copy_file_preserving(record.path, backup);
    write_text(record.path, text);
    record.text = text;
    record.compare = _compare_lines(text, central_index);
    return backup;
}

void reload_record(InstructionRecord& record, const QSet<QString>& central_index)
{
    QString text = read_text(record.path);
    record.compare = _compare_lines(text, central_index);
    // Moved last, because the compare lines are computed from the same string.
    record.text = std::move(text);
}

}  // namespace leitkern
