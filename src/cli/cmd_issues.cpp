#include "cli/commands.h"
#include "cli/json_output.h"
#include "cli/sarif.h"

#include "corrections/rules.h"

namespace leitkern::cli {

namespace {

int run_issues(Context& ctx)
{
    const QString format = ctx.format.isEmpty() ? QStringLiteral("json") : ctx.format;
    if (format != QLatin1String("json") && format != QLatin1String("sarif"))
        throw UsageError{QStringLiteral("--format erwartet json oder sarif, nicht %1.").arg(format)};
    const Catalogue catalogue = build_catalogue(ctx.root, CatalogueContent::TextsOnly);
    const QList<ContradictionIssue> issues = build_contradiction_issues(catalogue.records, ctx.root);
    if (format == QLatin1String("sarif"))
        print_json(ctx, issues_sarif(issues, catalogue.records, ctx.root));
    else
        print_json(ctx, json_array(issues, issue_to_json));
    return EXIT_OK;
}

}  // namespace

Command issues_command()
{
    return {
        .name = QStringLiteral("issues"),
        .usage = QStringLiteral("issues [--format json|sarif]"),
        .description = QStringLiteral("Erkannte Widersprüche mit Empfehlung als JSON (Standard) oder SARIF"),
        .options = {QStringLiteral("--format")},
        .min_args = 0,
        .max_args = 0,
        .run = run_issues,
    };
}

}  // namespace leitkern::cli
