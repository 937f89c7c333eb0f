/*
 * Removes the write permissions of a file and, for the superuser on Linux, also sets the immutable
 * flag through ioctl. The constructor remembers in immutable_ whether that worked, and the
 * destructor undoes the steps in reverse order.
 */
#include "unwritable.h"

#include <QFile>

#ifdef __linux__
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>
#endif

namespace {

#ifdef __linux__
// Reads the present flags first so that only the immutable bit changes. Returns false if the file
// cannot be opened or the file system refuses the request.
bool set_immutable(const QString& path, bool on)
{
    // O_NONBLOCK keeps the open from waiting for a writer when the path is a named pipe.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
        return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}
#endif

}  // namespace

Unwritable::Unwritable(const QString& path) : path_(path)
{
    QFile::setPermissions(path,
                          QFile::permissions(path) & ~(QFileDevice::WriteOwner | QFileDevice::WriteUser |
                                                       QFileDevice::WriteGroup | QFileDevice::WriteOther));
#ifdef __linux__
    // Here the permission bits alone prove nothing, so ok_ depends on the flag.
    if (::geteuid() == 0) {
        immutable_ = set_immutable(path, true);
        ok_ = immutable_;
        return;
    }
#endif
    ok_ = true;
}

Unwritable::~Unwritable()
{
#ifdef __linux__
    // Must come first: while the flag is set, even the superuser cannot change the permissions.
    if (immutable_)
        set_immutable(path_, false);
#endif
    QFile::setPermissions(path_,
                          QFile::permissions(path_) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
}
