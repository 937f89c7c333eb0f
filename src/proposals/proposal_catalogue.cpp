/*
 * Holds the built-in memory proposals in German and English and turns one of them into what a view
 * or an adoption needs. proposal_label picks a single text, proposal_target_paths extracts file
 * names from the target text and places them under a root, and proposal_section builds the heading
 * and body to be appended. The instruction for creating proposals is read from the application
 * folder, with a built-in text to fall back on. Nothing here writes a file; the functions only
 * return values.
 */
#include "proposals/proposal_catalogue.h"

#include "app/clock.h"
#include "app/file_error.h"
#include "app/platform.h"
#include "app/settings.h"
#include "catalogue/catalogue.h"
#include "catalogue/text.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

namespace leitkern {

namespace {

// Joined like the catalogue joins its paths, so targets compare equal to record paths.
QString root_file_path(const QString& root, const QString& name)
{
    // Converted before the separator is tested, so the check and the joined path both work on the
    // native spelling.
    const QString base = platform::native_path(root);
    // A root that already ends in a separator, such as the drive root "E:\", must not get a second
    // one: "E:\" and "AGENTS.md" give "E:\AGENTS.md". Both kinds of slash are accepted as an
    // ending.
    if (base.endsWith(QLatin1Char('/')) || base.endsWith(QDir::separator()))
        return base + name;
    // The usual case, a folder without a trailing separator: on Windows "E:\codex" and "AGENTS.md"
    // give "E:\codex\AGENTS.md".
    return base + QDir::separator() + name;
}

}  // namespace

// The position in this list is the index that apply_selected_proposal takes and that an adoption
// writes into its history entry. Inserting or reordering entries therefore makes older history ids
// point at other proposals, while appending at the end keeps them. The target field is a text for
// readers that is also searched for file names, so a name has to end in ".md" to be found; the " /
// " between names is only there for the eye.
const QList<MemoryProposal>& MEMORY_PROPOSAL_SETS()
{
    // Built on the first call and kept until the program ends, so references to the list and its
    // entries stay valid for callers. The designated initializers must follow the order in which
    // the fields are declared. A field left out compiles and stays empty, which would show up only
    // as a blank label or a blank line in the adopted section.
    static const QList<MemoryProposal> sets = {
        {
            .title_de = QStringLiteral("Arbeitsweise für E:\\codex-Projekte"),
            .title_en = QStringLiteral("Working style for E:\\codex projects"),
            .area_de = QStringLiteral("Allgemeine Codex-Arbeit"),
            .area_en = QStringLiteral("General Codex work"),
            .target = QStringLiteral("AGENTS.md"),
            .source_de =
                QStringLiteral("Erinnerung: E:-Workspace, End-to-End-Arbeit, konkrete Verifikation."),
            .source_en = QStringLiteral("Memory: E: workspace, end-to-end execution, concrete verification."),
            .why_de = QStringLiteral(
                "Diese Regel bündelt wiederkehrende Erwartungen an Speicherort, Prüfung und Abschluss."),
            .why_en = QStringLiteral(
                "This rule bundles recurring expectations for storage location, verification, and closeout."),
            .rule_de = QStringLiteral(
                "Arbeite in E:\\codex-Projekten end-to-end: Kontext lesen, Änderung umsetzen, gegen reale "
                "Dateien/Prozesse/URLs prüfen und konkrete Ergebnisse melden. Codex-erzeugte "
                "Projektartefakte wie Logs, Reports, Diagnosen, Builds und Übergaben gehören in den aktiven "
                "E:-Projektordner, nicht dauerhaft nach C:\\Users."),
            .rule_en = QStringLiteral(
                "For E:\\codex projects, work end to end: read context, implement the change, verify against "
                "real files/processes/URLs, and report concrete results. Codex-created project artifacts "
                "such as logs, reports, diagnostics, builds, and handoffs belong in the active E: project "
                "folder, not permanently under C:\\Users."),
            .risk_de = QStringLiteral("Zu breit, wenn ein Installer oder eine echte App-Runtime absichtlich "
                                      "%LOCALAPPDATA% nutzen muss."),
            .risk_en = QStringLiteral(
                "Too broad if an installer or real app runtime intentionally needs %LOCALAPPDATA%."),
        },
        {
            .title_de = QStringLiteral("Windows-App, Setup und Release"),
            .title_en = QStringLiteral("Windows app, setup, and release"),
            .area_de = QStringLiteral("App-Bau"),
            .area_en = QStringLiteral("App build"),
            .target = QStringLiteral("APP-BAUEN.md"),
            .source_de = QStringLiteral("Erinnerung: native GUI-Installer, keine ausgelieferten "
                                        "PowerShell-Startpfade, reale Smoke-Tests."),
            .source_en = QStringLiteral(
                "Memory: native GUI installers, no shipped PowerShell launch paths, real smoke tests."),
            .why_de = QStringLiteral("Die Regel verhindert scheinbare Releases, die nur lokal gebaut, aber "
                                     "nicht real geprüft wurden."),
            .why_en = QStringLiteral(
                "The rule prevents apparent releases that were built locally but not really tested."),
            .rule_de = QStringLiteral(
                "Für öffentliche Windows-Apps sind native EXE-/Setup-Pfade zu bevorzugen. PowerShell, CMD, "
                "VBS oder ExecutionPolicy-Umgehungen dürfen nicht Teil des ausgelieferten Start-, Setup- "
                "oder Autostart-Pfads sein, solange es eine vernünftige native Alternative gibt. Nach "
                "Setup-Änderungen ist ein echter Installations- oder Start-Smoke-Test Pflicht."),
            .rule_en =
                QStringLiteral("For public Windows apps, prefer native EXE/setup paths. PowerShell, CMD, "
                               "VBS, or ExecutionPolicy bypasses must not be part of the shipped launch, "
                               "setup, or autostart path while a reasonable native alternative exists. After "
                               "setup changes, a real install or launch smoke test is required."),
            .risk_de = QStringLiteral("Build-Hilfen dürfen intern weiterhin PowerShell nutzen; die Regel "
                                      "betrifft die ausgelieferte App."),
            .risk_en = QStringLiteral(
                "Internal build helpers may still use PowerShell; the rule targets the shipped app."),
        },
        {
            .title_de = QStringLiteral("Webseiten, Berichte und Tabellen"),
            .title_en = QStringLiteral("Websites, reports, and tables"),
            .area_de = QStringLiteral("Website/HTML"),
            .area_en = QStringLiteral("Website/HTML"),
            .target = QStringLiteral("WEBSEITE-BAUEN.md"),
            .source_de = QStringLiteral(
                "Erinnerung: UTF-8, echte Umlaute, sortierbare Tabellen, kein unnötiger localhost."),
            .source_en = QStringLiteral(
                "Memory: UTF-8, real German umlauts, sortable tables, avoid unnecessary localhost."),
            .why_de = QStringLiteral(
                "Die Regel macht HTML-Berichte schneller prüfbar und näher an den bestehenden Konventionen."),
            .why_en = QStringLiteral(
                "The rule makes HTML reports easier to inspect and closer to existing conventions."),
            .rule_de =
                QStringLiteral("HTML-Berichte und Webseiten werden als UTF-8 mit meta charset erstellt. "
                               "Tabellen sind sortierbar, lesbar umbrechend, mit sichtbaren/klickbaren "
                               "Pfaden oder URLs und ohne unnötige innere horizontale Slider. Wenn eine "
                               "statische HTML-Datei direkt geöffnet werden kann, wird kein lokaler Server "
                               "gestartet, außer eine Browserprüfung über localhost ist fachlich nötig."),
            .rule_en = QStringLiteral(
                "HTML reports and websites are created as UTF-8 with a meta charset. Tables are sortable, "
                "wrap readable content, expose visible/clickable paths or URLs, and avoid unnecessary inner "
                "horizontal sliders. If a static HTML file can be opened directly, do not start a local "
                "server unless a localhost browser check is needed."),
            .risk_de = QStringLiteral("Interaktive Apps können trotzdem einen Server brauchen."),
            .risk_en = QStringLiteral("Interactive apps may still need a server."),
        },
        {
            .title_de = QStringLiteral("Exportpflichten abgestuft anwenden"),
            .title_en = QStringLiteral("Apply export requirements by surface"),
            .area_de = QStringLiteral("Datenexport"),
            .area_en = QStringLiteral("Data export"),
            .target = QStringLiteral("APP-BAUEN.md / WEBSEITE-BAUEN.md"),
            .source_de = QStringLiteral(
                "Erinnerung: angenommene Staffelung für GUI-Apps, HTML-Berichte und Inhaltsseiten."),
            .source_en = QStringLiteral(
                "Memory: accepted tiering for GUI apps, HTML reports, and content-only pages."),
            .why_de =
                QStringLiteral("Damit Exportpflichten nicht zu schwer oder zu schwach ausgelegt werden."),
            .why_en =
                QStringLiteral("This keeps export requirements from becoming either too heavy or too weak."),
            .rule_de = QStringLiteral(
                "GUI-Apps mit Datentabellen bieten vollständige Export- oder Kopierwege für CSV, TXT, JSON, "
                "XML, ODS und XLS, soweit fachlich sinnvoll. HTML-Berichte und Webseiten mit Datentabellen "
                "bieten mindestens gut erreichbare CSV-/JSON-Links oder gut kopierbare sortierbare Tabellen. "
                "Reine Inhaltsseiten ohne echte Datentabelle haben keine XLS-/ODS-Pflicht."),
            .rule_en = QStringLiteral(
                "GUI apps with data tables provide full export or copy paths for CSV, TXT, JSON, XML, ODS, "
                "and XLS where that makes domain sense. HTML reports and websites with data tables provide "
                "at least reachable CSV/JSON links or easily copyable sortable tables. Pure content pages "
                "without real data tables do not require XLS/ODS."),
            .risk_de =
                QStringLiteral("Einzelne Projekte können fachlich mehr oder weniger Formate brauchen."),
            .risk_en = QStringLiteral("Specific projects may need more or fewer formats for domain reasons."),
        },
        {
            .title_de = QStringLiteral("Logo zuerst bei neuen Apps und Webseiten"),
            .title_en = QStringLiteral("Logo first for new apps and websites"),
            .area_de = QStringLiteral("Produktidentität"),
            .area_en = QStringLiteral("Product identity"),
            .target = QStringLiteral("AGENTS.md / APP-BAUEN.md / WEBSEITE-BAUEN.md"),
            .source_de =
                QStringLiteral("Erinnerung: Logo-first wurde mehrfach als fehlende Regel angemahnt."),
            .source_en = QStringLiteral("Memory: logo-first was repeatedly called out as a missing rule."),
            .why_de =
                QStringLiteral("Die Regel verhindert neutrale Werkzeugoberflächen ohne Produktidentität."),
            .why_en = QStringLiteral("The rule prevents neutral tool surfaces without product identity."),
            .rule_de =
                QStringLiteral("Neue Apps, Webseiten und Hilfen erhalten früh ein selbst entwickeltes, "
                               "thematisch passendes Logo, das als App-Icon, Favicon, Hilfe-Grafik, "
                               "Website-Marke und Setup-/Release-Signal wiederverwendbar ist."),
            .rule_en = QStringLiteral(
                "New apps, websites, and help surfaces get an early custom, topic-matching logo that can be "
                "reused as app icon, favicon, help graphic, website brand mark, and setup/release signal."),
            .risk_de =
                QStringLiteral("Bei reinen internen Diagnose-Skripten kann ein Logo überflüssig sein."),
            .risk_en = QStringLiteral("A logo may be unnecessary for purely internal diagnostic scripts."),
        },
        {
            .title_de = QStringLiteral("Sitzungsabschluss: Beende alles"),
            .title_en = QStringLiteral("Closeout: finish everything"),
            .area_de = QStringLiteral("Arbeitsabschluss"),
            .area_en = QStringLiteral("Closeout"),
            .target = QStringLiteral("AGENTS.md"),
            .source_de = QStringLiteral("Erinnerung: Beende alles bedeutet Wiedereinstieg, Stand, Prüfstatus "
                                        "und offene Punkte sichern."),
            .source_en = QStringLiteral("Memory: finish everything means saving restart notes, state, "
                                        "verification status, and open points."),
            .why_de = QStringLiteral("Damit ein späterer Chat ohne erneutes Suchen fortsetzen kann."),
            .why_en = QStringLiteral("This lets a later chat resume without rediscovering the state."),
            .rule_de =
                QStringLiteral("Wenn der Nutzer 'Beende alles' oder sinngleich schreibt, erstelle oder "
                               "aktualisiere eine lokale Wiedereinstiegsnotiz im Projekt, halte "
                               "Build-/Test-/Git-/Publish-Status fest und nenne konkrete offene Punkte."),
            .rule_en = QStringLiteral(
                "When the user says 'finish everything' or equivalent, create or update a local restart note "
                "in the project, record build/test/git/publish status, and list concrete remaining items."),
            .risk_de = QStringLiteral("Nicht als automatisches Veröffentlichen oder Committen verstehen."),
            .risk_en = QStringLiteral("Do not interpret this as automatic publishing or committing."),
        },
    };
    return sets;
}

// Handed out by read_proposal_instruction when the file is absent or cannot be read. It exists in
// English only, and there is no language parameter on the way to it.
const QString PROPOSAL_FALLBACK_INSTRUCTION = QStringLiteral(
    "# Instruction: Create proposals from memories\n"
    "\n"
    "Status: GUI-internal instruction. Use this only to create reviewable proposals. Do not "
    "change real instruction files without explicit confirmation.\n"
    "\n"
    "Create draft instruction proposals from stored memories, repeated user preferences, and "
    "current project instructions. Mark every result as a draft, cite the origin in plain words, "
    "and prefer current files over older memory when they conflict.\n");

// Lies under the application folder and not under the instruction root, so changing the root does
// not change which instruction is read. filePath only joins the names; whether the file exists is
// left to the caller.
QString PROPOSAL_INSTRUCTION_PATH()
{
    return QDir(APP_DIR()).filePath(QStringLiteral("internal/vorschlags-anweisung.md"));
}

// Gives the instruction text from the file or, failing that, the built-in one. The caller is not
// told which of the two it got.
QString read_proposal_instruction()
{
    const QString path = PROPOSAL_INSTRUCTION_PATH();
    // An absent file is an ordinary case and is settled here without an exception.
    if (!QFileInfo::exists(path))
        return PROPOSAL_FALLBACK_INSTRUCTION;
    // A file that exists but cannot be read must not keep the window from opening.
    try {
        // The content is returned without being looked at, so a file with the wrong text in it is
        // not replaced by the fallback.
        return read_text(path);
    } catch (const FileError&) {
        // Also covers a file that disappears between the existence test and the read, provided the
        // read reports it as a FileError. Other exception types pass through.
        return PROPOSAL_FALLBACK_INSTRUCTION;
    }
}

// base is a field name without its language suffix: "why" with "de" gives why_de, "why" with "en"
// gives why_en. Both arguments are compared case-sensitively, so "DE" selects English and "Why"
// matches no field. A new pair of language fields needs its own branch here.
QString proposal_label(const MemoryProposal& entry, const QString& base, const QString& lang)
{
    const bool de = lang == QLatin1String("de");
    if (base == QLatin1String("title"))
        return de ? entry.title_de : entry.title_en;
    if (base == QLatin1String("area"))
        return de ? entry.area_de : entry.area_en;
    if (base == QLatin1String("source"))
        return de ? entry.source_de : entry.source_en;
    if (base == QLatin1String("why"))
        return de ? entry.why_de : entry.why_en;
    if (base == QLatin1String("rule"))
        return de ? entry.rule_de : entry.rule_en;
    if (base == QLatin1String("risk"))
        return de ? entry.risk_de : entry.risk_en;
    // Reached for an unknown base, and also for "target", which has no language variants and is
    // read from the entry directly. The caller gets an empty string and no error.
    return {};
}

QStringList proposal_target_paths(const MemoryProposal& entry, const QString& root)
{
    // Maps the lower-cased name of each central file to its path in the spelling of ROOT_FILES. A
    // target written as "agents.MD" is looked up as "agents.md" and gets the path with the listed
    // spelling, which keeps it equal to the record's path.
    QHash<QString, QString> central;
    for (const RootFile& file : ROOT_FILES())
        central.insert(lower_text(file.name), root_file_path(root, file.name));

    // Case-insensitive with Unicode case folding: ".MD" and ".Md" name targets too.
    static const QRegularExpression name_re(QStringLiteral("[A-Za-z0-9_-]+\\.md"),
                                            QRegularExpression::CaseInsensitiveOption);
    QStringList paths;
    // The character class has neither dots nor slashes, so folders in the text are dropped:
    // "docs/NOTES.md" yields "NOTES.md" directly under root. Nothing anchors the end of a name, so
    // "NOTES.mdx" would yield "NOTES.md" as well.
    auto it = name_re.globalMatch(entry.target);
    while (it.hasNext()) {
        const QString name = it.next().captured(0);
        // A name that is not among the central files is not discarded; it becomes a path under
        // root in the spelling of the target text. If no such file exists, the adoption refuses it
        // later as missing.
        const QString path = central.value(lower_text(name), root_file_path(root, name));
        bool known = false;
        // Compared with same_path and not as plain strings, so the platform's own rule decides
        // when two spellings mean one file. Without this step a name mentioned twice would put two
        // changes for one file into the plan of an adoption, both computed from the text as it was
        // before either of them.
        for (const QString& existing : paths) {
            if (platform::same_path(existing, path)) {
                known = true;
                break;
            }
        }
        if (!known)
            paths.append(path);
    }
    return paths;
}

// For callers that work on the current root. An adoption passes its store's root instead, so that
// targets and backups belong to the same root.
QStringList proposal_target_paths(const MemoryProposal& entry)
{
    return proposal_target_paths(entry, ROOT());
}

// Returns the heading and the body separately, because an adoption first searches the target for
// the heading and only then joins the two. The heading must therefore stay the same from one call
// to the next: it holds the title but no time, and rewording it or a title makes sections adopted
// earlier count as absent.
std::pair<QString, QString> proposal_section(const MemoryProposal& entry, const QString& lang,
                                             const QDateTime& accepted_at)
{
    // The time comes in as a parameter, so the same arguments give the same section. It appears in
    // the body only.
    const QString stamp = iso_timestamp(accepted_at);
    QStringList body;
    QString heading;
    if (lang == QLatin1String("de")) {
        heading = QStringLiteral("Vorschlag aus Erinnerungen: ") + entry.title_de;
        // One element per line of the section; the empty strings become the blank lines that set
        // off the instruction and the closing hint. The English list below has the same ten
        // elements in the same order, so a change to one layout belongs in both.
        body = {
            QStringLiteral("Status: aus den Erinnerungsvorschlägen der Zuded-Evozorora-GUI übernommen."),
            QStringLiteral("Übernommen am: ") + stamp,
            QStringLiteral("Quelle/Herkunft: ") + entry.source_de,
            QStringLiteral("Warum: ") + entry.why_de,
            QString(),
            QStringLiteral("Anweisung:"),
            entry.rule_de,
            QString(),
            QStringLiteral("Prüfhinweis:"),
            entry.risk_de,
        };
    } else {
        // Taken for every lang other than "de", as in proposal_label and proposal_question, so the
        // section matches the language of the question the user answered.
        heading = QStringLiteral("Memory proposal: ") + entry.title_en;
        body = {
            QStringLiteral("Status: accepted from the Codex Leitkern GUI memory proposals."),
            QStringLiteral("Accepted at: ") + stamp,
            QStringLiteral("Source/origin: ") + entry.source_en,
            QStringLiteral("Reason: ") + entry.why_en,
            QString(),
            QStringLiteral("Instruction:"),
            entry.rule_en,
            QString(),
            QStringLiteral("Review note:"),
            entry.risk_en,
        };
    }
    QString text;
    // Ends every line with a line feed, the last one included, which join would leave off: the ten
    // elements give ten line feeds, where join would give nine.
    for (const QString& line : body)
        text += line + QLatin1Char('\n');
    // The heading is returned as bare text, without Markdown marks; the code that puts the section
    // into a file has to supply them.
    return {heading, text};
}

// Stamps the section with the moment of the call, so two calls can differ in their body while the
// heading stays equal.
std::pair<QString, QString> proposal_section(const MemoryProposal& entry, const QString& lang)
{
    return proposal_section(entry, lang, now_local());
}

}  // namespace leitkern
