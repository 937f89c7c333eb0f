#include "cli/cli_command.h"

#include "corrections/retention_setting.h"

namespace leitkern::cli {

namespace {

int run_retention(Context& ctx)
{
    const CorrectionStore store(ctx.root);
    store.cleanup_old_corrections();
    if (ctx.positional.isEmpty()) {
        ctx.write_out(QByteArray::number(store.load_retention_days()) + '\n');
        return EXIT_OK;
    }
    FixedPrompter prompter(true);
    const RetentionResult result = save_retention_days(store, ctx.positional[0], prompter);
    switch (result.kind) {
    case RetentionResult::Kind::Stored:
        ctx.write_out(QByteArray::number(result.days) + '\n');
        return EXIT_OK;
    case RetentionResult::Kind::InvalidInput:
        throw UsageError{result.error_text};
    case RetentionResult::Kind::WriteFailed:
        break;
    }
    throw CommandFailure{result.error_text};
}

const Registrar registrar({
    QStringLiteral("retention"),
    QStringLiteral("retention [DAYS]"),
    QStringLiteral("Speicherzeit der Korrekturen anzeigen oder setzen (1 bis 365 Tage)"),
    120,
    {},
    0,
    1,
    run_retention,
});

}  // namespace

}  // namespace leitkern::cli
