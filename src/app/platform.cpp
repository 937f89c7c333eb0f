/*
 * Answers platform questions in two layers: functions ending in _for take the system as a
 * parameter and decide from their arguments, while the short-named ones pass in HOST and the real
 * environment. The program's folder is found by probing for data folders unless an override is
 * set. Stream modes, UI language and thread priority depend on system calls and are chosen at
 * compile time instead.
 */
#include "app/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#elif defined(Q_OS_LINUX)
#include <sys/resource.h>
#include <unistd.h>
#endif

#include <cstdio>

namespace leitkern::platform {

namespace {

#ifdef _WIN32
constexpr Os HOST = Os::windows;
#else
constexpr Os HOST = Os::other;
#endif

// Where an installed tree keeps the data folders, seen from the program's folder.
#ifndef LEITKERN_DATA_FROM_BIN
#define LEITKERN_DATA_FROM_BIN "../share/leitkern"
#endif

// A function-local static is built on first use, so the override works whatever the order of
// static initialisation. Empty means no override.
QString& app_dir_override()
{
    static QString dir;
    return dir;
}

// One of the two folders is enough to accept a candidate.
bool holds_data(const QDir& dir)
{
    return dir.exists(QStringLiteral("assets")) || dir.exists(QStringLiteral("internal"));
}

}  // namespace

QString appdata_dir_for(Os os, const QString& appdata_env, const QString& home, const QString& config_dir)
{
    // A set variable wins on every system, not just on Windows.
    if (!appdata_env.isEmpty())
        return appdata_env;
    if (os == Os::windows)
        return QDir(home).filePath(QStringLiteral("AppData/Roaming"));
    return config_dir.isEmpty() ? QDir(home).filePath(QStringLiteral(".config")) : config_dir;
}

QStringList fixed_drive_candidates_for(Os os)
{
    if (os == Os::windows)
        return {QStringLiteral("E:\\codex"), QStringLiteral("C:\\codex")};
    return {};
}

QString line_end_for(Os os)
{
    return os == Os::windows ? QStringLiteral("\r\n") : QStringLiteral("\n");
}

// Compares text only, without touching the disk, so links are not resolved and the files need not
// exist. For Windows, "C:\Codex\a\..\b" equals "c:/codex/b"; elsewhere a backslash is an ordinary
// character and case counts.
bool same_path_for(Os os, const QString& a, const QString& b)
{
    if (os == Os::other)
        return QDir::cleanPath(a) == QDir::cleanPath(b);
    // Both separators count on Windows, whichever platform runs this.
    const auto clean = [](QString p) {
        return QDir::cleanPath(p.replace(QLatin1Char('\\'), QLatin1Char('/')));
    };
    return clean(a).compare(clean(b), Qt::CaseInsensitive) == 0;
}

QString ui_language_from_langid(unsigned langid)
{
    // The low ten bits hold the primary language, the rest the regional variant: 0x0407 and 0x0C07
    // both mask to 0x07 and give "de", while 0x0409 masks to 0x09 and gives an empty text.
    return (langid & 0x3FF) == 0x07 ? QStringLiteral("de") : QString();
}

QString data_dir_for_program_dir(const QString& program_dir)
{
    const QDir beside(program_dir);
    if (holds_data(beside))
        return program_dir;
    // The relative step is resolved against the program's folder, not the working directory:
    // /usr/bin leads to /usr/share/leitkern by default.
    const QDir installed(QDir::cleanPath(beside.filePath(QStringLiteral(LEITKERN_DATA_FROM_BIN))));
    if (holds_data(installed))
        return installed.path();
    return program_dir;
}

QString app_dir()
{
    if (!app_dir_override().isEmpty())
        return app_dir_override();
    // Qt knows the program's folder only once an application object exists; before that the
    // current directory stands in.
    return data_dir_for_program_dir(QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                                 : QDir::currentPath());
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
    return appdata_dir_for(HOST, qEnvironmentVariable("APPDATA"), home_dir(),
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
}

QStringList fixed_drive_candidates()
{
    return fixed_drive_candidates_for(HOST);
}

QString native_line_end()
{
    return line_end_for(HOST);
}

QString native_path(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

bool same_path(const QString& a, const QString& b)
{
    return same_path_for(HOST, a, b);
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
    return ui_language_from_langid(GetUserDefaultUILanguage());
#else
    return {};
#endif
}

void lower_this_thread_priority()
{
#ifdef _WIN32
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
#elif defined(Q_OS_LINUX)
    // A nice value is the thread's own on Linux; one already lower is kept, and a failure
    // leaves the priority as it was.
    constexpr int BACKGROUND_NICE = 10;
    const id_t self = id_t(::gettid());
    // A thread already at 15 stays there, since setting 10 would raise its priority.
    if (::getpriority(PRIO_PROCESS, self) < BACKGROUND_NICE)
        ::setpriority(PRIO_PROCESS, self, BACKGROUND_NICE);
#endif
}

}  // namespace leitkern::platform
