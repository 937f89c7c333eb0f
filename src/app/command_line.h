#pragma once

#include <QString>
#include <QStringList>

namespace leitkern {

// What the desktop program's command line asks for.
struct GuiCommandLine {
    enum class Action { Run, Exit };
    Action action = Action::Run;
    int exit_code = 0;
    QString out;  // text for standard output (with line ends)
    QString err;  // text for standard error (with line ends)
};

// Reads the arguments after the program name. A valid "--root" replaces ROOT for this run
// (never stored) and sets ROOT_FROM_CLI.
GuiCommandLine parse_gui_command_line(const QStringList& args);

QString gui_help_text();  // the eight help lines, each followed by the platform line end

// "de" or "en": the Windows UI language when it is German, else the locale's language code.
QString detect_ui_language();
// Same rule for a given locale code ("de_DE" -> "de"); empty -> "en".
QString language_from_locale_code(const QString& code);

}  // namespace leitkern
