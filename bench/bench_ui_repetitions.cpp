// The repetitions window on a whole root: how long until its rows are shown, how long the
// user-interface thread was blocked at most meanwhile, and the cost of typing into the filter
// and of a header sort. Usage: bench_ui_repetitions ROOT [REPEATS]   (e.g. a `large` root)
#include "app/prompter.h"
#include "app/settings.h"
#include "bench_gui_setup.h"
#include "ui/instruction_gui.h"
#include "ui/repeat_table_model.h"
#include "ui/repetitions_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMainWindow>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_ui_repetitions ROOT [REPEATS]\n");
        return 2;
    }
    QTemporaryDir settings;
    use_temporary_settings(settings);
    QApplication app(argc, argv);
    open_bench_root(argv[1]);
    const int repeats = argc > 2 ? std::max(1, atoi(argv[2])) : 5;

    leitkern::FixedPrompter prompter(false);
    leitkern::InstructionGui gui(leitkern::InstructionGui::Options{&prompter, QStringLiteral("de")});
    show_bench_window(gui.window());
    QCoreApplication::processEvents();

    // A ticking timer measures how long the event loop could not run. The waits below sleep
    // until an event comes: with a time limit processEvents would not sleep at all, and a
    // busy event loop takes a core from the analysis.
    QElapsedTimer since_tick;
    double longest_stall = 0;
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        longest_stall = std::max(longest_stall, since_tick.nsecsElapsed() / 1e6);
        since_tick.restart();
    });

    leitkern::RepetitionsWindow* window = nullptr;
    // The rows by wording are shown first, while the grouping by meaning runs on.
    QElapsedTimer opened;
    double first_rows = 1e18;
    report("open until rows shown", repeats, [&] {
        if (window)
            window->close();
        QCoreApplication::processEvents();
        opened.start();
        gui.show_repetitions();
        window = gui.repetitions_window();
        const QMetaObject::Connection shown =
            QObject::connect(window, &leitkern::RepetitionsWindow::wording_rows_shown, [&] {
                window->table()->viewport()->repaint();
                first_rows = std::min(first_rows, opened.nsecsElapsed() / 1e6);
            });
        while (window->analysing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        QObject::disconnect(shown);
    });
    std::printf("open until the rows by wording are shown: %.1f ms (best)\n", first_rows);
    report("analyse again until rows shown", repeats, [&] {
        since_tick.start();
        tick.start();
        window->analyse();
        while (window->analysing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        tick.stop();
        window->table()->viewport()->repaint();
    });
    std::printf("rows %lld   longest event-loop stall while analysing %.2f ms\n",
                static_cast<long long>(window->rows().size()), longest_stall);

    // A second request while an analysis runs (a file saved meanwhile): the first one's
    // rows are dropped when it ends, and the second one's shown.
    longest_stall = 0;
    report("analyse twice until rows shown", repeats, [&] {
        since_tick.start();
        tick.start();
        window->analyse();
        QElapsedTimer first;
        first.start();
        while (first.elapsed() < 1000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        window->analyse();
        while (window->analysing())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        tick.stop();
        window->table()->viewport()->repaint();
    });
    std::printf("longest event-loop stall while analysing twice %.2f ms\n", longest_stall);

    const QString typed = QStringLiteral("immer");
    report("filter, one key at a time + paint", repeats, [&] {
        window->filter_field()->clear();
        for (const QChar c : typed) {
            window->filter_field()->insert(QString(c));
            window->table()->viewport()->repaint();
        }
    });
    window->filter_field()->clear();
    int turn = 0;
    report("sort by projects + paint", repeats, [&] {
        window->table()->sortByColumn(leitkern::RepeatTableModel::PROJECTS,
                                      turn++ % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
        window->table()->viewport()->repaint();
    });
    return 0;
}
