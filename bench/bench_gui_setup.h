#pragma once

#include "app/settings.h"

#include <QElapsedTimer>
#include <QList>
#include <QMainWindow>
#include <QString>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>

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

// Runs `step` `repeats` times and prints the median and the slowest run.
inline void report(const char* what, int repeats, const std::function<void()>& step)
{
    QList<double> times;
    for (int i = 0; i < repeats; ++i) {
        QElapsedTimer timer;
        timer.start();
        step();
        times.append(timer.nsecsElapsed() / 1e6);
    }
    std::sort(times.begin(), times.end());
    std::printf("%-34s median %8.2f ms   max %8.2f ms\n", what, times[times.size() / 2], times.last());
}
