#include "app/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#endif

#include <cstdio>

namespace leitkern::platform {

namespace {
QString& app_dir_override()
{
    static QString dir;
    return dir;
}
}  // namespace

QString app_dir()
{
    if (!app_dir_override().isEmpty())
        return app_dir_override();
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    return QDir::currentPath();
}

void set_app_dir_for_tests(const QString& dir)
{
    app_dir_override() = dir;
}

QString home_dir()
{
    return QDir::homePath();
}

QString appdata_dir()
{
    const QString value = qEnvironmentVariable("APPDATA");
    if (!value.isEmpty())
        return value;
#ifdef _WIN32
    return QDir(home_dir()).filePath(QStringLiteral("AppData/Roaming"));
#else
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return config.isEmpty() ? QDir(home_dir()).filePath(QStringLiteral(".config")) : config;
#endif
}

QStringList fixed_drive_candidates()
{
#ifdef _WIN32
    return {QStringLiteral("E:\\codex"), QStringLiteral("C:\\codex")};
#else
    return {};
#endif
}

QString native_line_end()
{
#ifdef _WIN32
    return QStringLiteral("\r\n");
#else
    return QStringLiteral("\n");
#endif
}

QString native_path(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

bool same_path(const QString& a, const QString& b)
{
#ifdef _WIN32
    return QDir::cleanPath(a).compare(QDir::cleanPath(b), Qt::CaseInsensitive) == 0;
#else
    return QDir::cleanPath(a) == QDir::cleanPath(b);
#endif
}

void use_binary_standard_streams()
{
#ifdef _WIN32
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
#endif
}

QString system_ui_language()
{
#ifdef _WIN32
    const LANGID id = GetUserDefaultUILanguage();
    if ((id & 0x3FF) == 0x07)
        return QStringLiteral("de");
#endif
    return {};
}

}  // namespace leitkern::platform
