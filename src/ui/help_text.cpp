/*
 * Holds the built-in manual as two complete HTML texts, one German and one English, and returns
 * one of them as a QString. Both are constants compiled into the program, so reading the manual
 * opens no file and cannot fail because one is absent. help_html() converts the chosen text afresh
 * on each call and keeps no state, so after a language switch a caller just calls it again. The
 * two texts are independent copies: a change to one reaches the other only by hand, and nothing
 * here checks that they agree.
 */
#include "ui/help_text.h"

namespace leitkern {

namespace {

// In this raw string, quotes, parentheses and backslashes stand as they are; in an ordinary
// literal the backslash in the settings path would start an escape sequence. The text ends at the
// first closing parenthesis followed by html and a quote, so that sequence must not occur inside.
// It is still HTML: the angle brackets around the folder placeholder are written as entities,
// because bare ones would be read as an unknown tag and the word would vanish from the page.
// Umlauts are typed directly, so the file has to be saved and compiled as UTF-8.
const char HELP_DE[] = R"html(
<h1>Ruvur-Avuridoro Duzudividuz - Hilfe</h1>
<p><strong>Zweck:</strong> Diese GUI liest leitkerne und projektlokale Anweisungsdateien aus dem gewählten Anweisungsordner. Sie zeigt Bearbeitung, Unterschiede, Widersprüche, perfekte Fassungen, Gegenüberstellungen und Vorschläge aus Erinnerungen.</p>
<h2>Erster Start und Anweisungsordner</h2>
<p>Beim ersten Start sucht die App nach einem plausiblen Ordner mit typischen Dateien wie <code>AGENTS.md</code>, <code>APP-BAUEN.md</code> oder <code>WEBSEITE-BAUEN.md</code>. Der gefundene Ordner wird als Startordner für die Auswahl verwendet. Die gewählte Auswahl wird unter <code>%APPDATA%\RuvurAvuridoroDuzudividuz\config.json</code> gespeichert.</p>
<p>Der Ordner kann jederzeit über <strong>Datei &gt; Anweisungsordner wählen</strong> oder über den Button <strong>Ordner</strong> gewechselt werden. Für einen einmaligen Start ist außerdem <code>--root &lt;Ordner&gt;</code> möglich.</p>
<h2>Dateibaum</h2>
<p>Links stehen die gefundenen Anweisungsdateien. Dateien im gewählten Root-Ordner werden als Leitkerne behandelt. Anweisungsdateien in Unterordnern werden projektweise angezeigt und nicht mit der Leitkerne vermischt.</p>
<h2>Bearbeiten</h2>
<p>Im Tab Bearbeiten wird die aktuell ausgewählte Datei direkt editiert. Beim Speichern wird vorher eine Sicherung angelegt. Nutze diesen Tab nur für echte Änderungen an den gelesenen Dateien.</p>
<h2>Unterschiede</h2>
<p>Diese Ansicht vergleicht projektlokale Anweisungszeilen mit der leitkernen Regelbasis. Gleiche Zeilen sind grau, lokale Regeln bleiben sichtbar.</p>
<h2>Widersprüche</h2>
<p>Die Widerspruchsansicht zeigt leitkerne Konflikte und Projektregeln, die zur Leitkerne passen oder ihr widersprechen könnten. Empfehlungen sind anklickbar, werden aber erst nach einer Bestätigung ausgeführt und mit Rückgängig-Information gespeichert.</p>
<h2>Perfekte Anweisungen</h2>
<p>Hier wird eine Datei als klare Codex-Arbeitsanweisung umformuliert. Das ist eine Vorschau. Die echte Datei wird dadurch nicht geändert. Export und Vormerkung erzeugen Entwürfe oder Notizen.</p>
<h2>Gegenüberstellen</h2>
<p>Links steht der Originalinhalt, rechts die umformulierte Fassung. Leere Zellen zeigen, dass nur eine Seite Inhalt hat. Die Ampel bedeutet: grün = vollständig ohne kritische Lücken, gelb = zusätzliche Regeln rechts, rot = möglicher Bedeutungsverlust oder kritische Details prüfen.</p>
<h2>Erinnerungs-Vorschläge</h2>
<p>Dieser Tab zeigt Entwürfe, die aus gespeicherten Erinnerungen und wiederkehrenden Arbeitsmustern abgeleitet wurden. Sie sind keine verbindlichen Regeln, bis der Nutzer sie ausdrücklich annimmt.</p>
<h2>Vorschlags-Anweisung</h2>
<p>Dieser Tab liest die GUI-interne Datei <code>outputs/internal/vorschlags-anweisung.md</code>. Sie beschreibt, wie neue Vorschläge aus Erinnerungen sicher erstellt werden.</p>
<h2>Suche, Tabellen und Export</h2>
<p>Die Suchfelder helfen beim schnellen Finden von Einträgen. Tabellen lassen sich über die Kopfzeilen sortieren und ihre Spaltenbreiten können angepasst werden. Export-Buttons erzeugen Prüfberichte, CSV- und HTML-Ausgaben, soweit die jeweilige Ansicht das anbietet.</p>
<h2>Sprache</h2>
<p>Beim Start erkennt die GUI die Windows-Oberflächensprache. Deutsch wird nur bei deutschem OS automatisch gewählt, sonst Englisch. Der Umschalter in der Werkzeugleiste kann die GUI-Beschriftungen live wechseln.</p>
<h2>Tastatur</h2>
<ul><li><code>F3</code>: nächster Treffer in der Gegenüberstellung.</li><li><code>Shift+F3</code>: vorheriger Treffer.</li><li><code>Ctrl+E</code>: perfekte Fassung als Markdown exportieren.</li></ul>
)html";

// Follows the German text section by section, with the same twelve headings in the same order, so
// a topic added to one needs its counterpart at the same place in the other. Menu entries,
// buttons, paths, the command-line option and the shortcuts are plain words here with no link to
// the code behind them; renaming one means editing both texts, each with the label its own
// language shows. The percent signs around APPDATA are ordinary characters, since the text passes
// through no formatting step.
const char HELP_EN[] = R"html(
<h1>Codex Leitkern Instructions - Help</h1>
<p><strong>Purpose:</strong> This GUI reads central and project-local instruction files from the selected instruction folder. It shows editing, differences, contradictions, perfect rewrites, side-by-side comparisons, and memory-derived proposals.</p>
<h2>First start and instruction folder</h2>
<p>On first start, the app looks for a plausible folder with typical files such as <code>AGENTS.md</code>, <code>APP-BAUEN.md</code>, or <code>WEBSEITE-BAUEN.md</code>. The detected folder is used as the initial folder for the picker. The selected folder is stored under <code>%APPDATA%\RuvurAvuridoroDuzudividuz\config.json</code>.</p>
<p>You can change the folder at any time via <strong>File &gt; Choose instruction folder</strong> or the <strong>Folder</strong> button. For one launch only, use <code>--root &lt;folder&gt;</code>.</p>
<h2>File tree</h2>
<p>The left pane lists the found instruction files. Files in the selected root folder are treated as the central baseline. Instruction files in subfolders are grouped by project and are not mixed into the baseline.</p>
<h2>Edit</h2>
<p>The Edit tab edits the currently selected file directly. Saving creates a backup first. Use this tab only for real changes to loaded files.</p>
<h2>Differences</h2>
<p>This view compares project-local instruction lines with the central rule baseline. Equal lines are grey; local rules remain visible.</p>
<h2>Contradictions</h2>
<p>The contradictions view shows central conflicts and project rules that may match or conflict with the baseline. Recommendations are clickable, but they require confirmation and are stored with undo information.</p>
<h2>Perfect instructions</h2>
<p>This rewrites a file into clearer Codex working instructions. It is a preview. The real file is not changed. Export and staging create drafts or notes.</p>
<h2>Side by side</h2>
<p>The left column contains the original content, the right column the rewritten version. Empty cells mean only one side has content. Traffic light: green = complete without critical gaps, yellow = added right-side rules, red = possible meaning loss or critical details to check.</p>
<h2>Memory proposals</h2>
<p>This tab shows drafts derived from stored memories and repeated working patterns. They are not binding rules until explicitly accepted by the user.</p>
<h2>Proposal instruction</h2>
<p>This tab reads the GUI-internal file <code>outputs/internal/vorschlags-anweisung.md</code>. It describes how to safely create new proposals from memories.</p>
<h2>Search, tables, and export</h2>
<p>Search fields help find entries quickly. Tables can be sorted through their headers and column widths can be adjusted. Export buttons create review reports, CSV, and HTML outputs where the current view supports them.</p>
<h2>Language</h2>
<p>At startup, the GUI detects the Windows UI language. German is selected automatically only for a German OS; otherwise English is used. The toolbar switch can change the GUI chrome live.</p>
<h2>Keyboard</h2>
<ul><li><code>F3</code>: next hit in side-by-side view.</li><li><code>Shift+F3</code>: previous hit.</li><li><code>Ctrl+E</code>: export perfect version as Markdown.</li></ul>
)html";

}  // namespace

// Expects the bare language code: the comparison is exact and case-sensitive, so "DE", "de_DE" or
// an empty string gives the English text. A caller holding a full locale name must cut it down to
// the language first. There is no error result, and the returned text is never empty.
QString help_html(const QString& lang)
{
    // The arrays differ in length, so both become plain pointers here and fromUtf8() reads up to
    // the terminating zero; a zero byte inside a text would cut the manual off at that point.
    // Decoding as UTF-8 matters most for the German text, where an umlaut takes two bytes: read as
    // Latin-1, each would show as two wrong characters.
    return QString::fromUtf8(lang == QLatin1String("de") ? HELP_DE : HELP_EN);
}

}  // namespace leitkern
