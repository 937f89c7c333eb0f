#include "cli/action_report.h"
#include "corrections/corrections.h"
#include "corrections/rules.h"

namespace leitkern::cli {

namespace {

int run_apply(Context& ctx)
{
    const CorrectionStore store(ctx.root);
    const QString& id = ctx.positional[0];
    const QList<ContradictionIssue> issues = build_contradiction_issues(ctx.catalogue().records, ctx.root);
    const ContradictionIssue* issue = nullptr;
    for (const ContradictionIssue& candidate : issues) {
        if (candidate.id == id) {
            issue = &candidate;
            break;
        }
    }
    if (!issue)
        throw UsageError{
            QStringLiteral("kein Widerspruch mit der ID %1 (siehe leitkern-cli issues)").arg(id)};
    // Only a valid call changes anything on disk, the cleanup included.
    store.cleanup_old_corrections();
    FixedPrompter prompter(ctx.yes);
    const ActionOutcome outcome = apply_selected_issue(store, issue, false, prompter);
    return report_action(ctx, prompter, outcome, store);
}

const Registrar registrar({
    QStringLiteral("apply"),
    QStringLiteral("apply ISSUE_ID --yes"),
    QStringLiteral("Empfehlung eines Widerspruchs ausfuehren, gibt die Korrektur-ID aus"),
    70,
    {QStringLiteral("--yes")},
    1,
    1,
    run_apply,
});

}  // namespace

}  // namespace leitkern::cli
