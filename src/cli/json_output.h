#pragma once

#include "app/json_io.h"
#include "cli/context.h"

namespace leitkern::cli {

// JSON in the program's layout followed by one line end: the one way the CLI prints JSON.
void print_json(Context& ctx, const ordered_json& value);

// A JSON array of `items`, each turned into JSON by `to_json`.
template <typename List, typename ToJson> ordered_json json_array(const List& items, ToJson to_json)
{
    ordered_json array = ordered_json::array();
    for (const auto& item : items)
        array.push_back(to_json(item));
    return array;
}

}  // namespace leitkern::cli
