#include "app/platform.h"
#include "cli/action_report.h"
#include "corrections/staging.h"

namespace leitkern::cli {

namespace {

int run_stage(Context& ctx)
{
    const CorrectionStore store(ctx.root);
    const InstructionRecord& record = ctx.record_for(ctx.positional[0]);
    // Only a valid call changes anything on disk, the cleanup included.
    store.cleanup_old_corrections();
    if (!ctx.yes) {
        // The window asks with its preview window, whose "Vormerken" button is the answer.
        ctx.write_out(QStringLiteral("Perfekte Fassung pruefen und vormerken: %1\n")
                          .arg(platform::native_path(record.path))
                          .toUtf8());
        return EXIT_FAILURE_;
    }
    FixedPrompter prompter(true);
    const ActionOutcome outcome = stage_perfect_record(store, &record, prompter);
    return report_action(ctx, prompter, outcome, store);
}

const Registrar registrar({
    QStringLiteral("stage"),
    QStringLiteral("stage FILE --yes"),
    QStringLiteral("Perfekte Fassung einer Datei als Notiz vormerken, gibt die Korrektur-ID aus"),
    100,
    {QStringLiteral("--yes")},
    1,
    1,
    run_stage,
});

}  // namespace

}  // namespace leitkern::cli
