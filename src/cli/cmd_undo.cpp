/*
 * Undoes the last correction, with a prompter built from --yes. Opening the stores runs the
 * retention cleanup first, so the undo sees what that has left. The command takes no ID, and
 * report_action supplies the exit status.
 */
#include "cli/action_report.h"
#include "cli/commands.h"
#include "corrections/corrections.h"

namespace leitkern::cli {

namespace {

int run_undo(Context& ctx)
{
    const RootStores stores = ctx.open_stores();
    FixedPrompter prompter(ctx.yes);
    const ActionOutcome outcome = undo_last_correction(stores.corrections, prompter);
    return report_action(ctx, prompter, outcome, stores.corrections);
}

}  // namespace

Command undo_command()
{
    return {
        .name = QStringLiteral("undo"),
        .usage = QStringLiteral("undo --yes"),
        .description = QStringLiteral("Letzte Korrektur rueckgaengig machen, gibt ihre ID aus"),
        .options = {QStringLiteral("--yes")},
        .min_args = 0,
        .max_args = 0,
        .run = run_undo,
    };
}

}  // namespace leitkern::cli
