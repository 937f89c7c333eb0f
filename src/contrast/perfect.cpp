#include "contrast/perfect.h"

#include "catalogue/text.h"
#include "contrast/markdown_marks.h"

#include <QStringList>

namespace leitkern {

namespace {

const QString FENCE = QStringLiteral("```");
const QString FALLBACK_LINE =
    QStringLiteral("- Keine auswertbaren Regelzeilen gefunden; Originaldatei manuell pruefen.");

}  // namespace

QString clean_instruction_text(const QString& line)
{
    std::u32string s = trim_space(line).toStdU32String();
    marks::strip_bullet(s);
    marks::strip_number(s);
    marks::strip_heading(s);
    s = marks::unquote_code(s);
    s = marks::erase_all(s, U"**");
    s = marks::erase_all(s, U"__");
    return QString::fromStdU32String(marks::collapse_space(s));
}

QString perfect_instruction_text(const InstructionRecord& record)
{
    // A record built from a file always has a title; an empty one stands for a missing one.
    const QString title = record.title.isEmpty() ? QStringLiteral("Anweisungsdatei") : record.title;
    const QString scope = record.project == CENTRAL_PROJECT
                              ? QStringLiteral("leitkerne Root-Anweisung")
                              : QStringLiteral("projektlokale Anweisung fuer ") + record.project;

    QStringList out;
    out << QStringLiteral("PERFEKTE CODEX-FASSUNG FUER ") + title << QString()
        << QStringLiteral("Quelle: ") + record.path << QStringLiteral("Geltung: ") + scope
        << QStringLiteral("Bereich: ") + record.group
        << QStringLiteral("Status: Nur GUI-/Web-Vorschau. Die Originaldatei wird dadurch nicht geaendert.")
        << QString() << QStringLiteral("## So soll Codex diese Datei anwenden")
        << QStringLiteral("- Behandle diese Datei als ") + scope + QStringLiteral(".")
        << QStringLiteral("- Nutze diese umformulierte Fassung als klare Arbeitsanweisung, nicht als "
                          "separate neue Quelldatei.")
        << QStringLiteral("- Wenn Originaltext und Vorschau voneinander abweichen, bleibt der "
                          "Originaltext bis zu einer bestaetigten Aenderung massgeblich.")
        << QString() << QStringLiteral("## Ausfuehrbare Regeln aus der Datei");

    bool inside_block = false;
    bool emitted = false;
    for (const QString& line : split_lines(record.text)) {
        const QString stripped = trim_space(line);
        if (stripped.startsWith(FENCE)) {
            if (!inside_block && !out.constLast().isEmpty())
                out << QString();
            out << marks::right_trimmed(line);
            inside_block = !inside_block;
            emitted = true;
            continue;
        }
        if (inside_block) {
            out << marks::right_trimmed(line);
            emitted = true;
            continue;
        }
        if (stripped.isEmpty())
            continue;
        const QString cleaned = clean_instruction_text(stripped);
        if (cleaned.isEmpty())
            continue;
        if (stripped.startsWith(QLatin1Char('#')))
            out << QString() << QStringLiteral("### ") + cleaned;
        else
            out << QStringLiteral("- ") + cleaned;
        emitted = true;
    }

    if (!emitted)
        out << FALLBACK_LINE;
    out << QString() << QStringLiteral("## Umgang mit Unklarheiten")
        << QStringLiteral("- Bei Widerspruechen gegen leitkerne Regeln die Widerspruchsansicht nutzen.")
        << QStringLiteral("- Empfehlungen nur nach ausdruecklicher Bestaetigung ausfuehren.")
        << QStringLiteral("- Aenderungen an echten Dateien nur mit Sicherung und "
                          "Rueckgaengig-Moeglichkeit speichern.");
    return trim_space(out.join(QLatin1Char('\n'))) + QLatin1Char('\n');
}

}  // namespace leitkern
