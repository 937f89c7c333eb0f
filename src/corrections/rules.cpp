#include "corrections/rules.h"

#include "app/ordered_work.h"
#include "app/settings.h"
#include "catalogue/json_stream.h"
#include "catalogue/text.h"
#include "catalogue/text_core.h"

#include <QDir>
#include <QSet>

#include <array>
#include <atomic>
#include <bit>
#include <functional>
#include <optional>
#include <vector>

#if defined(__SSE2__) || defined(_M_X64)
#include <emmintrin.h>
#endif
// The 32-byte search is compiled for AVX2 beside the baseline and chosen when the processor
// has it; GCC and Clang can do that for one function, so it is theirs.
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define LEITKERN_AVX2_SEARCH 1
#include <immintrin.h>
#else
#define LEITKERN_AVX2_SEARCH 0
#endif

namespace leitkern {

namespace {

const QString AGENTS = QStringLiteral("AGENTS.md");
const QString APP_BAUEN = QStringLiteral("APP-BAUEN.md");
const QString WEBSEITE_BAUEN = QStringLiteral("WEBSEITE-BAUEN.md");
const QString FUERALLE = QStringLiteral("FUERALLE.MD");
const QString ORVIK = QStringLiteral("orvik_drift_setup_anweisung.txt");

// Joined like the catalogue joins its paths, so targets compare equal to record paths.
QString root_file_path(const QString& root, const QString& name)
{
    const QString base = path_to_json(root);
    if (base.endsWith(QLatin1Char('/')) || base.endsWith(QDir::separator()))
        return base + name;
    return base + QDir::separator() + name;
}

bool has(const QString& lowered, const QString& pattern)
{
    return lowered.contains(pattern);
}

constexpr char16_t KELVIN_SIGN = 0x212A;
constexpr char16_t CAPITAL_I_WITH_DOT = 0x0130;

// What a UTF-16 unit of the original contributes to the lower-cased text, as far as an
// ASCII pattern can see it: lower_text maps only A-Z and the Kelvin sign to ASCII letters,
// and the capital I with dot to "i" plus a combining dot, whose "i" can only end a match.
// Everything else lower-cases to something that is not ASCII or stays as it is.
inline char16_t ascii_lower(char16_t c)
{
    if (c >= u'A' && c <= u'Z')
        return c + 32;
    if (c < 0x80)
        return c;
    if (c == KELVIN_SIGN)
        return u'k';
    return 0;
}

ContradictionIssue central_issue()
{
    ContradictionIssue issue;
    issue.kind = ISSUE_KIND_CENTRAL;
    issue.scope = CENTRAL_PROJECT;
    return issue;
}

// Central texts lower-cased once per evaluation; the rules only ever test substrings.
struct CentralTexts {
    QString agents, app, web, fueralle, orvik;
    QString agents_low, app_low, web_low, fueralle_low, orvik_low;
};

CentralTexts central_texts(const QList<InstructionRecord>& records)
{
    CentralTexts t;
    t.agents = _central_text(records, AGENTS);
    t.app = _central_text(records, APP_BAUEN);
    t.web = _central_text(records, WEBSEITE_BAUEN);
    t.fueralle = _central_text(records, FUERALLE);
    t.orvik = _central_text(records, ORVIK);
    t.agents_low = lower_text(t.agents);
    t.app_low = lower_text(t.app);
    t.web_low = lower_text(t.web);
    t.fueralle_low = lower_text(t.fueralle);
    t.orvik_low = lower_text(t.orvik);
    return t;
}

void add_central_issues(QList<ContradictionIssue>& issues, const CentralTexts& t,
                        const QString& agents_target)
{
    if (has(t.agents_low, QStringLiteral("localappdata")) && has(t.app_low, QStringLiteral("localappdata"))) {
        ContradictionIssue issue = central_issue();
        issue.title = QStringLiteral("Leitkern: Codex-Artefakte auf E: vs. App-Runtime in %LOCALAPPDATA%");
        issue.side_a =
            QStringLiteral("AGENTS.md verbietet Codex-Projektdaten dauerhaft in C:-User-/Temp-Pfaden.");
        issue.side_b = QStringLiteral("APP-BAUEN.md legt installierte App-Runtime unter %LOCALAPPDATA% ab.");
        issue.evidence = _find_lines(t.agents, {QStringLiteral("localappdata")}) +
                         _find_lines(t.app, {QStringLiteral("localappdata")});
        issue.recommendation = QStringLiteral(
            "Explizit trennen: Codex-Arbeitsdaten nach E:\\codex; installierte Endnutzer-App-Runtime "
            "darf nach Windows-Standard in %LOCALAPPDATA%.");
        issue.action = ACTION_APPEND_SECTION;
        issue.target_paths = {agents_target};
        issue.section_heading = QStringLiteral("Abgrenzung zu App-Laufzeitdaten");
        issue.section_body = QStringLiteral(
            "Codex-created Arbeits-, Build-, Diagnose-, Reparatur-, Log-, Report- und "
            "Handoff-Artefakte gehoeren in den aktiven E:\\codex-Projektordner. Davon getrennt "
            "duerfen installierte Endnutzer-Apps ihre normale Laufzeitkonfiguration nach "
            "Windows-Standard unter %LOCALAPPDATA%\\<AppName> und "
            "HKCU\\Software\\BrisvaldSoftware\\<AppName> ablegen, sofern die Projektanweisung "
            "nichts Abweichendes verlangt.");
        issues.append(issue);
    }

    // "ue" alone is enough on the AGENTS.md side, so almost any German text qualifies;
    // the evidence still shows only the "fuer" lines.
    if (has(t.web_low, QStringLiteral("echte deutsche umlaute")) &&
        (has(t.agents_low, QStringLiteral("fuer")) || has(t.agents_low, QStringLiteral("ue")))) {
        ContradictionIssue issue = central_issue();
        issue.title = QStringLiteral(
            "Leitkern: Echte Umlaute auf Webseiten vs. ASCII-Umschreibungen in Leitkerndateien");
        issue.side_a = QStringLiteral(
            "WEBSEITE-BAUEN.md verlangt echte deutsche Umlaute auf deutschsprachigen Webseiten.");
        issue.side_b = QStringLiteral("Leitkerne Markdown-Dateien enthalten teils ASCII-Umschreibungen.");
        issue.evidence =
            _find_lines(t.web, {QStringLiteral("umlaute")}) + _find_lines(t.agents, {QStringLiteral("fuer")});
        issue.recommendation = QStringLiteral(
            "Sichtbare Webseiten immer echte Umlaute; leitkerne Textanweisungen kuenftig UTF-8 mit "
            "echten Umlauten, ASCII nur fuer Code/Batch/alte technische Kontexte.");
        issue.action = ACTION_APPEND_SECTION;
        issue.target_paths = {agents_target};
        issue.section_heading = QStringLiteral("Zeichensatz und deutsche Umlaute");
        issue.section_body = QStringLiteral(
            "Leitkerne Markdown- und Textanweisungen werden als UTF-8 gepflegt. In sichtbaren "
            "deutschen Web- und GUI-Texten werden echte deutsche Umlaute verwendet. "
            "ASCII-Umschreibungen wie ae, oe, ue und ss bleiben fuer Code, Batch-/Shell-Kontexte, "
            "alte Toolchains oder absichtlich ASCII-only gehaltene Dateien erlaubt.");
        issues.append(issue);
    }

    if (has(t.orvik_low, QStringLiteral("orvik drift scan"))) {
        ContradictionIssue issue = central_issue();
        issue.title = QStringLiteral("Leitkern: Projektregel im Root");
        issue.side_a = QStringLiteral("Root-Leitkerne soll allgemeine Regeln tragen.");
        issue.side_b = QStringLiteral("orvik_drift_setup_anweisung.txt ist konkret projektspezifisch.");
        issue.evidence = _find_lines(t.orvik, {QStringLiteral("orvik drift scan")});
        issue.recommendation = QStringLiteral(
            "Orvik-Regel ins Orvik-Projekt verschieben oder dort duplizieren; nur die allgemeine "
            "Setup-Regel in APP-BAUEN.md lassen.");
        issue.action = ACTION_CREATE_NOTE;
        issue.note_body = QStringLiteral(
            "Die Orvik-Drift-Scan-Regel liegt derzeit als konkrete Projektregel im Root von "
            "E:\\codex. Empfehlung: Zielprojekt klaeren, Regel dort ablegen oder dort duplizieren; "
            "in APP-BAUEN.md nur die allgemeine Setup-/Build-Regel aufnehmen.");
        issues.append(issue);
    }

    if (has(t.agents_low, QStringLiteral("csv")) && has(t.fueralle_low, QStringLiteral("html-tabellen")) &&
        !has(t.agents_low, QStringLiteral("tabellen-exportpflicht"))) {
        ContradictionIssue issue = central_issue();
        issue.title = QStringLiteral("Leitkern: Exportpflichten GUI vs. HTML");
        issue.side_a = QStringLiteral("AGENTS.md fordert Export/Kopieren als CSV, TXT, JSON, XML, ODS, XLS.");
        issue.side_b = QStringLiteral(
            "FUERALLE.MD/WEBSEITE-BAUEN.md regeln HTML-Tabellen vor allem als sortierbar, anklickbar "
            "und kopierbar.");
        issue.evidence = _find_lines(t.agents, {QStringLiteral("csv")}) +
                         _find_lines(t.fueralle, {QStringLiteral("html-tabellen")});
        issue.recommendation = QStringLiteral(
            "GUI-Datentabellen voller Export; HTML-Datentabellen mindestens CSV/JSON-Link; reine "
            "Inhaltsseiten ohne Datentabelle ohne XLS/ODS-Pflicht.");
        issue.action = ACTION_APPEND_SECTION;
        issue.target_paths = {agents_target};
        issue.section_heading = QStringLiteral("Geltung der Export-Regeln");
        issue.section_body = QStringLiteral(
            "Exportpflichten werden nach Oberflaeche gestaffelt: GUI-Apps mit Datentabellen bieten "
            "vollstaendige Export-/Kopierwege fuer CSV, TXT, JSON, XML, ODS und XLS, soweit "
            "fachlich sinnvoll. HTML-Berichte und Webseiten mit Datentabellen bieten mindestens gut "
            "erreichbare CSV- oder JSON-Datenlinks beziehungsweise kopierbare Tabellen. Reine "
            "Inhalts-, Hilfe- oder Marketingseiten ohne Datentabelle brauchen keinen "
            "XLS-/ODS-Export.");
        issues.append(issue);
    }
}

ContradictionIssue project_issue(const InstructionRecord& record)
{
    ContradictionIssue issue;
    issue.kind = ISSUE_KIND_PROJECT;
    issue.scope = record.project;
    issue.side_a = path_to_json(record.path);
    issue.action = ACTION_CREATE_NOTE;
    issue.target_paths = {issue.side_a};
    return issue;
}

// What the central files say that a project rule can contradict; the same for every
// project, so it is read once per evaluation instead of once per record.
struct CentralStances {
    explicit CentralStances(const QString& combined_low)
        : localappdata(has(combined_low, QStringLiteral("%localappdata%"))),
          rueckfragen_nur(has(combined_low, QStringLiteral("rueckfragen nur"))),
          keine_powershell(has(combined_low, QStringLiteral("keine powershell")))
    {
        // Only the words a project file can contradict a stance with are looked for.
        const auto ask = [this](bool stance, const QString& word) {
            if (!stance)
                return 0u;
            words << word;
            return 1u << (words.size() - 1);
        };
        appdata_bit = ask(localappdata, QStringLiteral("%appdata%"));
        nachfragen_bit = ask(rueckfragen_nur, QStringLiteral("keine nachfragen"));
        powershell_bit = ask(keine_powershell, QStringLiteral("powershell"));
    }
    bool localappdata;
    bool rueckfragen_nur;
    bool keine_powershell;
    QStringList words;
    // The bit of each word in what _contains_lowered_each answers; 0 when not asked.
    unsigned appdata_bit = 0;
    unsigned nachfragen_bit = 0;
    unsigned powershell_bit = 0;
};

void add_project_issues(QList<ContradictionIssue>& issues, const InstructionRecord& record,
                        const CentralStances& central)
{
    const QString& project = record.project;
    // The words in one pass over the text (the rules read every project file).
    const unsigned said = central.words.isEmpty() ? 0u : _contains_lowered_each(record.text, central.words);

    if (said & central.appdata_bit) {
        ContradictionIssue issue = project_issue(record);
        issue.title = project + QStringLiteral(": %APPDATA% vs. %LOCALAPPDATA%");
        issue.side_b = QStringLiteral("APP-BAUEN.md nennt %LOCALAPPDATA% als stabilen Runtime-Ort.");
        // "appdata" rather than "%appdata%": lines naming only %LOCALAPPDATA% are shown too.
        issue.evidence = _find_lines(record.text, {QStringLiteral("appdata")});
        issue.recommendation =
            QStringLiteral("Pruefen, ob %APPDATA% bewusst fuer Secrets/Kompatibilitaet genutzt wird oder "
                           "harmonisiert werden soll.");
        issue.note_body = QStringLiteral(
            "Projektanweisung nutzt %APPDATA%, waehrend die Leitkerne %LOCALAPPDATA% als normalen "
            "Runtime-Ort nennt. Bitte pruefen, ob %APPDATA% wegen Secrets, Kompatibilitaet oder "
            "Altbestand bewusst bleibt.");
        issues.append(issue);
    }

    if (said & central.nachfragen_bit) {
        ContradictionIssue issue = project_issue(record);
        issue.title = project + QStringLiteral(": keine Nachfragen vs. Rueckfragen bei Risiko");
        issue.side_b =
            QStringLiteral("Leitkerne erlaubt Rueckfragen bei gefaehrlichen oder fachlich nicht ableitbaren "
                           "Entscheidungen.");
        issue.evidence = _find_lines(record.text, {QStringLiteral("keine nachfragen")});
        issue.recommendation = QStringLiteral(
            "Projektregel fuer normale Arbeit priorisieren; Sicherheits-/Release-/Loeschrisiken "
            "weiter abfragen.");
        issue.note_body = QStringLiteral(
            "Projektregel fordert keine Nachfragen. Empfehlung: fuer normale Arbeit priorisieren, "
            "aber Sicherheits-, Release-, Loesch- und fachlich nicht ableitbare Risiken weiterhin "
            "rueckfragen.");
        issues.append(issue);
    }

    if (said & central.powershell_bit) {
        ContradictionIssue issue = project_issue(record);
        issue.title = project + QStringLiteral(": PowerShell-Erwaehnung vs. Installer-Verbot");
        issue.side_b =
            QStringLiteral("APP-BAUEN.md verbietet PowerShell/CMD im oeffentlichen Installer und Startpfad.");
        issue.evidence = _find_lines(record.text, {QStringLiteral("powershell")});
        issue.recommendation =
            QStringLiteral("PowerShell als interne Buildhilfe ist ok; ausgelieferte Installer/App-Startpfade "
                           "vermeiden.");
        issue.note_body = QStringLiteral(
            "Projekttext erwaehnt PowerShell. Empfehlung: interne Buildhilfe ist ok; ausgelieferte "
            "Installer, Deinstaller, Startmenue- und App-Startpfade sollen ohne PowerShell/CMD "
            "auskommen.");
        issues.append(issue);
    }
}

// The id is cut at 80 characters, so two issues can share it (one project, two files,
// same rule). The view keys rows and the selection by id: later duplicates get a suffix.
void make_ids_unique(QList<ContradictionIssue>& issues)
{
    QSet<QString> natural;
    for (const ContradictionIssue& issue : issues)
        natural.insert(issue.id);
    QSet<QString> used;
    for (ContradictionIssue& issue : issues) {
        if (used.contains(issue.id)) {
            const QString base = issue.id;
            int n = 2;
            QString candidate;
            do {
                candidate = base + QLatin1Char('-') + QString::number(n++);
            } while (used.contains(candidate) || natural.contains(candidate));
            issue.id = candidate;
        }
        used.insert(issue.id);
    }
}

}  // namespace

QString issue_id(const ContradictionIssue& issue)
{
    QStringList parts{issue.kind, issue.scope, issue.title};
    parts += issue.target_paths;
    return slugify(parts.join(QLatin1Char('|')));
}

namespace {

// Whether the window of the lower-cased view starting at `at` is the pattern. Only the last
// position may hold the dotted capital I: its "i" is followed by a combining dot.
inline bool lowered_match_at(const char16_t* t, qsizetype at, const char16_t* p, qsizetype m)
{
    qsizetype j = 0;
    while (j + 1 < m && ascii_lower(t[at + j]) == p[j])
        ++j;
    if (j + 1 < m)
        return false;
    const char16_t c = t[at + m - 1];
    return ascii_lower(c) == p[m - 1] || (p[m - 1] == u'i' && c == CAPITAL_I_WITH_DOT);
}

// Horspool over the lower-cased view, for windows starting at `from` or later: the unit
// under the window's last position says how far the window may move. Units that lower-case
// to nothing ASCII (the dotted capital I among them, which can only end a match) match no
// earlier pattern position, so they move it by the whole length.
bool lowered_search_from(const char16_t* t, qsizetype n, const char16_t* p, qsizetype m, qsizetype from)
{
    std::array<qsizetype, 128> shift;
    shift.fill(m);
    for (qsizetype j = 0; j + 1 < m; ++j)
        shift[p[j]] = m - 1 - j;
    const char16_t last = p[m - 1];
    for (qsizetype end = from + m - 1; end < n;) {
        const char16_t c = t[end];
        const char16_t low = ascii_lower(c);
        if ((low == last || (last == u'i' && c == CAPITAL_I_WITH_DOT)) && lowered_match_at(t, end - (m - 1), p, m))
            return true;
        end += shift[low];
    }
    return false;
}

// Set by tests, so that the baseline search is tried where a wider one would be taken.
std::atomic<bool> narrow_blocks{false};

// A pattern searched for in the lower-cased view: plain lower-case ASCII.
struct Pattern {
    const char16_t* p = nullptr;
    qsizetype m = 0;
};

// A pattern of bytes_may_hold: up to sixteen bytes, looked for with A-Z folded or exactly.
struct Needle {
    unsigned char p[16];
    qsizetype m = 0;
    bool folded = true;
};

inline bool needle_at(const unsigned char* t, qsizetype at, const Needle& needle)
{
    for (qsizetype j = 0; j < needle.m; ++j) {
        const unsigned char c = t[at + j];
        const unsigned char low = needle.folded && c >= 'A' && c <= 'Z' ? c + 32 : c;
        if (low != needle.p[j])
            return false;
    }
    return true;
}

#if defined(__SSE2__) || defined(_M_X64)
// A block of windows at a time (eight units a register with SSE2, sixteen with AVX2) for
// every pattern named by a bit of `open` (each of two units at least, none longer than
// `longest`), the text read once for all of them: a window is a
// candidate when its first and its last unit can lower-case to the pattern's first and
// last character. OR-ing 0x20 folds A-Z onto a-z (and some other units onto something
// else, which the exact check then refuses); the Kelvin sign and the dotted capital I are
// the only other units that can lower-case to an ASCII letter. A pattern found is marked
// in `found` and dropped from `open`; returns the first window start not looked at.
namespace sse2 {
using Block = __m128i;
constexpr qsizetype UNITS = 8;
inline Block load(const char16_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline Block set1(short unit)
{
    return _mm_set1_epi16(unit);
}
inline Block equal(Block a, Block b)
{
    return _mm_cmpeq_epi16(a, b);
}
inline Block either(Block a, Block b)
{
    return _mm_or_si128(a, b);
}
inline Block both(Block a, Block b)
{
    return _mm_and_si128(a, b);
}
inline unsigned byte_mask(Block a)
{
    return unsigned(_mm_movemask_epi8(a));
}
inline Block load_bytes(const unsigned char* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline Block set1_byte(char byte)
{
    return _mm_set1_epi8(byte);
}
inline Block equal_bytes(Block a, Block b)
{
    return _mm_cmpeq_epi8(a, b);
}
#include "corrections/lowered_search_blocks.inc"
}  // namespace sse2

#if LEITKERN_AVX2_SEARCH
// Clang knows GCC's target pragma only by name and ignores it.
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx2")
#endif
namespace avx2 {
using Block = __m256i;
constexpr qsizetype UNITS = 16;
inline Block load(const char16_t* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline Block set1(short unit)
{
    return _mm256_set1_epi16(unit);
}
inline Block equal(Block a, Block b)
{
    return _mm256_cmpeq_epi16(a, b);
}
inline Block either(Block a, Block b)
{
    return _mm256_or_si256(a, b);
}
inline Block both(Block a, Block b)
{
    return _mm256_and_si256(a, b);
}
inline unsigned byte_mask(Block a)
{
    return unsigned(_mm256_movemask_epi8(a));
}
inline Block load_bytes(const unsigned char* p)
{
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline Block set1_byte(char byte)
{
    return _mm256_set1_epi8(byte);
}
inline Block equal_bytes(Block a, Block b)
{
    return _mm256_cmpeq_epi8(a, b);
}
#include "corrections/lowered_search_blocks.inc"
}  // namespace avx2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif
#endif

qsizetype lowered_search_wide(const char16_t* t, qsizetype n, const Pattern* patterns, int count, qsizetype longest,
                              unsigned& open, unsigned& found)
{
#if LEITKERN_AVX2_SEARCH
    // Twice the windows a step where the processor has the wider registers.
    static const bool avx2_at_hand = __builtin_cpu_supports("avx2");
    if (avx2_at_hand && !narrow_blocks.load(std::memory_order_relaxed))
        return avx2::lowered_search_blocks(t, n, patterns, count, longest, open, found);
#endif
    return sse2::lowered_search_blocks(t, n, patterns, count, longest, open, found);
}

qsizetype needle_search_wide(const unsigned char* t, qsizetype n, const Needle* needles, int count,
                             qsizetype longest, bool& hit)
{
#if LEITKERN_AVX2_SEARCH
    static const bool avx2_at_hand = __builtin_cpu_supports("avx2");
    if (avx2_at_hand && !narrow_blocks.load(std::memory_order_relaxed))
        return avx2::needle_search_blocks(t, n, needles, count, longest, hit);
#endif
    return sse2::needle_search_blocks(t, n, needles, count, longest, hit);
}
#endif

// Which of `patterns` the lower-cased view of t[0..n) contains: bit k for patterns[k]; a
// pattern without units is never found.
unsigned lowered_contains(const char16_t* t, qsizetype n, const Pattern* patterns, int count)
{
    unsigned found = 0;
    unsigned open = 0;
    qsizetype longest = 0;
    // A single character's other forms differ between its first and last role, so it is
    // left to the search below.
    for (int k = 0; k < count; ++k) {
        if (patterns[k].m >= 2) {
            open |= 1u << k;
            longest = std::max(longest, patterns[k].m);
        }
    }
    qsizetype from = 0;
#if defined(__SSE2__) || defined(_M_X64)
    if (open != 0)
        from = lowered_search_wide(t, n, patterns, count, longest, open, found);
#endif
    for (int k = 0; k < count; ++k) {
        const Pattern& pattern = patterns[k];
        if (pattern.m == 0 || (found & (1u << k)))
            continue;
        // The windows before `from` were looked at for every pattern still open.
        if (lowered_search_from(t, n, pattern.p, pattern.m, (open & (1u << k)) ? from : 0))
            found |= 1u << k;
    }
    return found;
}

// Whether the text `bytes` decode to (decode_text, in any of its ways) can hold one of the
// plain patterns in its lower-cased view. Every way of decoding turns ASCII bytes into the
// same characters and everything else into characters that are not ASCII, and only the
// Kelvin sign and the capital I with dot lower-case to an ASCII letter; so a match in the
// text is a match in the bytes, with A-Z folded, unless those two are encoded in them.
// False therefore means no match for certain; true may be wrong, and the text decides.
bool bytes_may_hold(QByteArrayView bytes, const Pattern* patterns, int count)
{
    // The patterns, A-Z folded, and the UTF-8 of the Kelvin sign and the capital I with
    // dot, exactly, all looked for in one pass.
    Needle needles[10];
    int needling = 0;
    for (int k = 0; k < count; ++k) {
        const Pattern& pattern = patterns[k];
        if (pattern.m == 0)
            continue;
        // A longer pattern is looked for by its first sixteen characters.
        Needle& needle = needles[needling++];
        needle.m = std::min<qsizetype>(pattern.m, 16);
        for (qsizetype j = 0; j < needle.m; ++j)
            needle.p[j] = static_cast<unsigned char>(pattern.p[j]);
    }
    needles[needling++] = Needle{{0xE2, 0x84, 0xAA}, 3, false};
    needles[needling++] = Needle{{0xC4, 0xB0}, 2, false};
    const auto* t = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype longest = 0;
    for (int q = 0; q < needling; ++q)
        longest = std::max(longest, needles[q].m);
    qsizetype at = 0;
#if defined(__SSE2__) || defined(_M_X64)
    bool hit = false;
    at = needle_search_wide(t, n, needles, needling, longest, hit);
    if (hit)
        return true;
#endif
    for (; at < n; ++at) {
        for (int q = 0; q < needling; ++q) {
            if (at + needles[q].m <= n && needle_at(t, at, needles[q]))
                return true;
        }
    }
    return false;
}

bool is_lower_ascii(const QString& pattern)
{
    if (pattern.isEmpty())
        return false;
    for (QChar c : pattern) {
        if (c.unicode() >= 0x80 || c.unicode() == 0 || (c >= u'A' && c <= u'Z'))
            return false;
    }
    return true;
}

Pattern pattern_of(const QString& pattern)
{
    return {reinterpret_cast<const char16_t*>(pattern.constData()), pattern.size()};
}

}  // namespace

void _search_narrow_blocks(bool narrow)
{
    narrow_blocks = narrow;
}

bool _contains_lowered(QStringView text, const QString& pattern)
{
    if (!is_lower_ascii(pattern))
        return lower_text(text.toString()).contains(pattern);
    // The rules run this over every project file on every evaluation.
    const Pattern one = pattern_of(pattern);
    return lowered_contains(text.utf16(), text.size(), &one, 1) != 0;
}

unsigned _contains_lowered_each(const QString& text, const QStringList& patterns)
{
    Q_ASSERT(patterns.size() <= 8);
    // One pass for all plain patterns: the text is read from memory once instead of once a
    // pattern, and each block of eight windows is loaded and folded once.
    Pattern plain[8];
    unsigned found = 0;
    for (qsizetype k = 0; k < patterns.size(); ++k) {
        if (is_lower_ascii(patterns[k]))
            plain[k] = pattern_of(patterns[k]);
        else if (lower_text(text).contains(patterns[k]))
            found |= 1u << k;
    }
    return found | lowered_contains(reinterpret_cast<const char16_t*>(text.constData()), text.size(), plain,
                                    int(patterns.size()));
}

bool _bytes_may_hold_lowered(QByteArrayView bytes, const QStringList& patterns)
{
    Q_ASSERT(patterns.size() <= 8);
    Pattern plain[8];
    for (qsizetype k = 0; k < patterns.size(); ++k) {
        if (!is_lower_ascii(patterns[k]))
            return true;
        plain[k] = pattern_of(patterns[k]);
    }
    return bytes_may_hold(bytes, plain, int(patterns.size()));
}

QString _central_text(const QList<InstructionRecord>& records, const QString& name)
{
    const QString wanted = lower_text(name);
    for (const InstructionRecord& record : records) {
        if (record.is_central() && lower_text(record.title) == wanted)
            return record.text;
    }
    return {};
}

QString _combined_central_text(const QList<InstructionRecord>& records)
{
    QStringList texts;
    for (const InstructionRecord& record : records) {
        if (record.is_central())
            texts.append(record.text);
    }
    return texts.join(QLatin1Char('\n'));
}

QStringList _find_lines(const QString& text, const QStringList& patterns, int limit)
{
    QStringList found;
    if (limit <= 0)
        return found;
    QStringList wanted;
    wanted.reserve(patterns.size());
    for (const QString& pattern : patterns)
        wanted.append(lower_text(pattern));
    // The lines are looked at where they stand; only those that hold every pattern become
    // strings (a project file of thousands of lines has a few).
    qsizetype number = 0;
    text_core::for_each_line(text, [&](QStringView line) {
        ++number;
        if (found.size() >= limit)
            return;
        for (const QString& pattern : wanted) {
            if (!_contains_lowered(line, pattern))
                return;
        }
        const QString stripped = trim_space(line.toString());
        if (!stripped.isEmpty())
            found.append(QStringLiteral("Zeile ") + QString::number(number) + QStringLiteral(": ") +
                         stripped);
    });
    return found;
}

namespace {

// Central issues first, then each project file's in catalogue order; then the ids.
QList<ContradictionIssue> gathered_issues(const QList<InstructionRecord>& records, const QString& root,
                                          const std::function<void(QList<ContradictionIssue>&)>& add_projects)
{
    QList<ContradictionIssue> issues;
    add_central_issues(issues, central_texts(records), root_file_path(root, AGENTS));
    add_projects(issues);
    for (ContradictionIssue& issue : issues)
        issue.id = issue_id(issue);
    make_ids_unique(issues);
    return issues;
}

}  // namespace

QList<ContradictionIssue> build_contradiction_issues(const QList<InstructionRecord>& records,
                                                     const QString& root)
{
    return gathered_issues(records, root, [&](QList<ContradictionIssue>& issues) {
        // Each project file is read against the central stances alone, so the files are
        // searched on all cores; their issues are appended in catalogue order.
        const CentralStances central(lower_text(_combined_central_text(records)));
        std::vector<QList<ContradictionIssue>> found(size_t(records.size()));
        compute_in_order(
            records.size(), 32,
            [&](qsizetype r) {
                if (!records[r].is_central())
                    add_project_issues(found[size_t(r)], records[r], central);
            },
            [&](qsizetype r) { issues.append(std::move(found[size_t(r)])); });
    });
}

struct ContradictionSearch::State {
    QString root;
    std::optional<CentralStances> central;
    // By the file's place among the project files; each place is written by one thread.
    std::vector<QList<ContradictionIssue>> found;
};

ContradictionSearch::ContradictionSearch(QString root) : state_(std::make_unique<State>())
{
    state_->root = std::move(root);
}

ContradictionSearch::~ContradictionSearch() = default;

ProjectVisitor ContradictionSearch::visitor()
{
    State* state = state_.get();
    return {
        [state](const QList<InstructionRecord>& central, qsizetype project_files) {
            state->central.emplace(lower_text(_combined_central_text(central)));
            state->found.assign(size_t(project_files), {});
        },
        [state](qsizetype place, const InstructionRecord* record) {
            // A file whose bytes cannot hold a word of the stances comes undecoded, with no
            // text; it has no issues.
            if (!record || record->text.isEmpty())
                return false;
            QList<ContradictionIssue>& found = state->found[size_t(place)];
            add_project_issues(found, *record, *state->central);
            return !found.isEmpty();
        },
        [state](qsizetype, QByteArrayView bytes) {
            return !state->central->words.isEmpty() && _bytes_may_hold_lowered(bytes, state->central->words);
        },
        {},
    };
}

QList<ContradictionIssue> ContradictionSearch::issues(const QList<InstructionRecord>& records) const
{
    return gathered_issues(records, state_->root, [&](QList<ContradictionIssue>& issues) {
        for (const QList<ContradictionIssue>& found : state_->found)
            issues.append(found);
    });
}

QList<ContradictionIssue> build_contradiction_issues(const QList<InstructionRecord>& records)
{
    return build_contradiction_issues(records, ROOT());
}

namespace {

// The members of an issue in the order both JSON forms write them: `text` for each text,
// `list` for each list of texts.
template <typename Text, typename List>
void for_each_member(const ContradictionIssue& issue, Text&& text, List&& list)
{
    text("id", issue.id);
    text("kind", issue.kind);
    text("scope", issue.scope);
    text("title", issue.title);
    text("side_a", issue.side_a);
    text("side_b", issue.side_b);
    list("evidence", issue.evidence);
    text("recommendation", issue.recommendation);
    text("action", issue.action);
    list("target_paths", issue.target_paths);
    text("section_heading", issue.section_heading);
    text("section_body", issue.section_body);
    text("note_body", issue.note_body);
}

}  // namespace

ordered_json issue_to_json(const ContradictionIssue& issue)
{
    ordered_json object = ordered_json::object();
    for_each_member(
        issue, [&](const char* name, const QString& value) { object[name] = to_std(value); },
        [&](const char* name, const QStringList& items) {
            ordered_json array = ordered_json::array();
            for (const QString& item : items)
                array.push_back(to_std(item));
            object[name] = std::move(array);
        });
    return object;
}

void write_issues_json(const QList<ContradictionIssue>& issues,
                       const std::function<void(const QByteArray&)>& write)
{
    JsonStream json(write);
    const auto text = [&json](std::string_view name, const QString& value) {
        json.key(name);
        json.value(value);
    };
    const auto list = [&json](std::string_view name, const QStringList& items) {
        json.key(name);
        json.begin_array();
        for (const QString& item : items)
            json.value(item);
        json.end_array();
    };
    json.begin_array();
    for (const ContradictionIssue& issue : issues) {
        json.begin_object();
        for_each_member(issue, text, list);
        json.end_object();
    }
    json.end_array();
    json.finish("\n");
}

}  // namespace leitkern
