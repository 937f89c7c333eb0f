// Time from process start to the first painted main window on an instruction root.
// Usage: bench_ui_startup ROOT   (run it several times; each run is one cold start)
#include "app/prompter.h"
#include "app/settings.h"
#include "ui/instruction_gui.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {
QElapsedTimer since_start;

class FirstPaint : public QObject {
public:
    double at_ms = -1;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && at_ms < 0) {
            at_ms = since_start.nsecsElapsed() / 1e6;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return QObject::eventFilter(watched, event);
    }
};
}  // namespace

int main(int argc, char* argv[])
{
    since_start.start();
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_ui_startup ROOT\n");
        return 2;
    }
    // The run must neither read nor write the user's own settings.
    QTemporaryDir settings;
    qputenv("APPDATA", settings.path().toLocal8Bit());

    QApplication app(argc, argv);
    const double app_ms = since_start.nsecsElapsed() / 1e6;
    leitkern::initialize_root();
    leitkern::set_instruction_root(QString::fromLocal8Bit(argv[1]), false);
    leitkern::set_root_from_cli(true);

    leitkern::FixedPrompter prompter(false);
    leitkern::InstructionGui::Options options;
    options.prompter = &prompter;
    leitkern::InstructionGui gui(options);
    const double built_ms = since_start.nsecsElapsed() / 1e6;

    FirstPaint paint;
    gui.window()->installEventFilter(&paint);
    gui.window()->show();
    app.exec();

    std::printf("records %lld  application %.1f ms  window built %.1f ms  first paint %.1f ms\n",
                static_cast<long long>(gui.catalogue().records.size()), app_ms, built_ms, paint.at_ms);
    return 0;
}
