/*
 * Holds a snapshot of a file and compares it with the disk on request; with no path remembered,
 * both disk checks answer false.
 */
#include "catalogue/loaded_file.h"

#include "catalogue/text.h"

#include <QFileInfo>

namespace leitkern {

void LoadedFile::remember(const QString& path, const QString& shown_text)
{
    path_ = path;
    QByteArray bytes;
    snapshot_ = DiskSnapshot::take(path, &bytes);
    // A missing file counts as matched, but an existing one with an empty hash counts as changed.
    matched_ = !snapshot_.exists || (!snapshot_.hash.isEmpty() && decode_text(bytes) == shown_text);
}

void LoadedFile::forget()
{
    path_.clear();
    snapshot_ = DiskSnapshot{};
    matched_ = true;
}

bool LoadedFile::changed_on_disk() const
{
    if (!known())
        return false;
    return !matched_ || !snapshot_.same_content(DiskSnapshot::take(path_));
}

bool LoadedFile::removed_from_disk() const
{
    return known() && snapshot_.exists && !QFileInfo(path_).isFile();
}

}  // namespace leitkern
