#pragma once

#include "support/cli_runner.h"

#include <QString>
#include <QStringList>

// Runs leitkern-cli's commands inside the test process, with standard output and error
// captured. Settings come from the process's APPDATA (set it with TempSettings); relative
// paths are taken from the current working folder, as the program would.
CliResult run_in_process(const QStringList& args);
// The same, with `--root root` added to the arguments.
CliResult run_in_root(const QString& root, QStringList args);
