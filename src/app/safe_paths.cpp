/*
 * Tests by text whether a path stays below a folder, looks on disk for links along the way, and
 * deletes folder trees. relative_inside does the text comparison that is_inside,
 * passes_through_link and ensure_no_link build on. No state is kept, so an answer about links
 * holds only for the moment of the call.
 */
#include "app/safe_paths.h"

#include "app/file_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace leitkern {

namespace {

Qt::CaseSensitivity path_case()
{
#ifdef _WIN32
    return Qt::CaseInsensitive;
#else
    return Qt::CaseSensitive;
#endif
}

bool is_link(const QFileInfo& info)
{
#ifdef _WIN32
    return info.isSymLink() || info.isJunction();
#else
    return info.isSymLink();
#endif
}

}  // namespace

QString clean_absolute(const QString& path)
{
    const QString slashed = QDir::fromNativeSeparators(path);
    if (slashed.isEmpty())
        return {};
    return QDir::cleanPath(QDir::isAbsolutePath(slashed) ? slashed
                                                         : QDir::current().absoluteFilePath(slashed));
}

QString relative_inside(const QString& path, const QString& folder)
{
    const QString p = clean_absolute(path);
    QString f = clean_absolute(folder);
    if (p.isEmpty() || f.isEmpty())
        return {};
    // The closing slash keeps a sibling out: "/a/bc" does not start with "/a/b/". A cleaned top
    // folder such as "/" already ends with one.
    if (!f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    // The folder itself is shorter than its slashed form, so it yields an empty result and does
    // not count as inside.
    if (p.size() <= f.size() || !p.startsWith(f, path_case()))
        return {};
    return p.mid(f.size());
}

QString full_path_text(const QString& path)
{
    const QString slashed = QDir::fromNativeSeparators(path);
    if (slashed.isEmpty() || QDir::isAbsolutePath(slashed))
        return path;
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(slashed)));
}

bool is_inside(const QString& path, const QString& folder)
{
    return !relative_inside(path, folder).isEmpty();
}

bool passes_through_link(const QString& path, const QString& folder, bool include_last)
{
    const QString relative = relative_inside(path, folder);
    // A path outside the folder is reported like a link, so callers refuse both with one test.
    if (relative.isEmpty())
        return true;
    QString current = clean_absolute(folder);
    QStringList parts = relative.split(QLatin1Char('/'));
    if (!include_last)
        parts.removeLast();
    for (const QString& part : parts) {
        current += QLatin1Char('/') + part;
        const QFileInfo info(current);
        // Tested before exists(), which follows links and would report a dangling one as missing.
        if (is_link(info))
            return true;
        // Below a missing component nothing exists, so no further link can follow.
        if (!info.exists())
            return false;
    }
    return false;
}

void ensure_no_link(const QString& path, const QString& root)
{
    // Comes first because passes_through_link also returns true for an outside path, which would
    // then get the message about links.
    if (!is_inside(path, root))
        throw FileError(QStringLiteral("%1: liegt außerhalb des Anweisungsordners; nichts geändert")
                            .arg(QDir::toNativeSeparators(path)));
    if (passes_through_link(path, root))
        throw FileError(QStringLiteral("%1: führt über eine Verknüpfung (Link); aus Sicherheitsgründen wird "
                                       "nichts geändert")
                            .arg(QDir::toNativeSeparators(path)));
}

void remove_tree_no_follow(const QString& folder)
{
    const QFileInfo info(folder);
    if (is_link(info) || !info.isDir()) {
        QFile::remove(folder);
        return;
    }
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // The link test must precede isDir(), which is also true for a link to a folder and would
        // lead the recursion into its target.
        if (is_link(entry)) {
            QFile::remove(entry.absoluteFilePath());
        } else if (entry.isDir()) {
            remove_tree_no_follow(entry.absoluteFilePath());
        } else {
#ifdef _WIN32
            // Backups keep the read-only attribute of their original, which blocks deletion.
            QFile::setPermissions(entry.absoluteFilePath(), entry.permissions() | QFileDevice::WriteOwner);
#endif
            QFile::remove(entry.absoluteFilePath());
        }
    }
    // rmdir removes only an empty folder, so one with an entry that could not be deleted stays.
    QDir().rmdir(folder);
}

}  // namespace leitkern
