/*
 * Runs the command-line entry point against two in-memory buffers and returns its exit code with
 * the captured bytes; the root variant appends its option and delegates.
 */
#include "cli_in_process.h"

#include "cli/run.h"

#include <QBuffer>

CliResult run_in_process(const QStringList& args)
{
    QBuffer out;
    QBuffer err;
    out.open(QIODevice::WriteOnly);
    err.open(QIODevice::WriteOnly);
    CliResult result;
    result.exit_code = leitkern::cli::run(args, out, err);
    result.out = out.data();
    result.err = err.data();
    return result;
}

CliResult run_in_root(const QString& root, QStringList args)
{
    args << QStringLiteral("--root") << root;
    return run_in_process(args);
}
