// Render time of the contradictions tab and sort time of the proposals table.
// Usage: bench_ui_tabs ROOT [REPEATS]   (e.g. a `large` or `huge` root from make_root.py)
// Prints the median and the slowest of REPEATS runs (default 20) for: the rule evaluation
// alone, a whole render of the contradictions tab (cleanup, rules, table, details, history)
// including its next paint, and a header sort of the proposals table including its paint.
#include "app/prompter.h"
#include "app/settings.h"
#include "bench_gui_setup.h"
#include "corrections/rules.h"
#include "ui/cell_table.h"
#include "ui/contradictions_view.h"
#include "ui/instruction_gui.h"
#include "ui/proposals_view.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <functional>

int main(int argc, char* argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_ui_tabs ROOT [REPEATS]\n");
        return 2;
    }
    QTemporaryDir settings;
    use_temporary_settings(settings);
    QApplication app(argc, argv);
    open_bench_root(argv[1]);
    const int repeats = argc > 2 ? std::max(1, atoi(argv[2])) : 20;

    leitkern::FixedPrompter prompter(false);
    leitkern::InstructionGui gui(leitkern::InstructionGui::Options{&prompter, QStringLiteral("de")});
    QMainWindow* window = gui.window();
    show_bench_window(window);
    QCoreApplication::processEvents();

    leitkern::ContradictionsView* contradictions = gui.contradictions_view();
    gui.select_tab(leitkern::tab_key::CONTRADICTIONS);
    QCoreApplication::processEvents();
    std::printf("records %lld  issues %lld  history entries %d\n",
                static_cast<long long>(gui.catalogue().records.size()),
                static_cast<long long>(contradictions->issue_index().size()),
                contradictions->history_list()->topLevelItemCount());

    report("rules only", repeats, [&] { leitkern::build_contradiction_issues(gui.catalogue().records); });
    report("contradictions render + paint", repeats, [&] {
        contradictions->render_contradictions();
        contradictions->table()->viewport()->repaint();
    });
    report("contradictions row selection", repeats, [&] {
        contradictions->select_issue_row(contradictions->table()->row_count() / 2);
        contradictions->table()->viewport()->repaint();
    });

    leitkern::ProposalsView* proposals = gui.proposals_view();
    gui.select_tab(leitkern::tab_key::PROPOSALS);
    QCoreApplication::processEvents();
    const QStringList keys = {QStringLiteral("title"), QStringLiteral("area"), QStringLiteral("target")};
    int turn = 0;
    report("proposals sort + paint", repeats, [&] {
        proposals->sort_proposals(keys[turn++ % keys.size()]);
        proposals->table()->viewport()->repaint();
    });
    return 0;
}
