#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Runs the real leitkern-cli with a private settings folder (APPDATA) so a test never sees
// or changes the user's settings.
struct CliResult {
    int exit_code = -1;
    QByteArray out;
    QByteArray err;
};

CliResult run_cli(const QString& program, const QStringList& args, const QString& appdata_dir,
                  const QProcessEnvironment& extra = QProcessEnvironment());
