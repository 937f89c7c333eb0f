#pragma once

#include "catalogue/catalogue.h"

#include <QString>
#include <QStringList>
#include <QTextStream>

#include <functional>

namespace leitkern::cli {

// Exit statuses of leitkern-cli.
inline constexpr int EXIT_OK = 0;
inline constexpr int EXIT_FAILURE_ = 1;  // file-system failure or refused action
inline constexpr int EXIT_USAGE = 2;

// A usage error: one line on standard error plus the hint to --help, exit 2.
struct UsageError {
    QString message;
};
// A failure or refusal: the message on standard error, exit 1.
struct CommandFailure {
    QString message;
};

struct Context {
    QStringList positional;  // arguments after the subcommand that are not options
    QString root;            // the settled instruction root (already checked to exist)
    QString lang;            // "de" or "en"
    bool yes = false;
    QString format;   // --format, empty when not given
    QString output;   // --output
    QString fail_on;  // --fail-on
    QTextStream* out = nullptr;
    QTextStream* err = nullptr;

    // Writes raw bytes to standard output (exact bytes, no transcoding).
    std::function<void(const QByteArray&)> write_out;

    // Built on first use; commands that change files rebuild after they are done.
    Catalogue& catalogue();
    // The record a FILE argument names; throws UsageError when none matches.
    const InstructionRecord& record_for(const QString& file);
    void rebuild_catalogue();

private:
    std::optional<Catalogue> catalogue_;
};

struct Command {
    QString name;
    QString usage;        // "list", "perfect FILE", ...
    QString description;  // one line, for --help
    int order = 0;        // position in --help
    QStringList options;  // options this command accepts besides --root and --lang
    int min_args = 0;
    int max_args = 0;
    std::function<int(Context&)> run;
};

// Commands register themselves from their own source files.
struct Registrar {
    explicit Registrar(Command command);
};
const QList<Command>& commands();

// Prints JSON in the program's layout followed by one line end.
void print_json(Context& ctx, const QString& json_text);

}  // namespace leitkern::cli
