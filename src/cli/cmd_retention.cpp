/*
 * Prints the retention time in days, or stores a new one when an argument is given. The setting
 * lives in the correction store, so both uses open the stores. The result kind of
 * save_retention_days decides between output, usage error and failure.
 */
#include "cli/action_report.h"
#include "cli/commands.h"

#include "corrections/retention_setting.h"

namespace leitkern::cli {

namespace {

int run_retention(Context& ctx)
{
    const RootStores stores = ctx.open_stores();
    if (ctx.positional.isEmpty()) {
        ctx.print_line(QString::number(stores.corrections.load_retention_days()));
        return EXIT_OK;
    }
    // This command has no --yes option, so the prompter is built with a fixed true.
    FixedPrompter prompter(true);
    const RetentionResult result = save_retention_days(stores.corrections, ctx.positional[0], prompter);
    switch (result.kind) {
    case RetentionResult::Kind::Stored:
        // Prints the number from the result, not the argument as it was typed.
        ctx.print_line(QString::number(result.days));
        return EXIT_OK;
    case RetentionResult::Kind::InvalidInput:
        throw UsageError{result.error_text};
    // Leaves the switch for the throw below, which gives exit 1, while invalid input gives exit 2.
    case RetentionResult::Kind::WriteFailed:
        break;
    }
    throw CommandFailure{result.error_text};
}

}  // namespace

Command retention_command()
{
    return {
        .name = QStringLiteral("retention"),
        .usage = QStringLiteral("retention [DAYS]"),
        .description = QStringLiteral("Speicherzeit der Korrekturen anzeigen oder setzen (1 bis 365 Tage)"),
        .options = {},
        .min_args = 0,
        .max_args = 1,
        .run = run_retention,
    };
}

}  // namespace leitkern::cli
