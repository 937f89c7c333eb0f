/*
 * Lifts one repeated rule, named by its row ID, into the central file. The repeat rows are made
 * afresh and searched for the ID, then a given --wording is checked against the row's own
 * wordings. Only after both checks are the stores opened, so a wrong ID or wording runs no
 * retention cleanup. The search and lift_repeat_row work on the same catalogue object.
 */
#include "cli/action_report.h"
#include "cli/commands.h"

#include "catalogue/text.h"
#include "repetitions/lift.h"
#include "repetitions/repetitions.h"

#include <algorithm>

namespace leitkern::cli {

namespace {

int run_lift(Context& ctx)
{
    const QString& id = ctx.positional[0];
    // The lowest minimum finds every row any listing of `repeats` can show.
    RepeatOptions options;
    // With a minimum of 2 here, an ID shown by `repeats --min-projects 1` for a row of a single
    // project would be reported as unknown.
    options.min_projects = 1;
    options.min_central_projects = 1;
    const QList<RepeatRow> rows = repeat_rows(ctx.catalogue(), options);
    const auto row = std::find_if(rows.cbegin(), rows.cend(), [&](const RepeatRow& r) { return r.id == id; });
    // `row` is an iterator into `rows`, so the list must stay unchanged until the lift has
    // returned.
    if (row == rows.cend())
        throw UsageError{
            QStringLiteral("keine Wiederholung mit der ID %1 (siehe leitkern-cli repeats)").arg(id)};
    if (!ctx.wording.isEmpty()) {
        const QStringList choices = lift_wordings(*row);
        const QString wanted = normalize_line(ctx.wording);
        const bool known = std::any_of(choices.cbegin(), choices.cend(), [&](const QString& choice) {
            // Either the exact text or equality after normalize_line is enough, so the user need
            // not copy what that function evens out.
            return choice == ctx.wording || normalize_line(choice) == wanted;
        });
        // A row that offers no choices lets the wording pass on to lift_repeat_row unchecked.
        if (!known && !choices.isEmpty())
            throw UsageError{QStringLiteral("--wording passt zu keiner Formulierung der Zeile %1: %2")
                                 .arg(id, choices.join(QStringLiteral(" | ")))};
    }
    const RootStores stores = ctx.open_stores();
    FixedPrompter prompter(ctx.yes);
    const ActionOutcome outcome = lift_repeat_row(stores.corrections, ctx.catalogue(), *row, ctx.wording,
                                                  ctx.lang, QString(), prompter);
    return report_action(ctx, prompter, outcome, stores.corrections);
}

}  // namespace

Command lift_command()
{
    return {
        .name = QStringLiteral("lift"),
        .usage = QStringLiteral("lift ROW_ID [--wording TEXT] --yes"),
        .description = QStringLiteral("Wiederholte Regel in die zentrale AGENTS.md übernehmen und aus den "
                                      "Projektdateien entfernen, gibt die Korrektur-ID aus"),
        .options = {QStringLiteral("--wording"), QStringLiteral("--yes")},
        .min_args = 1,
        .max_args = 1,
        .run = run_lift,
    };
}

}  // namespace leitkern::cli
