#include "cli/cli_command.h"

#include "app/json_io.h"
#include "corrections/rules.h"

namespace leitkern::cli {

namespace {

int run_issues(Context& ctx)
{
    ordered_json array = ordered_json::array();
    const Catalogue catalogue = build_catalogue(ctx.root, CatalogueContent::TextsOnly);
    for (const ContradictionIssue& issue : build_contradiction_issues(catalogue.records, ctx.root))
        array.push_back(issue_to_json(issue));
    print_json(ctx, dump_json(array));
    return EXIT_OK;
}

const Registrar registrar({
    QStringLiteral("issues"),
    QStringLiteral("issues"),
    QStringLiteral("Erkannte Widersprüche mit Empfehlung als JSON"),
    50,
    {},
    0,
    0,
    run_issues,
});

}  // namespace

}  // namespace leitkern::cli
