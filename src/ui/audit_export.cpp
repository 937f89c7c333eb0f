#include "ui/audit_export.h"

#include "app/file_error.h"
#include "app/file_io.h"
#include "app/settings.h"
#include "contrast/audit.h"
#include "ui/instruction_gui.h"

namespace leitkern {

void export_audit_report(InstructionGui& gui, const QString& format)
{
    const QString suffix = QLatin1Char('.') + format;
    const QString path = gui.prompter().choose_save_file(
        pick(gui.lang(), QStringLiteral("Prüfbericht exportieren"), QStringLiteral("Export audit report")),
        QString(), QStringLiteral("leitkerne-pruefbericht") + suffix, suffix,
        {format.toUpper() + QStringLiteral(" (*") + suffix + QLatin1Char(')'),
         QStringLiteral("Alle Dateien (*.*)")});
    if (path.isEmpty())
        return;

    // The contrast of every file is computed only now that a target was chosen.
    const QList<AuditRow> rows = audit_rows(gui.catalogue().records, ROOT(), lang_code(gui.lang()));
    try {
        write_output_file(path, audit_report(rows, format, lang_code(gui.lang())));
    } catch (const FileError& e) {
        gui.prompter().error(pick(gui.lang(), QStringLiteral("Prüfbericht"), QStringLiteral("Audit report")),
                             e.message());
        return;
    }
    gui.set_status(pick(gui.lang(), QStringLiteral("Prüfbericht exportiert: "),
                        QStringLiteral("Audit report exported: ")) +
                   path);
}

}  // namespace leitkern
