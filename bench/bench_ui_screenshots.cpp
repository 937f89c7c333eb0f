// Screenshots of the main window in both languages at the normal and the minimum size.
// Usage: bench_ui_screenshots ROOT OUTDIR
#include "app/prompter.h"
#include "app/settings.h"
#include "ui/flow_frame.h"
#include "ui/instruction_gui.h"
#include "ui/main_frame.h"
#include "ui/tooltip.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QMainWindow>
#include <QPixmap>
#include <QTemporaryDir>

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
}  // namespace

int main(int argc, char* argv[])
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_ui_screenshots ROOT OUTDIR\n");
        return 2;
    }
    QTemporaryDir settings;
    qputenv("APPDATA", settings.path().toLocal8Bit());
    QApplication app(argc, argv);
    leitkern::initialize_root();
    leitkern::set_instruction_root(QString::fromLocal8Bit(argv[1]), false);
    leitkern::set_root_from_cli(true);
    const QDir out(QString::fromLocal8Bit(argv[2]));

    for (const QString& lang : {QStringLiteral("de"), QStringLiteral("en")}) {
        leitkern::FixedPrompter prompter(false);
        leitkern::InstructionGui::Options options;
        options.prompter = &prompter;
        options.lang = lang;
        leitkern::InstructionGui gui(options);
        QMainWindow* window = gui.window();
        window->show();
        const QList<QPair<QSize, QString>> sizes = {{QSize(1180, 760), QStringLiteral("normal")},
                                                    {QSize(920, 560), QStringLiteral("minimum")}};
        for (const auto& [size, name] : sizes) {
            window->resize(size);
            settle();
            const QString file = out.filePath(QStringLiteral("window-%1-%2.png").arg(lang, name));
            window->grab().save(file);
            std::printf("%s\n", qPrintable(file));
        }
        // The hover help of the first toolbar button.
        if (auto* tip = gui.frame()->toolbar()->findChild<leitkern::Tooltip*>()) {
            tip->show();
            settle();
            if (tip->popup()) {
                const QString file = out.filePath(QStringLiteral("tooltip-%1.png").arg(lang));
                tip->popup()->grab().save(file);
                std::printf("%s\n", qPrintable(file));
            }
            tip->hide();
        }
        // The differences of the first project file, to see both row styles.
        for (int i = 0; i < gui.catalogue().records.size(); ++i) {
            if (!gui.catalogue().records.at(i).is_central()) {
                gui.load_record(i);
                break;
            }
        }
        gui.select_tab(leitkern::tab_key::DIFFERENCES);
        window->resize(1180, 760);
        settle();
        const QString file = out.filePath(QStringLiteral("window-%1-differences.png").arg(lang));
        window->grab().save(file);
        std::printf("%s\n", qPrintable(file));
        // The same file side by side with its perfect version, and the perfect text itself.
        for (const auto& [key, name] :
             {std::pair{leitkern::tab_key::SIDE_BY_SIDE, QStringLiteral("side-by-side")},
              std::pair{leitkern::tab_key::PERFECT, QStringLiteral("perfect")}}) {
            gui.select_tab(key);
            settle();
            const QString shot = out.filePath(QStringLiteral("window-%1-%2.png").arg(lang, name));
            window->grab().save(shot);
            std::printf("%s\n", qPrintable(shot));
        }
    }
    return 0;
}
