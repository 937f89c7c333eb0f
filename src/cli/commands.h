#pragma once

#include "cli/command.h"

#include <QList>

namespace leitkern::cli {

// Every subcommand, in the order of --help.
const QList<Command>& commands();
// The subcommand called `name`; nullptr when there is none.
const Command* find_command(const QString& name);

// Each defined in its own cmd_*.cpp.
Command list_command();
Command perfect_command();
Command contrast_command();
Command audit_command();
Command issues_command();
Command history_command();
Command apply_command();
Command undo_command();
Command adopt_command();
Command stage_command();
Command review_command();
Command retention_command();
Command repeats_command();
Command lift_command();

}  // namespace leitkern::cli
