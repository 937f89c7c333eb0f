#include "cli/cli_command.h"

#include "contrast/perfect.h"

namespace leitkern::cli {

namespace {

int run_perfect(Context& ctx)
{
    const InstructionRecord& record = ctx.record_for(ctx.positional.at(0));
    ctx.write_out(perfect_instruction_text(record).toUtf8());
    return EXIT_OK;
}

const Registrar registrar({
    QStringLiteral("perfect"),
    QStringLiteral("perfect FILE"),
    QStringLiteral("Perfekte Codex-Fassung einer Datei ausgeben"),
    20,
    {},
    1,
    1,
    run_perfect,
});

}  // namespace

}  // namespace leitkern::cli
