// Screenshots of every tab of the main window, of the About window and of the repetitions
// window in one language.
// Usage: bench_ui_screenshots ROOT LANG OUTDIR [WIDTHxHEIGHT]
// Writes OUTDIR/<tab key>.png for the nine tabs, OUTDIR/about.png when "Info" opens a
// window of its own and OUTDIR/repetitions.png of the repetitions window with its first row
// selected. Run offscreen or under xvfb-run.
#include "app/prompter.h"
#include "app/settings.h"
#include "bench_gui_setup.h"
#include "catalogue/catalogue.h"
#include "ui/instruction_gui.h"
#include "ui/repetitions_window.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMainWindow>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {
void settle()
{
    // The wrapping bars lay out when idle and may change the layout once more.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

void save(QWidget* widget, const QDir& out, const QString& name)
{
    const QString file = out.filePath(name + QStringLiteral(".png"));
    if (widget->grab().save(file))
        std::printf("%s\n", qPrintable(file));
    else
        std::fprintf(stderr, "could not write %s\n", qPrintable(file));
}

// The first top-level window besides the main window, if any is open.
QWidget* other_window(const QWidget* main)
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget != main && widget->isVisible() && widget->isWindow())
            return widget;
    }
    return nullptr;
}
}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_ui_screenshots ROOT LANG OUTDIR [WIDTHxHEIGHT]\n");
        return 2;
    }
    QTemporaryDir settings;
    use_temporary_settings(settings);
    QApplication app(argc, argv);
    open_bench_root(argv[1]);
    const QString lang = QString::fromLocal8Bit(argv[2]);
    const QDir out(QString::fromLocal8Bit(argv[3]));
    if (!QDir().mkpath(out.path())) {
        std::fprintf(stderr, "cannot create %s\n", argv[3]);
        return 2;
    }

    leitkern::FixedPrompter prompter(false);
    leitkern::InstructionGui gui(leitkern::InstructionGui::Options{&prompter, lang});
    QMainWindow* window = gui.window();
    show_bench_window(window);
    if (argc > 4) {
        const QStringList size = QString::fromLocal8Bit(argv[4]).split(QLatin1Char('x'));
        if (size.size() == 2 && size[0].toInt() > 0 && size[1].toInt() > 0)
            window->resize(size[0].toInt(), size[1].toInt());
    }
    settle();

    // A project file shows both row styles of the differences and a fuller side by side.
    for (int i = 0; i < gui.catalogue().records.size(); ++i) {
        if (!gui.catalogue().records.at(i).is_central()) {
            gui.load_record(i);
            break;
        }
    }
    for (const QString& key :
         {leitkern::tab_key::EDIT, leitkern::tab_key::DIFFERENCES, leitkern::tab_key::CONTRADICTIONS,
          leitkern::tab_key::QUESTIONS, leitkern::tab_key::PERFECT, leitkern::tab_key::PROPOSALS,
          leitkern::tab_key::PROPOSAL_INSTRUCTION, leitkern::tab_key::HELP,
          leitkern::tab_key::SIDE_BY_SIDE}) {
        gui.select_tab(key);
        settle();
        save(window, out, key);
    }

    // "Info" may open a modal window; it is photographed and closed from the event loop.
    bool about = false;
    QTimer::singleShot(300, &app, [&] {
        if (QWidget* dialog = other_window(window)) {
            save(dialog, out, QStringLiteral("about"));
            about = true;
            dialog->close();
        }
    });
    gui.show_info();
    settle();
    if (!about)
        std::fprintf(stderr, "no About window: about.png skipped\n");

    gui.show_repetitions();
    leitkern::RepetitionsWindow* repetitions = gui.repetitions_window();
    QElapsedTimer waited;
    waited.start();
    while (repetitions->analysing() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    if (!repetitions->rows().isEmpty())
        repetitions->select_row(repetitions->rows().first().id);
    settle();
    save(repetitions, out, QStringLiteral("repetitions"));
    return 0;
}
