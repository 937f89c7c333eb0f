#pragma once

#include <QString>
#include <QStringList>

// Everything that differs between Windows and the other platforms lives here.
namespace leitkern::platform {

// The rules that differ per platform, as pure functions, so the Windows rules can be
// exercised on any machine; the functions below apply them for the running platform.
enum class Os { windows, other };
QString appdata_dir_for(Os os, const QString& appdata_env, const QString& home, const QString& config_dir);
QStringList fixed_drive_candidates_for(Os os);
QString line_end_for(Os os);
bool same_path_for(Os os, const QString& a, const QString& b);
// "de" when the primary language of a Windows language identifier is German.
QString ui_language_from_langid(unsigned langid);

// The folder that holds the program's "assets"/"internal" data folders: the program's own
// folder when they are there (a build folder, a Windows install), else the installed data
// folder relative to it (bin/../share/leitkern), else the program's folder.
QString app_dir();
QString data_dir_for_program_dir(const QString& program_dir);
// Tests point this at the source tree's data folders.
void set_app_dir_for_tests(const QString& dir);

QString home_dir();
// %APPDATA% when set and not empty; elsewhere the user's configuration folder.
QString appdata_dir();
// Fixed candidate roots that exist only on Windows ("E:\codex", "C:\codex").
QStringList fixed_drive_candidates();

// Line end that write_text turns LF into.
QString native_line_end();
// Paths are shown and stored in the platform's own form.
QString native_path(const QString& path);
// Path comparison as the file system does it (case-insensitive on Windows).
bool same_path(const QString& a, const QString& b);

// Standard output and error pass bytes unchanged (Windows would turn LF into CR LF, and
// texts that already carry CR LF into CR CR LF).
void use_binary_standard_streams();

// "de" when the Windows UI language is German; empty when unknown or not Windows.
QString system_ui_language();

// Lowers the calling thread's priority below the window's, for long work in the background;
// threads it starts afterwards inherit it on Linux.
void lower_this_thread_priority();

}  // namespace leitkern::platform
