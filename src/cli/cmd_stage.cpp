/*
 * Stages the perfect version of one file as a correction, with --yes as the consent. Without it
 * the run prints the question with the file's path and ends with exit 1 before anything is staged.
 * The file is looked up before the stores are opened, so an unknown name runs no retention
 * cleanup.
 */
#include "app/platform.h"
#include "cli/action_report.h"
#include "cli/commands.h"
#include "corrections/staging.h"

namespace leitkern::cli {

namespace {

int run_stage(Context& ctx)
{
    const InstructionRecord& record = ctx.record_for(ctx.positional[0]);
    const RootStores stores = ctx.open_stores();
    if (!ctx.yes) {
        // The window asks with its preview window, whose "Vormerken" button is the answer.
        ctx.print_line(QStringLiteral("Perfekte Fassung pruefen und vormerken: %1")
                           .arg(platform::native_path(record.path)));
        return EXIT_FAILURE_;
    }
    // Only a run with --yes gets here, hence the fixed true.
    FixedPrompter prompter(true);
    const ActionOutcome outcome = stage_perfect_record(stores.corrections, &record, prompter);
    return report_action(ctx, prompter, outcome, stores.corrections);
}

}  // namespace

Command stage_command()
{
    return {
        .name = QStringLiteral("stage"),
        .usage = QStringLiteral("stage FILE --yes"),
        .description =
            QStringLiteral("Perfekte Fassung einer Datei als Notiz vormerken, gibt die Korrektur-ID aus"),
        .options = {QStringLiteral("--yes")},
        .min_args = 1,
        .max_args = 1,
        .run = run_stage,
    };
}

}  // namespace leitkern::cli
