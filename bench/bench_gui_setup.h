#pragma once

#include "app/settings.h"

#include <QMainWindow>
#include <QString>
#include <QTemporaryDir>

// Keeps a run off the user's own settings; call before the QApplication exists.
inline void use_temporary_settings(const QTemporaryDir& dir)
{
    qputenv("APPDATA", dir.path().toLocal8Bit());
}

// The root named on the command line, as the program opens it.
inline void open_bench_root(const char* root)
{
    leitkern::initialize_root();
    leitkern::set_instruction_root(QString::fromLocal8Bit(root), false);
    leitkern::set_root_from_cli(true);
}

// The window size every UI figure and screenshot is taken at.
inline void show_bench_window(QMainWindow* window)
{
    window->resize(1180, 760);
    window->show();
}
