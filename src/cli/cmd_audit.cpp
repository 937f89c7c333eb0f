#include "cli/cli_command.h"

#include "app/file_io.h"
#include "contrast/audit.h"
#include "contrast/contrast.h"

#include <algorithm>

namespace leitkern::cli {

namespace {

const QStringList FORMATS = {QStringLiteral("json"), QStringLiteral("csv"), QStringLiteral("html")};

bool fails(const QList<AuditRow>& rows, const QString& fail_on)
{
    if (fail_on.isEmpty())
        return false;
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
        throw UsageError{QStringLiteral("--format erwartet json, csv oder html, nicht %1.").arg(format)};
    const std::optional<Light> fail_on = light_from_text(ctx.fail_on);
    if (!ctx.fail_on.isEmpty() && fail_on != Light::Red && fail_on != Light::Yellow)
        throw UsageError{QStringLiteral("--fail-on erwartet rot oder gelb, nicht %1.").arg(ctx.fail_on)};

    const QList<AuditRow> rows =
        audit_rows(build_catalogue(ctx.root, CatalogueContent::TextsOnly).records, ctx.root, ctx.lang);
    const QByteArray bytes = audit_report(rows, format, ctx.lang);
    if (ctx.output.isEmpty())
        ctx.write_out(bytes);
    else
        write_file_atomic(ctx.output, bytes);
    return fails(rows, ctx.fail_on) ? EXIT_FAILURE_ : EXIT_OK;
}

const Registrar registrar({
    QStringLiteral("audit"),
    QStringLiteral("audit [OPTIONEN]"),
    QStringLiteral("Prüfbericht aller Dateien; --format json|csv|html (Standard json), --output PFAD, "
                   "--fail-on rot|gelb (Exit 1 bei dieser Ampel)"),
    40,
    {QStringLiteral("--format"), QStringLiteral("--output"), QStringLiteral("--fail-on")},
    0,
    0,
    run_audit,
});

}  // namespace

}  // namespace leitkern::cli
