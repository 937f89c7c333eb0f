/*
 * Replaces files in one step: the new bytes go into a hidden temporary beside the target, are
 * synced, and a rename then puts them in the target's place. Until that rename the target is
 * untouched, and each prepared write must end in a commit or a discard. Copies, moves that cannot
 * rename and output to ordinary files take the same path. Failed reads and writes throw a
 * FileError with the path, while the store reader reports them as a state. Temporaries left by
 * dead processes are recognised by their names and swept.
 */
#include "app/file_io.h"

#include "app/clock.h"
#include "app/file_error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace leitkern {

namespace {

const QString TEMP_MARK = QStringLiteral(".lk-tmp-");

// `written` adds up the bytes of all writes since the fault was set, so a byte fault can strike in
// the second or third file of an operation.
struct FaultState {
    WriteFault fault;
    qint64 written = 0;
};

FaultState& fault_state()
{
    static FaultState state;
    return state;
}

// A one-shot step fault fires once; a byte fault stays, as a full disk stays full.
bool step_fails(WriteFault::Step step)
{
    FaultState& s = fault_state();
    if (s.fault.step != step)
        return false;
    s.fault = WriteFault();
    return true;
}

QString no_space_text()
{
    return QString::fromLocal8Bit(std::strerror(ENOSPC));
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

[[noreturn]] void fail(const QString& path, const QString& why)
{
    throw FileError(QStringLiteral("%1: %2").arg(shown(path), why));
}

// Uses the same name encoding as QFile, so that Qt and std::filesystem mean the same file when a
// name has non-ASCII characters.
std::filesystem::path fs_path(const QString& path)
{
#ifdef _WIN32
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

// Builds names such as ".notes.txt.lk-tmp-4711-a1b2c3". The dot, the mark, the process id and the
// six characters must keep fitting the patterns in is_own_temporary() and
// sweep_stale_temporaries(), or leftovers would stay for good.
QString temporary_name(const QString& folder, const QString& name)
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    QString random;
    for (int i = 0; i < 6; ++i)
        random += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(36)]);
    // The name part is cut so the temporary name stays within the file system's name limit.
    return QDir(folder).filePath(QLatin1Char('.') + name.left(80) + TEMP_MARK +
                                 QString::number(QCoreApplication::applicationPid()) + QLatin1Char('-') +
                                 random);
}

void sync_folder(const QString& folder)
{
#ifndef _WIN32
    // Makes the rename itself durable. Some file systems cannot sync a folder; the rename
    // has happened either way, so this is not reported.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
#else
    Q_UNUSED(folder);
#endif
}

// Forces the content to disk. It has to happen before the rename, or a power loss could leave the
// target's name on incomplete data, and before close(), because it needs the open handle.
bool sync_file(QFile& file)
{
#ifdef _WIN32
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(file.handle()));
    return handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle);
#else
    return ::fsync(file.handle()) == 0;
#endif
}

bool process_alive(qint64 pid)
{
#ifdef _WIN32
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
    if (!process)
        return false;
    DWORD code = 0;
    // A process object can outlive its process while someone holds a handle, so opening it is not
    // enough and the exit code is asked too.
    const bool running = GetExitCodeProcess(process, &code) && code == STILL_ACTIVE;
    CloseHandle(process);
    return running;
#else
    // Signal 0 sends nothing and only tests for the process. EPERM means it exists but belongs to
    // another user. Zero and negative ids would address process groups, so they are ruled out
    // first.
    return pid > 0 && (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM);
#endif
}

// The user bits describe what this process may do (the superuser may write anything), not
// the file's own mode; carrying them over would make copies writable.
QFileDevice::Permissions own_mode(QFileDevice::Permissions permissions)
{
    return permissions & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

}  // namespace

void set_write_fault_for_tests(const WriteFault& fault)
{
    // The byte count starts again at 0, so at_byte counts from this call.
    fault_state() = {fault, 0};
}

