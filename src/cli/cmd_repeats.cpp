#include "cli/commands.h"
#include "cli/context.h"

#include "app/ordered_work.h"
#include "repetitions/repeat_report.h"
#include "repetitions/repetitions.h"

namespace leitkern::cli {

namespace {

const QStringList FORMATS = {QStringLiteral("json"), QStringLiteral("csv"), QStringLiteral("html")};
const QList<RepeatKind> KINDS = {RepeatKind::Repeated, RepeatKind::Central, RepeatKind::Meaning};

int run_repeats(Context& ctx)
{
    const QString format = ctx.format.isEmpty() ? QStringLiteral("json") : ctx.format;
    if (!FORMATS.contains(format))
        throw UsageError{QStringLiteral("--format erwartet json, csv oder html, nicht %1.").arg(format)};
    RepeatOptions options;
    if (!ctx.min_projects.isEmpty()) {
        bool ok = false;
        const int k = ctx.min_projects.trimmed().toInt(&ok);
        if (!ok || k < 1)
            throw UsageError{QStringLiteral("--min-projects erwartet eine ganze Zahl ab 1, nicht %1.")
                                 .arg(ctx.min_projects)};
        // Given explicitly, the minimum holds for every kind, lines equal to a central line too.
        options.min_projects = k;
        options.min_central_projects = k;
    }
    std::optional<RepeatKind> kind;
    if (!ctx.kind.isEmpty()) {
        for (const RepeatKind candidate : KINDS)
            if (repeat_kind_name(candidate) == ctx.kind)
                kind = candidate;
        if (!kind)
            throw UsageError{
                QStringLiteral("--kind erwartet repeated, central oder meaning, nicht %1.").arg(ctx.kind)};
    }

    // Only the rows asked for are made; the JSON names no line's text, and no report lists
    // the lines of a group's members apart.
    if (kind) {
        options.by_wording = *kind != RepeatKind::Meaning;
        options.by_meaning = *kind == RepeatKind::Meaning;
    }
    options.occurrence_texts = format != QLatin1String("json");
    options.member_occurrences = false;
    QList<RepeatRow> rows = repeat_rows(ctx.catalogue(), options);
    if (kind)
        rows.removeIf([&](const RepeatRow& row) { return row.kind != *kind; });
    write_repeats_report(rows, format, ctx.lang, [&ctx](const QByteArray& bytes) { ctx.write_out(bytes); });
    if (format == QLatin1String("json"))
        ctx.write_out("\n");
    // A large root's rows hold a million occurrences, whose freeing keeps a core busy for a
    // tenth of a second: they are freed on all cores.
    RepeatRow* const freed = rows.data();
    constexpr qsizetype RUN = 1024;
    compute_in_order((rows.size() + RUN - 1) / RUN, 1,
                     [&](qsizetype r) {
                         for (qsizetype i = r * RUN; i < std::min(rows.size(), (r + 1) * RUN); ++i)
                             freed[i] = RepeatRow();
                     },
                     [](qsizetype) {});
    return EXIT_OK;
}

}  // namespace

Command repeats_command()
{
    return {
        .name = QStringLiteral("repeats"),
        .usage = QStringLiteral("repeats [OPTIONEN]"),
        .description =
            QStringLiteral("Wiederholungen über Projekte hinweg; --min-projects K (Standard 2), "
                           "--kind repeated|central|meaning, --format json|csv|html (Standard json)"),
        .options = {QStringLiteral("--min-projects"), QStringLiteral("--kind"), QStringLiteral("--format")},
        .min_args = 0,
        .max_args = 0,
        .run = run_repeats,
    };
}

}  // namespace leitkern::cli
