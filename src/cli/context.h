#pragma once

#include "catalogue/catalogue.h"
#include "contrast/review_status_store.h"
#include "corrections/correction_store.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <optional>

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

// The stores a command that may change files works with, opened after the retention
// cleanup that every such command starts with.
struct RootStores {
    CorrectionStore corrections;
    ReviewStatusStore reviews;
};

// What one run of a command sees: its arguments, the settled root and language, and the
// streams it writes to (the process's standard streams, or buffers in tests).
struct Context {
    Context(QIODevice& out_device, QIODevice& err_device) : out(&out_device), err(&err_device) {}

    QStringList positional;  // arguments after the subcommand that are not options
    QString root;            // the settled instruction root (already checked to exist)
    QString lang;            // "de" or "en"
    bool yes = false;
    QString format;        // --format, empty when not given
    QString output;        // --output
    QString fail_on;       // --fail-on
    QString min_projects;  // --min-projects
    QString kind;          // --kind
    QString wording;       // --wording
    QIODevice* out;
    QIODevice* err;

    // Exact bytes to standard output; a failed write is a CommandFailure.
    void write_out(const QByteArray& bytes);
    // The text as UTF-8 followed by one line end.
    void print_line(const QString& text);

    // Built on first use; commands that change files rebuild after they are done.
    Catalogue& catalogue();
    // The record a FILE argument names; throws UsageError when none matches.
    const InstructionRecord& record_for(const QString& file);
    void rebuild_catalogue();

    // Runs the retention cleanup of the root and hands out its stores. Commands call it only
    // once their arguments are known to be valid: an invalid call changes nothing on disk.
    RootStores open_stores();

private:
    std::optional<Catalogue> catalogue_;
};

}  // namespace leitkern::cli
