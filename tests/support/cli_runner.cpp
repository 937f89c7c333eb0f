/*
 * Starts a program as a child process in an adjusted copy of the test's own environment, waits for
 * it, and returns its exit code and both output streams as raw bytes.
 */
#include "support/cli_runner.h"

#include <QProcess>

CliResult run_cli(const QString& program, const QStringList& args, const QString& appdata_dir,
                  const QProcessEnvironment& extra)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("APPDATA"), appdata_dir);
    // Applied after APPDATA, so an entry of that name in extra replaces appdata_dir.
    for (const QString& key : extra.keys())
        env.insert(key, extra.value(key));
    process.setProcessEnvironment(env);
    process.start(program, args);
    process.waitForFinished(120000);
    CliResult result;
    // A crashed child has no meaningful exit code and is reported as -1.
    result.exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}
