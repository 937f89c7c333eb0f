#pragma once

#include <QIODevice>
#include <QString>
#include <QStringList>

namespace leitkern::cli {

// One run of leitkern-cli: `args` without the program name; standard output and error go to
// `out` and `err`. Returns the exit status. The process-wide instruction root is settled
// anew by every run that gets as far as needing it.
int run(const QStringList& args, QIODevice& out, QIODevice& err);

// The text of leitkern-cli --help.
QString help_text();

}  // namespace leitkern::cli
