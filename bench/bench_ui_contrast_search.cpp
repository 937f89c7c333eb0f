// Types a search into the side-by-side view, one keystroke at a time, and measures each
// re-render including the repaint of the table. Runs on a copy of the root's central files
// plus a large and a typical project file, so the window builds quickly.
// Usage: bench_ui_contrast_search ROOT [LARGE_FILE] [TYPICAL_FILE] [QUERY] [SCREENSHOT.png]
// (files relative to ROOT; defaults fit `make_root.py --size huge`).
#include "app/constants.h"
#include "app/prompter.h"
#include "app/settings.h"
#include "catalogue/catalogue.h"
#include "contrast/contrast.h"
#include "ui/contrast_table.h"
#include "ui/contrast_view.h"
#include "ui/instruction_gui.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMainWindow>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <numeric>

using namespace leitkern;

namespace {

// Creates the missing directories below `to_root` first, because QFile::copy does not:
// "TrayUhr/AGENTS.md" needs TrayUhr to exist. QFile::copy also refuses to overwrite, so copying
// the same relative path a second time returns false.
bool copy_into(const QString& from_root, const QString& to_root, const QString& relative)
{
    const QString target = QDir(to_root).filePath(relative);
    QDir().mkpath(QFileInfo(target).absolutePath());
    return QFile::copy(QDir(from_root).filePath(relative), target);
}

double ms_since(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

// All times are in milliseconds. `keys` holds one entry per change of the search text, in the
// order the changes were made.
struct Figures {
    qsizetype bytes = 0;
    qsizetype rows = 0;
    double load_ms = 0;
    double engine_ms = 0;
    QList<double> keys;
};

// `path` must be in the catalogue, since the index is used unchecked; main tests this beforehand.
// The record stays loaded in the window afterwards.
Figures measure(InstructionGui& gui, const QString& path, const QString& query)
{
    Figures f;
    f.bytes = QFileInfo(path).size();
    ContrastView& view = *gui.contrast_view();
    QWidget* viewport = view.table()->viewport();
    // An empty field keeps the load below unfiltered and makes the first typed character a real
    // change; QLineEdit sends no textChanged when the text stays the same.
    view.search_edit()->clear();

    const int index = find_record(gui.catalogue(), path);
    QElapsedTimer t;
    t.start();
    // Computed only for its time, apart from the window, so the report can show how much of the
    // load is not the engine.
    const QList<ContrastRow> rows = semantic_contrast_rows(gui.catalogue().records[index]);
    f.engine_ms = ms_since(t);

    t.restart();
    gui.load_record(index);
    // repaint() paints before it returns, while update() would only queue the paint and leave its
    // cost out of the measured time.
    viewport->repaint();
    f.load_ms = ms_since(t);
    f.rows = view.shown_rows().size();

    // Type the query, then delete it again with backspace.
    QStringList steps;
    for (qsizetype i = 1; i <= query.size(); ++i)
        steps << query.left(i);
    // Starts one below the full length because the full query was the last step typed, and ends at
    // the empty text. "abc" gives a, ab, abc, ab, a and "", so n characters make 2n steps.
    for (qsizetype i = query.size() - 1; i >= 0; --i)
        steps << query.left(i);
    for (const QString& text : std::as_const(steps)) {
        t.restart();
        view.search_edit()->setText(text);
        viewport->repaint();
        f.keys << ms_since(t);
    }
    return f;
}

void report(const char* label, const QString& relative, const Figures& f, double goal)
{
    // An empty query yields no steps; the divisor of at least 1 then gives a mean of 0 instead of
    // dividing by zero.
    const double mean =
        std::accumulate(f.keys.begin(), f.keys.end(), 0.0) / std::max<qsizetype>(1, f.keys.size());
    const double worst = f.keys.isEmpty() ? 0 : *std::max_element(f.keys.begin(), f.keys.end());
    QList<double> sorted = f.keys;
    std::sort(sorted.begin(), sorted.end());
    // With an even count this is the upper of the two middle values: 34 keystrokes take index 17,
    // the 18th smallest.
    const double median = sorted.isEmpty() ? 0 : sorted[sorted.size() / 2];
    std::printf("%-8s %s\n", label, qPrintable(relative));
    std::printf(
        "         %lld bytes, %lld rows; load with first render %.1f ms (contrast engine alone %.1f ms)\n",
        static_cast<long long>(f.bytes), static_cast<long long>(f.rows), f.load_ms, f.engine_ms);
    // The verdict depends on the slowest keystroke, not the mean, and is only printed; the exit
    // code does not change.
    std::printf("         %lld keystrokes: mean %.2f ms, median %.2f ms, max %.2f ms (goal < %.0f ms) %s\n",
                static_cast<long long>(f.keys.size()), mean, median, worst, goal,
                worst < goal ? "OK" : "MISSED");
}

}  // namespace

int main(int argc, char* argv[])
{
    // Must come before QApplication, which picks its platform plugin on construction. A value
    // already set by the caller wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(
            stderr,
            "usage: bench_ui_contrast_search ROOT [LARGE_FILE] [TYPICAL_FILE] [QUERY] [SCREENSHOT.png]\n");
        return 2;
    }
    const QString source = QString::fromLocal8Bit(argv[1]);
    const QString large = argc > 2 ? QString::fromLocal8Bit(argv[2])
                                   : QStringLiteral("kassenbuch-web/docs/grenzwert-anweisung.md");
    const QString typical = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("TrayUhr/AGENTS.md");
    const QString query = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("kritische details");

    QTemporaryDir settings;
    QTemporaryDir root;
    qputenv("APPDATA", settings.path().toUtf8());
    for (const QString& name : CENTRAL_FILE_NAMES) {
        // A central file may be absent from the root and is skipped, whereas the two project files
        // below are required.
        if (QFileInfo::exists(QDir(source).filePath(name)))
            copy_into(source, root.path(), name);
    }
    if (!copy_into(source, root.path(), large) || !copy_into(source, root.path(), typical)) {
        std::fprintf(stderr, "cannot copy %s or %s from %s\n", qPrintable(large), qPrintable(typical),
                     qPrintable(source));
        return 1;
    }

    set_root_from_cli(true);
    set_instruction_root(root.path(), false);
    // Declared before the window that receives its pointer, so it is destroyed after it.
    FixedPrompter prompter(true);
    InstructionGui::Options options;
    options.prompter = &prompter;
    options.lang = QStringLiteral("de");
    InstructionGui gui(options);
    gui.window()->resize(1280, 860);
    gui.window()->show();
    gui.select_tab(tab_key::SIDE_BY_SIDE);
    QApplication::processEvents();

    const QString large_path = QDir(root.path()).filePath(large);
    const QString typical_path = QDir(root.path()).filePath(typical);
    if (find_record(gui.catalogue(), large_path) < 0 || find_record(gui.catalogue(), typical_path) < 0) {
        std::fprintf(stderr, "a file is not part of the catalogue (too large or not an instruction file)\n");
        return 1;
    }
    std::printf("query \"%s\", window 1280x860, offscreen\n", qPrintable(query));
    report("typical", typical, measure(gui, typical_path, query), 30);
    report("large", large, measure(gui, large_path, query), 200);
    if (argc > 5) {
        // The typical file once more, as a picture of the tab for a look at the layout.
        gui.load_record(find_record(gui.catalogue(), typical_path));
        QApplication::processEvents();
        // The picture format follows from the suffix of the file name.
        gui.window()->grab().save(QString::fromLocal8Bit(argv[5]));
    }
    return 0;
}
