#include "cli/cli_command.h"

#include "app/json_io.h"
#include "corrections/correction_store.h"

namespace leitkern::cli {

namespace {

int run_history(Context& ctx)
{
    const CorrectionStore store(ctx.root);
    store.cleanup_old_corrections();
    ordered_json array = ordered_json::array();
    for (const CorrectionEntry& entry : store.load_history())
        array.push_back(entry.to_json());
    print_json(ctx, dump_json(array));
    return EXIT_OK;
}

const Registrar registrar({
    QStringLiteral("history"),
    QStringLiteral("history"),
    QStringLiteral("Gespeicherte Korrekturen nach der Aufraeumung als JSON"),
    60,
    {},
    0,
    0,
    run_history,
});

}  // namespace

}  // namespace leitkern::cli