PreparedWrite prepare_file_write(const QString& path, const QByteArray& bytes, const FileStamp& stamp)
{
    QString target = path;
    QFileInfo info(path);
    // Writes go through a link to the file behind it; a rename onto the link would replace the
    // link itself. A dangling link has no canonical path and is refused.
    if (info.isSymLink()) {
        target = info.canonicalFilePath();
        if (target.isEmpty())
            fail(path, QStringLiteral("Verknüpfung ohne Ziel"));
        info = QFileInfo(target);
    }
    if (info.exists() && !info.isFile())
        fail(path, QStringLiteral("keine gewöhnliche Datei"));
    // A rename needs write access to the folder, not to the file, so on Unix a read-only file
    // would be replaced without this check.
    if (info.exists() && !info.isWritable())
        fail(path, QStringLiteral("Die Datei ist schreibgeschützt"));

    // A new file gets the mode the process's umask gives; a replaced one keeps its own.
    std::optional<QFileDevice::Permissions> permissions = stamp.permissions;
    if (!permissions && info.exists())
        permissions = own_mode(info.permissions());

    // The temporary lies in the target's own folder, which keeps both on one file system, as a
    // rename requires.
    const QString folder = info.absolutePath();
    QString temporary;
    QFile file;
    // NewOnly never opens an existing file, so a name already taken leads to another try, up to 16
    // in all. Any other open error, such as a missing folder, fails at once.
    for (int attempt = 0; attempt < 16; ++attempt) {
        temporary = temporary_name(folder, info.fileName());
        file.setFileName(temporary);
        if (file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
        if (QFileInfo::exists(temporary) && attempt < 15)
            continue;
        fail(path, file.errorString());
    }
    const PreparedWrite prepared{temporary, target};
    // From here the temporary exists, so each failure must remove it before throwing. The reason
    // comes in as finished text because close() can reset the file's error.
    auto give_up = [&](const QString& why) {
        file.close();
        discard_file_write(prepared);
        fail(path, why);
    };

    FaultState& faults = fault_state();
    qint64 allowed = bytes.size();
    bool full = false;
    // With at_byte 100, a first file of 80 bytes passes. A second of 50 would reach 130, so 20
    // bytes are written and then the disk counts as full. Later non-empty writes get 0 bytes and
    // fail as well.
    if (faults.fault.step == WriteFault::Step::Write && faults.fault.at_byte >= 0 &&
        faults.written + allowed > faults.fault.at_byte) {
        allowed = std::max<qint64>(0, faults.fault.at_byte - faults.written);
        full = true;
    }
    if (allowed > 0 && file.write(bytes.constData(), allowed) != allowed)
        give_up(file.errorString());
    faults.written += allowed;
    if (full)
        give_up(no_space_text());
    if (!file.flush() || step_fails(WriteFault::Step::Flush))
        give_up(file.errorString().isEmpty() || file.error() == QFileDevice::NoError ? no_space_text()
                                                                                     : file.errorString());
    // Set after the last write, since writing would change the modification time again.
    if (stamp.modified && !file.setFileTime(*stamp.modified, QFileDevice::FileModificationTime))
        give_up(file.errorString());
    // Set on the open file, before it takes the target's place; the open descriptor still
    // writes when the mode is read-only.
    if (permissions && !file.setPermissions(*permissions))
        give_up(file.errorString());
    if (!sync_file(file) || step_fails(WriteFault::Step::Sync))
        give_up(QString::fromLocal8Bit(std::strerror(errno ? errno : EIO)));
    file.close();
    if (file.error() != QFileDevice::NoError)
        give_up(file.errorString());
    return prepared;
}

// Uses up the prepared write: it either takes the target's place or is deleted, and on failure the
// target keeps its old content.
void commit_file_write(const PreparedWrite& prepared)
{
    if (step_fails(WriteFault::Step::Rename)) {
        discard_file_write(prepared);
        fail(prepared.target, QString::fromLocal8Bit(std::strerror(EIO)));
    }
    std::error_code error;
    // The form with an error code does not throw for a failed rename, so the temporary can be
    // removed and the failure reported as a FileError.
    std::filesystem::rename(fs_path(prepared.temporary), fs_path(prepared.target), error);
    if (error) {
        discard_file_write(prepared);
        fail(prepared.target, QString::fromLocal8Bit(error.message().c_str()));
    }
    sync_folder(QFileInfo(prepared.target).absolutePath());
}

void discard_file_write(const PreparedWrite& prepared)
{
    if (prepared.temporary.isEmpty())
        return;
    // The temporary may already carry a read-only mode, and Windows refuses to delete such a file.
    QFile::setPermissions(prepared.temporary, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QFile::remove(prepared.temporary);
}

void write_file_atomic(const QString& path, const QByteArray& bytes, const FileStamp& stamp)
{
    commit_file_write(prepare_file_write(path, bytes, stamp));
}

void write_file_atomic(const QString& path, const QByteArray& bytes)
{
    write_file_atomic(path, bytes, FileStamp());
}

// A rename fails between two file systems, and the content is then copied. The copy throws on
// failure, so the source is removed only once the target is in place.
void move_file_over(const QString& source, const QString& target)
{
    std::error_code error;
    std::filesystem::rename(fs_path(source), fs_path(target), error);
    if (!error) {
        sync_folder(QFileInfo(target).absolutePath());
        return;
    }
    copy_file_preserving(source, target, true);
    QFile::remove(source);
}

QByteArray read_rewritable_bytes(const QString& path, qint64 max_bytes)
{
    const QFileInfo info(path);
    // Checked before reading, so an oversized file is not loaded into memory.
    if (info.isFile() && info.size() > max_bytes)
        fail(path,
             QStringLiteral("Die Datei ist mit %1 Bytes größer als die Grenze von %2 Bytes und wird nicht "
                            "umgeschrieben; nichts geändert")
                 .arg(info.size())
                 .arg(max_bytes));
    QByteArray bytes = read_file_bytes(path);
    if (bytes.contains('\0'))
        fail(path,
             QStringLiteral("Die Datei enthält NUL-Bytes (etwa UTF-16- oder UTF-32-Text) und kann nicht "
                            "unverändert zurückgeschrieben werden; nichts geändert"));
    return bytes;
}

QByteArray read_file_bytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(path, file.errorString());
    QByteArray bytes = file.readAll();
    // readAll() returns what it got before an error, so a partial result can only be told by the
    // error state.
    if (file.error() != QFileDevice::NoError)
        fail(path, file.errorString());
    return bytes;
}

PreparedWrite prepare_file_copy(const QString& source, const QString& target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        fail(source, in.errorString());
    // The size is taken before reading, to be compared with the number of bytes that arrive.
    const qint64 expected = in.size();
    const QByteArray bytes = in.readAll();
    if (in.error() != QFileDevice::NoError)
        fail(source, in.errorString());
    // A regular file that changed size while it was read would give a torn copy.
    if (QFileInfo(source).isFile() && bytes.size() != expected)
        fail(source, QStringLiteral("Die Datei wurde während des Lesens verändert"));
    // The source's time and mode travel with the copy. Because the stamp has permissions, an
    // existing target's own mode is not kept.
    FileStamp stamp;
    stamp.modified = QFileInfo(source).lastModified();
    stamp.permissions = own_mode(in.permissions());
    in.close();
    return prepare_file_write(target, bytes, stamp);
}

void copy_file_preserving(const QString& source, const QString& target, bool overwrite)
{
    const QFileInfo target_info(target);
    // exists() follows links and is false for a dangling one, so the link itself is tested too.
    if (!overwrite && (target_info.exists() || target_info.isSymLink()))
        fail(target, QStringLiteral("Es gibt schon eine Datei unter diesem Namen; sie wird nicht ersetzt"));
    commit_file_write(prepare_file_copy(source, target));
}

void make_dirs(const QString& path)
{
    if (QFileInfo(path).isDir())
        return;
    if (!QDir().mkpath(path))
        fail(path, QStringLiteral("Ordner kann nicht angelegt werden"));
}

void remove_file(const QString& path)
{
    const QFileInfo info(path);
    // A missing file counts as removed, so a second call does nothing. A dangling link is still
    // removed.
    if (!info.exists() && !info.isSymLink())
        return;
    QFile file(path);
    if (!file.remove())
        fail(path, file.errorString());
}

void write_output_file(const QString& path, const QByteArray& bytes)
{
    if (path == QLatin1String("-")) {
        const size_t n = static_cast<size_t>(bytes.size());
        // The flush brings out errors that buffering would otherwise hide until the program ends.
        if (std::fwrite(bytes.constData(), 1, n, stdout) != n || std::fflush(stdout) != 0)
            fail(QStringLiteral("-"), QString::fromLocal8Bit(std::strerror(errno ? errno : EIO)));
        return;
    }
#ifndef _WIN32
    struct stat st {};
    const QByteArray name = QFile::encodeName(path);
    // Pipes, character devices and sockets are written directly, because prepare_file_write()
    // accepts only regular files. stat() follows links, so a link to a device counts as the
    // device.
    if (::stat(name.constData(), &st) == 0 &&
        (S_ISFIFO(st.st_mode) || S_ISCHR(st.st_mode) || S_ISSOCK(st.st_mode))) {
        const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC);
        if (fd < 0)
            fail(path, QString::fromLocal8Bit(std::strerror(errno)));
        const char* data = bytes.constData();
        qint64 left = bytes.size();
        while (left > 0) {
            // write() may take less than asked. If a pipe takes 65536 of 100000 bytes, the loop
            // goes on with the remaining 34464.
            const ssize_t n = ::write(fd, data, static_cast<size_t>(left));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                // Saved first because close() can overwrite errno; a return of 0 sets none, so a
                // general I/O error stands in.
                const int saved = n < 0 ? errno : EIO;
                ::close(fd);
                fail(path, QString::fromLocal8Bit(std::strerror(saved)));
            }
            data += n;
            left -= n;
        }
        if (::close(fd) != 0 && errno != EINTR)
            fail(path, QString::fromLocal8Bit(std::strerror(errno)));
        return;
    }
