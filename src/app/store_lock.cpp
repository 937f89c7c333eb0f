#include "app/store_lock.h"

#include "app/file_error.h"
#include "app/file_io.h"
#include "app/safe_paths.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>

namespace leitkern {

namespace {

constexpr int DEFAULT_WAIT_MS = 10000;

int& wait_ms()
{
    static int value = DEFAULT_WAIT_MS;
    return value;
}

QHash<QString, int>& held()
{
    static QHash<QString, int> locks;
    return locks;
}

}  // namespace

QString StoreLock::lock_file(const RootPaths& paths)
{
    return QDir(paths.correction_dir).filePath(QStringLiteral("korrekturen.lock"));
}

void StoreLock::set_wait_for_tests(int milliseconds)
{
    wait_ms() = milliseconds < 0 ? DEFAULT_WAIT_MS : milliseconds;
}

StoreLock::StoreLock(const RootPaths& paths) : key_(clean_absolute(lock_file(paths)))
{
    if (held().value(key_) > 0) {
        ++held()[key_];
        return;
    }
    ensure_no_link(paths.correction_dir, paths.root);
    make_dirs(paths.correction_dir);
    ensure_no_link(lock_file(paths), paths.root);
    // A process killed between creating the lock file and writing its id into it leaves an
    // empty file that no process check can judge; Qt writes the id at once, so an empty lock
    // file seconds old is such a leftover.
    const QFileInfo existing(lock_file(paths));
    if (existing.isFile() && existing.size() == 0 &&
        existing.lastModified().msecsTo(QDateTime::currentDateTime()) > 2000)
        QFile::remove(lock_file(paths));
    lock_ = std::make_unique<QLockFile>(lock_file(paths));
    // Only a lock whose process is gone counts as stale, never one that is merely old: a
    // correction of a large file may take a while.
    lock_->setStaleLockTime(0);
    if (!lock_->tryLock(wait_ms())) {
        const QLockFile::LockError error = lock_->error();
        lock_.reset();
        if (error == QLockFile::LockFailedError)
            throw FileError(QStringLiteral("%1: Ein anderer Vorgang ändert gerade diesen Anweisungsordner "
                                           "(Fenster oder leitkern-cli). Bitte gleich noch einmal versuchen.")
                                .arg(QDir::toNativeSeparators(lock_file(paths))));
        throw FileError(QStringLiteral("%1: Sperrdatei kann nicht angelegt werden")
                            .arg(QDir::toNativeSeparators(lock_file(paths))));
    }
    held()[key_] = 1;
    sweep_stale_temporaries(paths.correction_dir);
}

StoreLock::~StoreLock()
{
    if (--held()[key_] > 0)
        return;
    held().remove(key_);
    if (lock_)
        lock_->unlock();
}

}  // namespace leitkern
