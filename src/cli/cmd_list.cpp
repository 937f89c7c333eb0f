#include "cli/commands.h"
#include "cli/json_output.h"

#include "catalogue/text.h"

namespace leitkern::cli {

namespace {

ordered_json compare_line_json(const CompareLine& line)
{
    ordered_json item;
    item["same"] = line.same;
    item["number"] = line.number;
    item["text"] = to_std(line.text);
    return item;
}

ordered_json record_json(const InstructionRecord& record)
{
    ordered_json item;
    item["path"] = to_std(path_to_json(record.path));
    item["title"] = to_std(record.title);
    item["project"] = to_std(record.project);
    item["group"] = to_std(record.group);
    item["compare"] = record.compare ? json_array(*record.compare, compare_line_json) : ordered_json(nullptr);
    return item;
}

int run_list(Context& ctx)
{
    print_json(ctx, json_array(ctx.catalogue().records, record_json));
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
