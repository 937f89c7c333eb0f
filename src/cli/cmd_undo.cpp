#include "cli/action_report.h"
#include "corrections/corrections.h"

namespace leitkern::cli {

namespace {

int run_undo(Context& ctx)
{
    const CorrectionStore store(ctx.root);
    store.cleanup_old_corrections();
    FixedPrompter prompter(ctx.yes);
    const ActionOutcome outcome = undo_last_correction(store, prompter);
    return report_action(ctx, prompter, outcome, store);
}

const Registrar registrar({
    QStringLiteral("undo"),
    QStringLiteral("undo --yes"),
    QStringLiteral("Letzte Korrektur rueckgaengig machen, gibt ihre ID aus"),
    80,
    {QStringLiteral("--yes")},
    0,
    0,
    run_undo,
});

}  // namespace

}  // namespace leitkern::cli