#endif
    write_file_atomic(path, bytes);
}

// Does not throw for an unreadable file. If nothing has the name, the result comes back as
// constructed; otherwise it is set to Damaged early, so that each later return reports that until
// the read has succeeded.
StoreBytes read_store_bytes(const QString& path, qint64 max_bytes)
{
    StoreBytes result;
#ifdef _WIN32
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink())
        return result;
    result.state = StoreBytes::State::Damaged;
    if (info.isSymLink() || info.isJunction() || !info.isFile() || info.size() > max_bytes)
        return result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return result;
    // One byte more than allowed is asked for, so a file that grew past the limit after the size
    // check is noticed.
    QByteArray bytes = file.read(max_bytes + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > max_bytes)
        return result;
#else
    // Without O_NONBLOCK a FIFO put in place of a store file would block the open forever;
    // O_NOFOLLOW refuses a link, also a dangling one.
    const int fd =
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno != ENOENT)
            result.state = StoreBytes::State::Damaged;
        return result;
    }
    result.state = StoreBytes::State::Damaged;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > max_bytes) {
        ::close(fd);
        return result;
    }
    QByteArray bytes;
    // The spare byte leaves room to meet the end of the file. With a limit and a size of 100 the
    // buffer holds 101, and a file that has grown since fills it and is refused.
    bytes.resize(static_cast<qsizetype>(st.st_size) + 1);
    qint64 total = 0;
    while (total < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + total, static_cast<size_t>(bytes.size() - total));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ::close(fd);
            return result;
        }
        if (n == 0)
            break;
        total += n;
    }
    ::close(fd);
    if (total > max_bytes)
        return result;
    // Drops the spare byte, and more if the file shrank meanwhile.
    bytes.resize(total);
