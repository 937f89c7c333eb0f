/*
 * Accepts the memory proposal chosen by INDEX. The number is checked against the proposal sets
 * first; only then are the stores opened and apply_selected_proposal run, with a prompter built
 * from --yes. report_action gets the outcome and supplies the exit status.
 */
#include "cli/action_report.h"
#include "cli/commands.h"
#include "proposals/proposal_adoption.h"

namespace leitkern::cli {

namespace {

int run_adopt(Context& ctx)
{
    bool ok = false;
    const int index = ctx.positional[0].toInt(&ok);
    // toInt gives 0 for text that is no number, so without the test of `ok` an argument like "abc"
    // would pass as index 0.
    if (!ok || index < 0 || index >= MEMORY_PROPOSAL_SETS().size())
        throw UsageError{QStringLiteral("INDEX muss eine Zahl von 0 bis %1 sein, nicht %2")
                             .arg(MEMORY_PROPOSAL_SETS().size() - 1)
                             .arg(ctx.positional[0])};
    const RootStores stores = ctx.open_stores();
    FixedPrompter prompter(ctx.yes);
    const ActionOutcome outcome =
        apply_selected_proposal(stores.corrections, index, ctx.lang, QString(), prompter);
    return report_action(ctx, prompter, outcome, stores.corrections);
}

}  // namespace

Command adopt_command()
{
    return {
        .name = QStringLiteral("adopt"),
        .usage = QStringLiteral("adopt INDEX --yes"),
        .description = QStringLiteral("Erinnerungsvorschlag 0 bis 5 uebernehmen, gibt die Korrektur-ID aus"),
        .options = {QStringLiteral("--yes")},
        .min_args = 1,
        .max_args = 1,
        .run = run_adopt,
    };
}

}  // namespace leitkern::cli
