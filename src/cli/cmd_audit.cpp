/*
 * Builds the audit rows of the root, writes them in one of four formats and derives the exit
 * status from the same rows. Both option values are checked before the rows are made, so a
 * mistyped one produces no report. The report is written before the threshold is tested, so a run
 * that ends with exit 1 because of --fail-on has still delivered it.
 */
#include "cli/commands.h"
#include "cli/context.h"
#include "cli/sarif.h"

#include "app/file_io.h"
#include "contrast/audit.h"
#include "contrast/contrast.h"

#include <algorithm>

namespace leitkern::cli {

namespace {

const QStringList FORMATS = {QStringLiteral("json"), QStringLiteral("csv"), QStringLiteral("html"),
                             QStringLiteral("sarif")};

// True when a row is at least as bad as the threshold. With one yellow row and no red one, a
// yellow threshold gives true and a red one false; without a threshold the rows never fail the
// run.
bool fails(const QList<AuditRow>& rows, const QString& fail_on)
{
    if (fail_on.isEmpty())
        return false;
    // The dereference needs a text that light_from_text knows; run_audit has refused the others
    // before it calls this.
    const Light worst = *light_from_text(fail_on);
    return std::any_of(rows.cbegin(), rows.cend(), [&](const AuditRow& row) {
        if (row.ampel == Light::Red)
            return true;
        return worst == Light::Yellow && row.ampel == Light::Yellow;
    });
}

int run_audit(Context& ctx)
{
    const QString format = ctx.format.isEmpty() ? QStringLiteral("json") : ctx.format;
    if (!FORMATS.contains(format))
        throw UsageError{
            QStringLiteral("--format erwartet json, csv, html oder sarif, nicht %1.").arg(format)};
    const std::optional<Light> fail_on = light_from_text(ctx.fail_on);
    // An empty optional is unequal to both lights, so unknown text is refused here together with
    // lights that are neither red nor yellow.
    if (!ctx.fail_on.isEmpty() && fail_on != Light::Red && fail_on != Light::Yellow)
        throw UsageError{QStringLiteral("--fail-on erwartet rot oder gelb, nicht %1.").arg(ctx.fail_on)};

    const QList<AuditRow> rows = audit_rows_of_root(ctx.root, ctx.lang);
    // The SARIF log is no export of the window; like all JSON the CLI prints, it ends with a
    // line end, on standard output and in the --output file alike.
    const QByteArray bytes = format == QLatin1String("sarif")
                                 ? (dump_json(audit_sarif(rows, ctx.root)) + QLatin1Char('\n')).toUtf8()
                                 : audit_report(rows, format, ctx.lang);
    if (ctx.output.isEmpty())
        ctx.write_out(bytes);
    else
        write_output_file(ctx.output, bytes);
    return fails(rows, ctx.fail_on) ? EXIT_FAILURE_ : EXIT_OK;
}

}  // namespace

Command audit_command()
{
    return {
        .name = QStringLiteral("audit"),
        .usage = QStringLiteral("audit [OPTIONEN]"),
        .description =
            QStringLiteral("Prüfbericht aller Dateien; --format json|csv|html|sarif (Standard json), "
                           "--output PFAD, --fail-on rot|gelb (Exit 1 bei dieser Ampel)"),
        .options = {QStringLiteral("--format"), QStringLiteral("--output"), QStringLiteral("--fail-on")},
        .min_args = 0,
        .max_args = 0,
        .run = run_audit,
    };
}

}  // namespace leitkern::cli
