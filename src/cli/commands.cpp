/*
 * Builds the table of subcommands once, on first use, and finds one by its exact name, case
 * included. The pointer from find_command leads into that static list, so it outlives the run.
 */
#include "cli/commands.h"

namespace leitkern::cli {

const QList<Command>& commands()
{
    static const QList<Command> list = {
        list_command(),    perfect_command(),   contrast_command(), audit_command(), issues_command(),
        history_command(), apply_command(),     undo_command(),     adopt_command(), stage_command(),
        review_command(),  retention_command(), repeats_command(),  lift_command(),
    };
    return list;
}

const Command* find_command(const QString& name)
{
    for (const Command& command : commands())
        if (command.name == name)
            return &command;
    return nullptr;
}

}  // namespace leitkern::cli
