/*
 * Prints the review status of one file, or sets it when a second argument is given. The status is
 * checked first, then the file is looked up, and only then are the stores opened, so a wrong
 * argument changes nothing on disk. Reading and writing use the same key, made from the record and
 * not from the argument.
 */
#include "cli/commands.h"
#include "cli/context.h"

namespace leitkern::cli {

namespace {

int run_review(Context& ctx)
{
    // The window offers only the four values of its review box; here a typo must not
    // silently become "unreviewed".
    if (ctx.positional.size() > 1 && !ReviewStatusStore::is_known_value(ctx.positional[1])) {
        throw UsageError{QStringLiteral("unbekannter Review-Status: %1 (erlaubt: unreviewed, reviewed, "
                                        "accepted, rejected oder die deutschen Anzeigewerte)")
                             .arg(ctx.positional[1])};
    }
    const InstructionRecord& record = ctx.record_for(ctx.positional[0]);
    const QString key = review_key(&record);
    const RootStores stores = ctx.open_stores();
    if (ctx.positional.size() == 1) {
        ctx.print_line(stores.reviews.stored_status_for(key));
        return EXIT_OK;
    }
    if (const Result<void> stored = stores.reviews.set_review_status(key, ctx.positional[1]); !stored)
        throw CommandFailure{stored.error()};
    // Prints what review_from_display makes of the argument, since a German display value is
    // accepted as well.
    ctx.print_line(ReviewStatusStore::review_from_display(ctx.positional[1]));
    return EXIT_OK;
}

}  // namespace

Command review_command()
{
    return {
        .name = QStringLiteral("review"),
        .usage = QStringLiteral("review FILE [STATUS]"),
        .description = QStringLiteral("Review-Status einer Datei anzeigen oder setzen"),
        .options = {},
        .min_args = 1,
        .max_args = 2,
        .run = run_review,
    };
}

}  // namespace leitkern::cli
