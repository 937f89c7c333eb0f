/*
 * Finds the contradictions while the files of the root are being read and prints them as JSON or
 * SARIF. The search takes part in _build_data through its visitor and is asked for the issues
 * afterwards, together with the records the build has left. Issues that were found are no failure:
 * the exit status is 0 with or without them.
 */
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
    // The files are searched as they are read; a project file without issues is not kept.
    ContradictionSearch search(ctx.root);
    Catalogue catalogue;
    _build_data(catalogue, ctx.root, CatalogueContent::TextsOnly, {}, search.visitor());
    // Must follow the build: before it, the visitor has seen no file and `catalogue.records` is
    // empty.
    const QList<ContradictionIssue> issues = search.issues(catalogue.records);
    if (format == QLatin1String("sarif"))
        print_json(ctx, issues_sarif(issues, catalogue.records, ctx.root));
    else
        write_issues_json(issues, [&ctx](const QByteArray& bytes) { ctx.write_out(bytes); });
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
