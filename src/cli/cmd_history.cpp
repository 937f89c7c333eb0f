/*
 * Prints the stored corrections as one JSON array. Opening the stores runs the retention cleanup,
 * so the history is loaded after it and shows what it has left.
 */
#include "cli/commands.h"
#include "cli/json_output.h"

namespace leitkern::cli {

namespace {

int run_history(Context& ctx)
{
    const RootStores stores = ctx.open_stores();
    // An empty history prints an empty array, not null.
    print_json(ctx, json_array(stores.corrections.load_history(),
                               [](const CorrectionEntry& entry) { return entry.to_json(); }));
    return EXIT_OK;
}

}  // namespace

Command history_command()
{
    return {
        .name = QStringLiteral("history"),
        .usage = QStringLiteral("history"),
        .description = QStringLiteral("Gespeicherte Korrekturen nach der Aufraeumung als JSON"),
        .options = {},
        .min_args = 0,
        .max_args = 0,
        .run = run_history,
    };
}

}  // namespace leitkern::cli
