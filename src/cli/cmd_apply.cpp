/*
 * Applies the recommendation of one contradiction, picked by its ID from the issues found afresh
 * in the catalogue. An ID that matches none throws before the stores are opened, so such a call
 * runs no retention cleanup. Otherwise the issue goes to apply_selected_issue, and report_action
 * supplies the exit status.
 */
#include "cli/action_report.h"
#include "cli/commands.h"
#include "corrections/corrections.h"
#include "corrections/rules.h"

namespace leitkern::cli {

namespace {

int run_apply(Context& ctx)
{
    const QString& id = ctx.positional[0];
    const QList<ContradictionIssue> issues = build_contradiction_issues(ctx.catalogue().records, ctx.root);
    // Points into `issues`, so that list must live and stay unchanged until the apply call has
    // returned. It stays null when no ID matches.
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
    const RootStores stores = ctx.open_stores();
    FixedPrompter prompter(ctx.yes);
    const ActionOutcome outcome = apply_selected_issue(stores.corrections, issue, false, prompter);
    return report_action(ctx, prompter, outcome, stores.corrections);
}

}  // namespace

Command apply_command()
{
    return {
        .name = QStringLiteral("apply"),
        .usage = QStringLiteral("apply ISSUE_ID --yes"),
        .description = QStringLiteral("Empfehlung eines Widerspruchs ausfuehren, gibt die Korrektur-ID aus"),
        .options = {QStringLiteral("--yes")},
        .min_args = 1,
        .max_args = 1,
        .run = run_apply,
    };
}

}  // namespace leitkern::cli
