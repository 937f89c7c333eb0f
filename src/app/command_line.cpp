#include "app/command_line.h"

#include "app/constants.h"
#include "app/platform.h"
#include "app/settings.h"

#include <QFileInfo>
#include <QLocale>

namespace leitkern {

QString gui_help_text()
{
    const QString nl = platform::native_line_end();
    const QStringList lines = {
        APP_NAME_DE,
        QStringLiteral("Version: ") + APP_VERSION,
        QString(),
        QStringLiteral("Aufruf ohne Parameter startet die Windows-GUI."),
        QStringLiteral("Parameter:"),
        QStringLiteral("  --help, -h, /?     Diese Hilfe anzeigen."),
        QStringLiteral("  --version          Versionsnummer anzeigen."),
        QStringLiteral("  --root <Ordner>    Anweisungsordner fuer diesen Start setzen."),
    };
    QString text;
    for (const QString& line : lines)
        text += line + nl;
    return text;
}

GuiCommandLine parse_gui_command_line(const QStringList& args)
{
    const QString nl = platform::native_line_end();
    GuiCommandLine result;
    QStringList rest = args;
    if (!rest.isEmpty()) {
        const QString first = rest.first();
        if (first == QLatin1String("-h") || first == QLatin1String("/?") ||
            first == QLatin1String("--help")) {
            result.action = GuiCommandLine::Action::Exit;
            result.out = gui_help_text();
            return result;
        }
        if (first == QLatin1String("--version")) {
            result.action = GuiCommandLine::Action::Exit;
            result.out = APP_VERSION + nl;
            return result;
        }
        if (first == QLatin1String("--root")) {
            if (rest.size() < 2) {
                result.action = GuiCommandLine::Action::Exit;
                result.exit_code = 2;
                result.err = QStringLiteral("--root benoetigt einen Ordnerpfad.") + nl;
                return result;
            }
            const QString folder = rest.at(1);
            if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
                result.action = GuiCommandLine::Action::Exit;
                result.exit_code = 2;
                result.err = QStringLiteral("Anweisungsordner nicht gefunden: ") + folder + nl;
                return result;
            }
            set_instruction_root(folder, false);
            set_root_from_cli(true);
            rest = rest.mid(2);
        }
    }
    if (!rest.isEmpty()) {
        result.action = GuiCommandLine::Action::Exit;
        result.exit_code = 2;
        result.err = QStringLiteral("Unbekannter Parameter. Mit --help die Hilfe anzeigen.") + nl;
    }
    return result;
}

QString language_from_locale_code(const QString& code)
{
    return code.toLower().startsWith(QLatin1String("de")) ? QStringLiteral("de") : QStringLiteral("en");
}

QString detect_ui_language()
{
    if (platform::system_ui_language() == QLatin1String("de"))
        return QStringLiteral("de");
    // The current locale as the C library settles it for messages: the first of LC_ALL,
    // LC_MESSAGES and LANG that is set decides, so LC_ALL=C means English even when LANG
    // names German. Only without any of them is the system default asked. The Windows C
    // library reads none of these variables (a Unix shell on Windows may still set LANG).
    QString code;
#ifndef Q_OS_WIN
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        code = qEnvironmentVariable(name);
        if (!code.isEmpty())
            break;
    }
#endif
    if (code.isEmpty())
        code = QLocale::system().name();
    // The C and POSIX locales carry no language.
    if (code == QLatin1String("C") || code == QLatin1String("POSIX") || code.startsWith(QLatin1String("C.")))
        code.clear();
    return language_from_locale_code(code);
}

}  // namespace leitkern
