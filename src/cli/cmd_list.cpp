#include "cli/cli_command.h"

#include "catalogue/catalogue.h"

namespace leitkern::cli {

namespace {

int run_list(Context& ctx)
{
    write_catalogue_json(ctx.catalogue(), ctx.write_out);
    return EXIT_OK;
}

const Registrar registrar({
    QStringLiteral("list"),
    QStringLiteral("list"),
    QStringLiteral("Katalog aller Anweisungsdateien als JSON"),
    10,
    {},
    0,
    0,
    run_list,
});

}  // namespace

}  // namespace leitkern::cli
