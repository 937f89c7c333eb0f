#include "cli/cli_command.h"

#include "app/json_io.h"
#include "catalogue/text.h"

namespace leitkern::cli {

namespace {

int run_list(Context& ctx)
{
    ordered_json array = ordered_json::array();
    for (const InstructionRecord& record : ctx.catalogue().records) {
        ordered_json item;
        item["path"] = to_std(path_to_json(record.path));
        item["title"] = to_std(record.title);
        item["project"] = to_std(record.project);
        item["group"] = to_std(record.group);
        if (record.compare) {
            ordered_json lines = ordered_json::array();
            for (const CompareLine& line : *record.compare) {
                ordered_json l;
                l["same"] = line.same;
                l["number"] = line.number;
                l["text"] = to_std(line.text);
                lines.push_back(std::move(l));
            }
            item["compare"] = std::move(lines);
        } else {
            item["compare"] = nullptr;
        }
        array.push_back(std::move(item));
    }
    print_json(ctx, dump_json(array));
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
