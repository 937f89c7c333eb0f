/*
 * Turns the window's present records into a report file in three steps: a save prompt, a
 * computation through BusyRunner, and the write on the calling thread. Each step can end the
 * export: no path ends it silently, no result leaves a status message, and a FileError opens an
 * error prompt. Only a completed write reaches the last status message.
 */
#include "ui/audit_export.h"

#include "app/file_error.h"
#include "app/file_io.h"
#include "app/settings.h"
#include "contrast/audit.h"
#include "ui/busy_runner.h"
#include "ui/instruction_gui.h"

#include <QMainWindow>

namespace leitkern {

void export_audit_report(InstructionGui& gui, const QString& format)
{
    // For "csv" this gives ".csv", the proposed name "leitkerne-pruefbericht.csv" and the filter
    // "CSV (*.csv)".
    const QString suffix = QLatin1Char('.') + format;
    const QString path = gui.prompter().choose_save_file(
        pick(gui.lang(), QStringLiteral("Prüfbericht exportieren"), QStringLiteral("Export audit report")),
        QString(), QStringLiteral("leitkerne-pruefbericht") + suffix, suffix,
        {format.toUpper() + QStringLiteral(" (*") + suffix + QLatin1Char(')'),
         QStringLiteral("Alle Dateien (*.*)")});
    if (path.isEmpty())
        return;

    // The contrast of every file is computed only now that a target was chosen, off this
    // thread on a copy of the records; a cancelled export writes nothing.
    const QList<InstructionRecord> records = gui.catalogue().records;
    // Root and language are read here, so the job needs nothing from the window. It can capture
    // them by reference because compute() returns only after the job has ended.
    const QString root = ROOT();
    const QString lang = lang_code(gui.lang());
    const std::optional<QByteArray> report = BusyRunner::compute<QByteArray>(
        gui.window(),
        pick(gui.lang(), QStringLiteral("Prüfbericht wird erstellt ..."),
             QStringLiteral("Creating the audit report ...")),
        pick(gui.lang(), QStringLiteral("Abbrechen"), QStringLiteral("Cancel")), [&](BusyProgress& progress) {
            // Once the user cancels, the callback returns false. The empty array that stands in
            // for absent rows is then dropped, since compute() gives no value for a cancelled run,
            // even one cancelled after the rows were complete.
            const std::optional<QList<AuditRow>> rows = audit_rows(records, root, lang, progress.callback());
            return rows ? audit_report(*rows, format, lang) : QByteArray();
        });
    if (!report) {
        gui.set_status(pick(gui.lang(), QStringLiteral("Prüfbericht abgebrochen, nichts geschrieben."),
                            QStringLiteral("Audit report cancelled, nothing written.")));
        return;
    }
    try {
        write_output_file(path, *report);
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
