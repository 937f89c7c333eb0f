#pragma once

#include "app/disk_snapshot.h"

#include <QString>

namespace leitkern {

// The state of the file an editor shows, as it was when its text was loaded or saved.
class LoadedFile {
public:
    LoadedFile() = default;
    // Remembers `path` as it is now. `shown_text` is the text the editor was given: when the
    // file's decoded content differs (the file changed after the catalogue read it), the
    // file counts as changed from the start.
    void remember(const QString& path, const QString& shown_text);
    void forget();

    const QString& path() const { return path_; }
    bool known() const { return !path_.isEmpty(); }
    // True when the file on disk is no longer what the editor's text was based on.
    bool changed_on_disk() const;
    // True when the file is gone although it existed when it was loaded.
    bool removed_from_disk() const;

private:
    QString path_;
    DiskSnapshot snapshot_;
    bool matched_ = true;
};

}  // namespace leitkern
