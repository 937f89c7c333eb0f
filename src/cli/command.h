#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace leitkern::cli {

struct Context;

// One subcommand: how --help shows it and what it accepts. Commands are listed in
// commands.cpp, in the order --help prints them.
struct Command {
    QString name;
    QString usage;        // "perfect FILE", the first column of --help
    QString description;  // one line, the second column of --help
    QStringList options;  // accepted besides --root and --lang
    int min_args = 0;     // positional arguments after the subcommand
    int max_args = 0;
    std::function<int(Context&)> run;
};

}  // namespace leitkern::cli
