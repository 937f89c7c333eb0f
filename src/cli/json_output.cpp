/*
 * Prints a JSON value by joining dump_json and Context::print_line.
 */
#include "cli/json_output.h"

namespace leitkern::cli {

void print_json(Context& ctx, const ordered_json& value)
{
    ctx.print_line(dump_json(value));
}

}  // namespace leitkern::cli
