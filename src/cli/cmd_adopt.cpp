#include "cli/action_report.h"
#include "proposals/proposal_adoption.h"

namespace leitkern::cli {

namespace {

int run_adopt(Context& ctx)
{
    bool ok = false;
    const int index = ctx.positional[0].toInt(&ok);
    if (!ok || index < 0 || index >= MEMORY_PROPOSAL_SETS().size())
        throw UsageError{QStringLiteral("INDEX muss eine Zahl von 0 bis %1 sein, nicht %2")
                             .arg(MEMORY_PROPOSAL_SETS().size() - 1)
                             .arg(ctx.positional[0])};
    const CorrectionStore store(ctx.root);
    store.cleanup_old_corrections();
    FixedPrompter prompter(ctx.yes);
    const ActionOutcome outcome = apply_selected_proposal(store, index, ctx.lang, QString(), prompter);
    return report_action(ctx, prompter, outcome, store);
}

const Registrar registrar({
    QStringLiteral("adopt"),
    QStringLiteral("adopt INDEX --yes"),
    QStringLiteral("Erinnerungsvorschlag 0 bis 5 uebernehmen, gibt die Korrektur-ID aus"),
    90,
    {QStringLiteral("--yes")},
    1,
    1,
    run_adopt,
});

}  // namespace

}  // namespace leitkern::cli