#endif
    result.state = StoreBytes::State::Read;
    result.bytes = std::move(bytes);
    return result;
}

// Renames the file within its folder and returns the new path: "notes.json" becomes
// "notes-defekt-20260605-140322.json". The content is kept, and the old name is free for a new
// file.
QString set_damaged_aside(const QString& path)
{
    const QFileInfo info(path);
    // A folder under a store file's name was made on purpose; it is not moved.
    if (info.isDir() && !info.isSymLink())
        fail(path, QStringLiteral("ist ein Ordner, keine Datei"));
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString base =
        QDir(info.absolutePath())
            .filePath(info.completeBaseName() + QStringLiteral("-defekt-") + file_stamp(now_local()));
    QString aside = base + suffix;
    // A second file within the same second gets "-2", then "-3". Dangling links count as taken,
    // because a rename would replace them.
    for (int n = 2; QFileInfo::exists(aside) || QFileInfo(aside).isSymLink(); ++n)
        aside = base + QStringLiteral("-%1").arg(n) + suffix;
    std::error_code error;
    std::filesystem::rename(fs_path(path), fs_path(aside), error);
    if (error)
        fail(path, QString::fromLocal8Bit(error.message().c_str()));
    return QDir::toNativeSeparators(aside);
}

bool is_own_temporary(const QString& file_name)
{
    static const QRegularExpression pattern(QStringLiteral("^\\..*\\.lk-tmp-[0-9]+-[a-z0-9]{6}$"));
    return pattern.match(file_name).hasMatch();
}

int sweep_stale_temporaries(const QString& folder)
{
    static const QRegularExpression pid_pattern(QStringLiteral("\\.lk-tmp-([0-9]+)-[a-z0-9]{6}$"));
    int removed = 0;
    // The names start with a dot, so Unix lists them only with the Hidden flag. The wildcard is
    // loose; the exact pattern below decides what may be deleted.
    const QFileInfoList entries =
        QDir(folder).entryInfoList({QStringLiteral(".*") + TEMP_MARK + QLatin1Char('*')},
                                   QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (!is_own_temporary(entry.fileName()))
            continue;
        const qint64 pid = pid_pattern.match(entry.fileName()).captured(1).toLongLong();
        // Our own process writes on this one thread, so a temporary of ours seen here is
        // left over from an operation that was cut short.
        if (pid != QCoreApplication::applicationPid() && process_alive(pid))
            continue;
        QFile::setPermissions(entry.absoluteFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Only successful deletions are counted; a file that cannot be removed stays for the next
        // sweep.
        if (QFile::remove(entry.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

}  // namespace leitkern
