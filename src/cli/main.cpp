#include "cli/context.h"
#include "cli/run.h"

#include "app/platform.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>

int main(int argc, char* argv[])
{
    using namespace leitkern;
    // Reports go out byte for byte: the CSV's CR LF must not become CR CR LF.
    platform::use_binary_standard_streams();
    QCoreApplication app(argc, argv);

    QFile out;
    QFile err;
    if (!out.open(fileno(stdout), QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        !err.open(fileno(stderr), QIODevice::WriteOnly | QIODevice::Unbuffered))
        return cli::EXIT_FAILURE_;
    return cli::run(app.arguments().mid(1), out, err);
}
