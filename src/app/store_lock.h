#pragma once

#include "app/settings.h"

#include <QString>

#include <memory>

class QLockFile;

namespace leitkern {

// Serialises every read-modify-write of a root's files and stores, across processes: the
// window and the command line take the same lock file "korrekturen.lock" in the correction
// folder. The lock of a process that ended without releasing it is taken over. A second
// writer waits a short, bounded time, then gets a FileError with a clear message. Within
// one process the lock nests, so an action may call another locked operation.
class StoreLock {
public:
    // Creates the correction folder (refusing links below the root) and takes the lock;
    // then removes stale temporary files of our own naming from it. Throws FileError.
    explicit StoreLock(const RootPaths& paths);
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    static QString lock_file(const RootPaths& paths);
    // How long a second writer waits; tests shorten it.
    static void set_wait_for_tests(int milliseconds);

private:
    QString key_;
    std::unique_ptr<QLockFile> lock_;
};

}  // namespace leitkern
