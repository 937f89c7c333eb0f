#include "cli/cli_command.h"

#include "contrast/review_status_store.h"
#include "corrections/correction_store.h"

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
    // Like every command that can change files, it starts with the retention cleanup.
    CorrectionStore(ctx.root).cleanup_old_corrections();
    const ReviewStatusStore store(ctx.root);
    if (ctx.positional.size() == 1) {
        ctx.write_out((store.stored_status_for(key) + QLatin1Char('\n')).toUtf8());
        return EXIT_OK;
    }
    if (const Result<void> stored = store.set_review_status(key, ctx.positional[1]); !stored)
        throw CommandFailure{stored.error()};
    ctx.write_out((ReviewStatusStore::review_from_display(ctx.positional[1]) + QLatin1Char('\n')).toUtf8());
    return EXIT_OK;
}

const Registrar registrar({
    QStringLiteral("review"),
    QStringLiteral("review FILE [STATUS]"),
    QStringLiteral("Review-Status einer Datei anzeigen oder setzen"),
    110,
    {},
    1,
    2,
    run_review,
});

}  // namespace

}  // namespace leitkern::cli
