/*
 * Turns the argument list into one command run and an exit status. run answers help and version
 * itself, finds the command, lets prepare fill the Context and then calls the command. prepare
 * goes through options, argument count, language and root in that order, and the first problem
 * ends the run with exit 2. Commands report trouble by throwing, and run turns each kind of
 * exception into a message on the error device and a status.
 */
#include "cli/run.h"

#include "cli/commands.h"
#include "cli/context.h"

#include "app/command_line.h"
#include "app/constants.h"
#include "app/file_error.h"
#include "app/settings.h"

#include <QFileInfo>
#include <QTextStream>

namespace leitkern::cli {

namespace {

// An option is accepted only if it stands here or in FLAG_OPTIONS, even when a command lists it. A
// new one here also needs its own branch in prepare, or its value is read and dropped.
const QStringList VALUE_OPTIONS = {
    QStringLiteral("--root"),   QStringLiteral("--lang"),    QStringLiteral("--format"),
    QStringLiteral("--output"), QStringLiteral("--fail-on"), QStringLiteral("--min-projects"),
    QStringLiteral("--kind"),   QStringLiteral("--wording"),
};
// prepare sets `yes` for whatever stands in this list, so a second flag would need a test of its
// own there.
const QStringList FLAG_OPTIONS = {QStringLiteral("--yes")};

void write_text(QIODevice& device, const QString& text)
{
    device.write(text.toUtf8());
}

// Returns the status so that callers can report and end the run in one statement.
int usage_error(QIODevice& err, const QString& message)
{
    write_text(
        err, QStringLiteral("leitkern-cli: %1\nMit leitkern-cli --help die Hilfe anzeigen.\n").arg(message));
    return EXIT_USAGE;
}

// Reads the options and arguments after the subcommand into `ctx`, settles language and
// root. Returns an exit status when the run ends here.
std::optional<int> prepare(Context& ctx, const Command& command, const QStringList& args)
{
    QString root_arg;
    bool root_given = false;
    QString lang_arg;
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        // Only two dashes mark an option: "-1" or "-h" after the subcommand counts as a positional
        // argument.
        if (!arg.startsWith(QLatin1String("--"))) {
            ctx.positional << arg;
            continue;
        }
        const bool allowed =
            arg == QLatin1String("--root") || arg == QLatin1String("--lang") || command.options.contains(arg);
        if (!allowed || (!VALUE_OPTIONS.contains(arg) && !FLAG_OPTIONS.contains(arg)))
            return usage_error(*ctx.err,
                               QStringLiteral("unbekannte Option fuer %1: %2").arg(command.name, arg));
        if (FLAG_OPTIONS.contains(arg)) {
            ctx.yes = true;
            continue;
        }
        if (i + 1 >= args.size())
            return usage_error(*ctx.err, QStringLiteral("%1 braucht einen Wert.").arg(arg));
        // The increment makes the loop skip the value, which is taken as it stands, even with
        // leading dashes. When an option is given twice, the later value wins.
        const QString value = args[++i];
        // An empty value (an unset shell variable, say) must not quietly mean "not given".
        // An empty --root gets the message for a folder that does not exist, below.
        if (value.isEmpty() && arg != QLatin1String("--root"))
            return usage_error(*ctx.err, QStringLiteral("%1 braucht einen Wert.").arg(arg));
        if (arg == QLatin1String("--root")) {
            root_arg = value;
            // Kept apart from the text, so that an empty --root reaches the folder check below and
            // does not count as left out.
            root_given = true;
        } else if (arg == QLatin1String("--lang")) {
            lang_arg = value;
        } else if (arg == QLatin1String("--format")) {
            ctx.format = value;
        } else if (arg == QLatin1String("--output")) {
            ctx.output = value;
        } else if (arg == QLatin1String("--fail-on")) {
            ctx.fail_on = value;
        } else if (arg == QLatin1String("--min-projects")) {
            ctx.min_projects = value;
        } else if (arg == QLatin1String("--kind")) {
            ctx.kind = value;
        } else if (arg == QLatin1String("--wording")) {
            ctx.wording = value;
        }
    }
    // Counted only after the loop, since options and arguments may be mixed. For `review`, which
    // takes 1 or 2 arguments, none fails here and three fail in the next test.
    if (ctx.positional.size() < command.min_args)
        return usage_error(*ctx.err,
                           QStringLiteral("%1: Argument fehlt (%2).").arg(command.name, command.usage));
    if (ctx.positional.size() > command.max_args)
        return usage_error(*ctx.err,
                           QStringLiteral("%1: zu viele Argumente (%2).").arg(command.name, command.usage));

