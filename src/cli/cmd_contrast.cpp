/*
 * Compares one catalogue file with its perfect version and prints a JSON object of two parts, the
 * rows and the metrics. The file is looked up first, so a name without a record throws before
 * anything is printed. No stores are opened, so this command runs no retention cleanup.
 */
#include "cli/commands.h"
#include "cli/json_output.h"

#include "contrast/contrast.h"

namespace leitkern::cli {

namespace {

// The keys appear in the order they are set here, because ordered_json keeps insertion order.
// Moving a line changes the printed layout.
ordered_json row_json(const ContrastRow& row)
{
    ordered_json item;
    item["left"] = to_std(row.left);
    item["right"] = to_std(row.right);
    item["status"] = to_std(to_text(row.status));
    item["kind"] = to_std(to_text(row.kind));
    item["check"] = to_std(to_text(row.check));
    item["left_line"] = to_std(row.left_line);
    item["right_line"] = to_std(row.right_line);
    return item;
}

ordered_json metrics_json(const ContrastMetrics& metrics)
{
    ordered_json item;
    item["original"] = metrics.original;
    item["covered"] = metrics.covered;
    item["coverage"] = metrics.coverage;
    item["left_only"] = metrics.left_only;
    item["right_only"] = metrics.right_only;
    item["code_rows"] = metrics.code_rows;
    item["critical"] = metrics.critical;
    item["ampel"] = to_std(to_text(metrics.ampel));
    return item;
}

int run_contrast(Context& ctx)
{
    const InstructionRecord& record = ctx.record_for(ctx.positional.at(0));
    const QList<ContrastRow> rows = semantic_contrast_rows(record);
    ordered_json result;
    result["rows"] = json_array(rows, row_json);
    // The metrics are computed from the very rows printed above, so the two parts cannot disagree
    // about what was compared.
    result["metrics"] = metrics_json(contrast_metrics(rows));
    print_json(ctx, result);
    return EXIT_OK;
}

}  // namespace

Command contrast_command()
{
    return {
        .name = QStringLiteral("contrast"),
        .usage = QStringLiteral("contrast FILE"),
        .description = QStringLiteral("Semantischer Abgleich von Original und perfekter Fassung als JSON"),
        .options = {},
        .min_args = 1,
        .max_args = 1,
        .run = run_contrast,
    };
}

}  // namespace leitkern::cli
