// How long the window stops answering during the long actions of the window: the audit
// export, a full refresh and opening a large file.
// Usage: bench_ui_busy ROOT [FILE]   (a `medium` root from make_root.py; FILE: a large file
// of the root to open, by default its AGENTS.md). Run it under a real display (xvfb-run).
// For each action it prints the wall time and the longest gap between two ticks of a 10 ms
// timer on the window's thread: first with the work done on that thread, as a plain call of
// the core does, then through the window's own action.
#include "app/prompter.h"
#include "app/settings.h"
#include "bench_gui_setup.h"
#include "catalogue/catalogue.h"
#include "contrast/audit.h"
#include "ui/contrast_table.h"
#include "ui/contrast_view.h"
#include "ui/file_tree.h"
#include "ui/instruction_gui.h"
#include "ui/perfect_view.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

class SavePrompter : public leitkern::FixedPrompter {
public:
    explicit SavePrompter(QString target) : FixedPrompter(true), target_(std::move(target)) {}
    QString choose_save_file(const QString&, const QString&, const QString&, const QString&,
                             const QStringList&) override
    {
        return target_;
    }

private:
    QString target_;
};

void measure(const char* what, const std::function<void()>& action)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    QCoreApplication::processEvents();
    clock.start();
    tick.start(10);
    // The first tick can only come from inside the action's own event loop, if it has one.
    QTimer::singleShot(0, &tick, [&] {
        action();
        const qint64 total = clock.elapsed();
        longest = std::max(longest, total - last);
        std::printf("%-44s wall %6lld ms   longest stall %6lld ms\n", what, static_cast<long long>(total),
                    static_cast<long long>(longest));
        QCoreApplication::exit();
    });
    QCoreApplication::exec();
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_ui_busy ROOT [FILE]\n");
        return 2;
    }
    QTemporaryDir settings;
    use_temporary_settings(settings);
    QApplication app(argc, argv);
    open_bench_root(argv[1]);
    const QString large = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                   : QDir(QString::fromLocal8Bit(argv[1])).filePath("AGENTS.md");
    QTemporaryDir out;
    const QString target = out.filePath(QStringLiteral("bericht.csv"));

    SavePrompter prompter(target);
    leitkern::InstructionGui gui(leitkern::InstructionGui::Options{&prompter, QStringLiteral("de")});
    show_bench_window(gui.window());
    gui.select_tab(leitkern::tab_key::SIDE_BY_SIDE);
    const int index = leitkern::find_record(gui.catalogue(), large);
    if (index < 0) {
        std::fprintf(stderr, "not in the catalogue: %s\n", qPrintable(large));
        return 2;
    }
    std::printf("records %lld, large file %lld characters\n",
                static_cast<long long>(gui.catalogue().records.size()),
                static_cast<long long>(gui.catalogue().records[index].text.size()));

    measure("audit export, core on the window thread", [&] {
        leitkern::audit_report(leitkern::audit_rows(gui.catalogue().records, leitkern::ROOT(), "de"), "csv",
                               "de");
    });
    measure("audit export, window action", [&] { gui.export_audit_report(QStringLiteral("csv")); });
    measure("refresh, core on the window thread",
            [&] { leitkern::build_catalogue(leitkern::ROOT(), leitkern::CatalogueContent::Deferred); });
    measure("refresh, window action", [&] { gui.refresh_all_data(); });
    measure("open large file, core on the window thread", [&] {
        leitkern::ContrastTable* table = gui.contrast_view()->table();
        leitkern::ContrastView::prepare(gui.catalogue().records[index], table->font(), table->wrap_length());
        leitkern::PerfectView::prepare(gui.catalogue().records[index]);
    });
    measure("open large file, window action", [&] { Q_EMIT gui.tree()->entry_selected(index); });
    std::printf("status: %s\n", qPrintable(gui.status_text()));
    return 0;
}
