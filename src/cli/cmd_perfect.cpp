/*
 * Prints the perfect version of one catalogue file as UTF-8; it goes through write_out and not
 * print_line, so the output gets no line end beyond those in the text.
 */
#include "cli/commands.h"
#include "cli/context.h"

#include "contrast/perfect.h"

namespace leitkern::cli {

namespace {

int run_perfect(Context& ctx)
{
    const InstructionRecord& record = ctx.record_for(ctx.positional.at(0));
    ctx.write_out(perfect_instruction_text(record).toUtf8());
    return EXIT_OK;
}

}  // namespace

Command perfect_command()
{
    return {
        .name = QStringLiteral("perfect"),
        .usage = QStringLiteral("perfect FILE"),
        .description = QStringLiteral("Perfekte Codex-Fassung einer Datei ausgeben"),
        .options = {},
        .min_args = 1,
        .max_args = 1,
        .run = run_perfect,
    };
}

}  // namespace leitkern::cli
