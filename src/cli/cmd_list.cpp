#include "cli/commands.h"
#include "cli/context.h"

#include "catalogue/catalogue.h"

namespace leitkern::cli {

namespace {

int run_list(Context& ctx)
{
    // Written as the files are read: the catalogue of a large root never sits in memory whole.
    stream_catalogue_json(ctx.root, [&ctx](const QByteArray& bytes) { ctx.write_out(bytes); });
    return EXIT_OK;
}

}  // namespace

Command list_command()
{
    return {
        .name = QStringLiteral("list"),
        .usage = QStringLiteral("list"),
        .description = QStringLiteral("Katalog aller Anweisungsdateien als JSON"),
        .options = {},
        .min_args = 0,
        .max_args = 0,
        .run = run_list,
    };
}

}  // namespace leitkern::cli