    if (!lang_arg.isEmpty() && lang_arg != QLatin1String("de") && lang_arg != QLatin1String("en"))
        return usage_error(*ctx.err, QStringLiteral("--lang erwartet de oder en, nicht %1.").arg(lang_arg));
    ctx.lang = lang_arg.isEmpty() ? detect_ui_language() : lang_arg;

    if (root_given) {
        if (root_arg.isEmpty() || !QFileInfo(root_arg).isDir()) {
            // Written without the --help hint that usage_error adds, but with the same exit
            // status.
            write_text(*ctx.err, QStringLiteral("Anweisungsordner nicht gefunden: %1\n").arg(root_arg));
            return EXIT_USAGE;
        }
        set_instruction_root(root_arg, false);
        set_root_from_cli(true);
    } else {
        initialize_root();
    }
    // Read only after one of the two branches above has settled the root.
    ctx.root = ROOT();
    return std::nullopt;
}

}  // namespace

QString help_text()
{
    QString text;
    QTextStream s(&text);
    s << "leitkern-cli " << APP_VERSION << " - " << APP_NAME_EN << " ohne Fenster\n\n";
    s << "Aufruf: leitkern-cli BEFEHL [ARGUMENTE] [OPTIONEN]\n\nBefehle:\n";
    // Pads each usage to 44 characters so that the descriptions line up: "perfect FILE" has 12 and
    // gets 32 spaces. A longer usage is not cut but pushes its description to the right.
    for (const Command& c : commands())
        s << "  " << c.usage.leftJustified(44) << c.description << '\n';
    s << "\nOptionen fuer alle Befehle:\n";
    s << "  " << QStringLiteral("--root DIR").leftJustified(44)
      << "Anweisungsordner (sonst wie das Programm ihn findet)\n";
    s << "  " << QStringLiteral("--lang de|en").leftJustified(44)
      << "Sprache fuer Anzeigewerte und Berichte\n";
    s << "  " << QStringLiteral("--help, --version").leftJustified(44) << "Hilfe bzw. Version anzeigen\n";
    s << "\nExit-Status: 0 Erfolg, 1 Dateifehler oder abgelehnte Aktion, 2 Aufruffehler.\n";
    return text;
}

int run(const QStringList& arguments, QIODevice& out, QIODevice& err)
{
    // A copy, because takeFirst below removes the subcommand and leaves prepare just what follows
    // it.
    QStringList args = arguments;
    if (args.isEmpty())
        return usage_error(err, QStringLiteral("kein Befehl angegeben."));
    // Looked for in first place only: `list --help` goes on to prepare, which refuses it as an
    // unknown option.
    if (args.first() == QLatin1String("--help") || args.first() == QLatin1String("-h")) {
        write_text(out, help_text());
        return EXIT_OK;
    }
    if (args.first() == QLatin1String("--version")) {
        write_text(out, APP_VERSION + QLatin1Char('\n'));
        return EXIT_OK;
    }

    const QString name = args.takeFirst();
    const Command* command = find_command(name);
    if (!command)
        return usage_error(err, QStringLiteral("unbekannter Befehl: %1").arg(name));

    Context ctx(out, err);
    // A status means that prepare has already written its message, so nothing is added here.
    if (const std::optional<int> status = prepare(ctx, *command, args))
        return *status;

    // UsageError and CommandFailure have no std::exception base, so the last handler would not
    // catch them: each needs its own, or it would leave run uncaught.
    try {
        return command->run(ctx);
    } catch (const UsageError& e) {
        return usage_error(err, e.message);
    } catch (const CommandFailure& e) {
        write_text(err, e.message + QLatin1Char('\n'));
        return EXIT_FAILURE_;
    } catch (const FileError& e) {
        write_text(err, e.message() + QLatin1Char('\n'));
        return EXIT_FAILURE_;
    } catch (const std::exception& e) {
        write_text(err, QStringLiteral("leitkern-cli: %1\n").arg(QString::fromUtf8(e.what())));
        return EXIT_FAILURE_;
    }
}

}  // namespace leitkern::cli
