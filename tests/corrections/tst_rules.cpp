/*
 * Checks the search for contradictions between instruction files, from the text matching at the
 * bottom up to the JSON output. Records are built in memory by central() and project(), handed to
 * build_contradiction_issues, and the resulting issues are compared by title, field, evidence or
 * id. The fast searches are held against slower references: lower_text plus contains, one pattern
 * at a time, and a full decode of the bytes. One test writes real files and compares the search
 * that runs during reading with the one over a finished catalogue. The tests share the switch for
 * the search block width, which each user of it sets back on leaving.
 */
#include "catalogue/catalogue.h"
#include "catalogue/text.h"
#include "corrections/rules.h"
#include "support/temp_root.h"

#include <QDir>
#include <QScopeGuard>
#include <QTest>

#include <cstdint>

using namespace leitkern;

namespace {

// Serves here as a prefix for record paths and as the root argument. The test that needs real
// files writes them under a TempRoot instead.
const QString ROOT_DIR = QStringLiteral("/codex");

// Builds a record as the catalogue would hold it for a file directly in the root. The title equals
// the file name, which the helpers in central_rules_data rely on to find a record, and which
// serves as the file name when the records are written to disk.
InstructionRecord central(const QString& name, const QString& text)
{
    InstructionRecord r;
    r.path = path_to_json(ROOT_DIR + QLatin1Char('/') + name);
    r.title = name;
    r.project = CENTRAL_PROJECT;
    r.group = QStringLiteral("Leitkern");
    r.text = text;
    return r;
}

// Builds a record for a file inside a project folder. The title is just the last part of the
// relative path, so "docs/app-anweisung.md" gives "app-anweisung.md", while the path keeps the
// folder.
InstructionRecord project(const QString& project_name, const QString& relative, const QString& text)
{
    InstructionRecord r;
    r.path = path_to_json(ROOT_DIR + QLatin1Char('/') + project_name + QLatin1Char('/') + relative);
    r.title = relative.section(QLatin1Char('/'), -1);
    r.project = project_name;
    r.group = QStringLiteral("Anweisung");
    r.text = text;
    return r;
}

// Central files that make all four central rules fire and every project rule possible.
QList<InstructionRecord> firing_centrals()
{
    return {
        central(QStringLiteral("AGENTS.md"),
                QStringLiteral("# Leitkern\n\nKeine Daten unter %LOCALAPPDATA% ablegen.\n"
                               "Export als CSV und JSON.\nRegeln fuer alle Projekte.\n"
                               "Rueckfragen nur bei Risiko.\n")),
        central(QStringLiteral("APP-BAUEN.md"),
                QStringLiteral("Runtime unter %LOCALAPPDATA%\\App.\nKeine PowerShell im Installer.\n")),
        central(QStringLiteral("WEBSEITE-BAUEN.md"),
                QStringLiteral("Webseiten nutzen echte deutsche Umlaute.\n")),
        central(QStringLiteral("FUERALLE.MD"), QStringLiteral("HTML-Tabellen sind sortierbar.\n")),
        central(QStringLiteral("orvik_drift_setup_anweisung.txt"),
                QStringLiteral("Vor dem Build den Orvik Drift Scan starten.\n")),
    };
}

// Keeps the order of the issues, so a comparison of titles checks both which rules fired and in
// which order.
QStringList titles(const QList<ContradictionIssue>& issues)
{
    QStringList out;
    for (const ContradictionIssue& issue : issues)
        out << issue.title;
    return out;
}

QStringList ids(const QList<ContradictionIssue>& issues)
{
    QStringList out;
    for (const ContradictionIssue& issue : issues)
        out << issue.id;
    return out;
}

// These repeat the issue titles letter for letter, because a title is what the tests use to tell
// which rule fired. The numbers give the order in which the issues are expected.
const QString RULE1 = QStringLiteral("Leitkern: Codex-Artefakte auf E: vs. App-Runtime in %LOCALAPPDATA%");
const QString RULE2 =
    QStringLiteral("Leitkern: Echte Umlaute auf Webseiten vs. ASCII-Umschreibungen in Leitkerndateien");
const QString RULE3 = QStringLiteral("Leitkern: Projektregel im Root");
const QString RULE4 = QStringLiteral("Leitkern: Exportpflichten GUI vs. HTML");

}  // namespace

namespace leitkern {
// A failed comparison of issue lists then names the issues instead of printing nothing.
char* toString(const ContradictionIssue& issue)
{
    // Qt Test finds this overload by the namespace of its argument, so it has to live in leitkern
    // and not in the unnamed namespace above. The returned array is allocated by QTest::toString
    // and belongs to the caller, here Qt Test, which deletes it.
    return QTest::toString(dump_json(issue_to_json(issue)));
}
}  // namespace leitkern

// Qt Test runs the private slots in the order of declaration. A slot whose name ends in _data is
// not a test: it fills the table for the slot with the same name before that suffix, which then
// runs once per row, so the two names must change together.
class TestRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void contains_lowered_data();
    void contains_lowered();
    void contains_lowered_agrees_with_lower_text_data();
    void contains_lowered_agrees_with_lower_text();
    void contains_lowered_each_agrees_with_one_pattern_at_a_time_data();
    void contains_lowered_each_agrees_with_one_pattern_at_a_time();
    void find_lines_data();
    void find_lines();

    void central_rules_data();
    void central_rules();
    void central_rule_fields();
    void central_text_lookup();
    void central_ids();

    void project_rules_data();
    void project_rules();
    void search_while_reading_finds_what_the_catalogue_gives();
    void bytes_that_cannot_hold_a_word_decode_to_texts_without_it_data();
    void bytes_that_cannot_hold_a_word_decode_to_texts_without_it();
    void project_rule_fields();
    void all_project_rules_in_rule_order();
    void combined_central_text_includes_every_file();

    void evidence_limit_per_searched_text();
    void clashing_ids_get_suffixes();
    void evaluation_is_repeatable();
    void json_has_thirteen_fields_in_order();
    void streamed_json_is_the_dumped_json();
};

// The patterns are given in lower case already, since the search lowers the text but takes the
// pattern as it is. The unusual rows cover characters whose lower-case form is ASCII, longer than
// the original, or not what it looks like.
void TestRules::contains_lowered_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<bool>("expected");

    QTest::newRow("plain") << "use powershell here"
                           << "powershell" << true;
    QTest::newRow("upper case") << "POWERSHELL"
                                << "powershell" << true;
    QTest::newRow("at the very end") << "x %APPDATA%"
                                     << "%appdata%" << true;
    // The text ends one character before the pattern would. A search that reads past the end, or
    // accepts a match on the part that fits, fails here.
    QTest::newRow("cut short at the end") << "x %APPDATA"
                                          << "%appdata%" << false;
    // U+212A looks like K and has the ordinary k as its lower-case form, so a search that folds
    // only A to Z would miss this match.
    QTest::newRow("kelvin sign lower-cases to k") << "\u212Aeine Nachfragen"
                                                  << "keine nachfragen" << true;
    QTest::newRow("kelvin sign inside") << "Ba\u212Aup"
                                        << "bakup" << true;
    // U+017F is a lower-case letter already and stays as it is. It becomes an S only when
    // upper-cased, so folding through upper case would wrongly match here.
    QTest::newRow("long s stays long s") << "Power\u017Fhell"
                                         << "powershell" << false;
    // U+0130 lowers to two units, i and the combining dot U+0307. The text becomes "kei", dot, "ne
    // nachfragen", and the dot breaks the word.
    QTest::newRow("dotted I gives i and a dot") << "KE\u0130NE NACHFRAGEN"
                                                << "keine nachfragen" << false;
    // The same two units, but here the i completes "anti" and the dot follows after the match. The
    // search has to accept a pattern that ends in the middle of a lowered character.
    QTest::newRow("dotted I may end a match") << "ANT\u0130"
                                              << "anti" << true;
    QTest::newRow("dotless i is no i") << "ke\u0131ne"
                                       << "keine" << false;
    QTest::newRow("non-breaking space is no blank") << "keine\u00a0nachfragen"
                                                    << "keine nachfragen" << false;
    // The attempt at the first k fails at the second unit. The search must go on from the second k
    // and not skip what it has already looked at.
    QTest::newRow("overlapping start") << "kkeine nachfragen"
                                       << "keine nachfragen" << true;
    QTest::newRow("non-ascii pattern") << "GRÜN"
                                       << "grün" << true;
    QTest::newRow("empty pattern") << ""
                                   << "" << true;
    QTest::newRow("empty text") << ""
                                << "x" << false;
}

// Each row is checked twice: once for the search itself, and once for the plain way over
// lower_text. The second comparison shows that the expected value in the table is right.
void TestRules::contains_lowered()
{
    QFETCH(QString, text);
    QFETCH(QString, pattern);
    QFETCH(bool, expected);
    QCOMPARE(_contains_lowered(text, pattern), expected);
    QCOMPARE(lower_text(text).contains(pattern), expected);
}

// The searches run with the blocks of sixteen units where the processor has them, and with
// the baseline's of eight.
static void add_block_widths()
{
    // Gives a test two rows, so its whole loop runs once per block width. The three tests with
    // random input use it as their table.
    QTest::addColumn<bool>("narrow");
    QTest::newRow("widest blocks") << false;
    QTest::newRow("blocks of eight") << true;
}

void TestRules::contains_lowered_agrees_with_lower_text_data()
{
    add_block_widths();
}

void TestRules::contains_lowered_agrees_with_lower_text()
{
    QFETCH(bool, narrow);
    // The width is a setting that outlives this function, so it is switched before the first
    // search and the guard puts it back. QFAIL and a failing QCOMPARE return from the function at
    // once; without the guard a failure in the narrow row would leave the later tests on narrow
    // blocks.
    _search_narrow_blocks(narrow);
    const auto widest_again = qScopeGuard([] { _search_narrow_blocks(false); });
    // Random texts over the characters whose lower-casing is unusual.
    const QList<char32_t> alphabet{U'k',   U'K',   U'e',   U'E',    U'i',   U'I',   U'n',
                                   U' ',   U'%',   U'a',   U'A',    0x212A, 0x0130, 0x0131,
                                   0x017F, 0x00DF, 0x03A3, 0x1F600, 0x00A0, U'\n'};
    // Lower case throughout, as the search expects. The lengths run from one unit to six, and
    // repeated letters as in "ii" and "k k" provoke matches that start inside a failed attempt.
    const QStringList patterns{"kein", "ki",  "kei", "%a", "a%",     "ik",   "k k",
                               "i",    "ii",  "ni",  "k",  "kein i", "a%kie", "nnk ea"};
    // A small linear congruential generator with a fixed start value gives the same texts in every
    // run, so a failure can be repeated. The multiplication is unsigned and wraps at 2^32. Callers
    // take the upper bits by shifting, because the low bits of such a generator repeat after short
    // periods.
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 20000; ++round) {
        QString text;
        // Shifting by 27 leaves five bits, so a text has 0 to 31 characters. That covers empty
        // texts, texts shorter than a block, and texts with a remainder after the last block.
        const int length = int(next() >> 27);
        for (int i = 0; i < length; ++i) {
            const char32_t c = alphabet[int((next() >> 16) % alphabet.size())];
            // A character can add more than one unit: U+1F600 becomes a surrogate pair. Positions
            // in the text therefore do not line up with the loop counter.
            text += QString::fromUcs4(&c, 1);
        }
        for (const QString& pattern : patterns) {
            // Lowering the whole text first is slow but simple, and serves as the reference. QFAIL
            // names the text and the pattern, since the row name alone says nothing about the
            // random round.
            if (_contains_lowered(text, pattern) != lower_text(text).contains(pattern))
                QFAIL(qPrintable(QStringLiteral("text %1, pattern %2").arg(text, pattern)));
        }
    }
}

void TestRules::contains_lowered_each_agrees_with_one_pattern_at_a_time_data()
{
    add_block_widths();
}

void TestRules::contains_lowered_each_agrees_with_one_pattern_at_a_time()
{
    QFETCH(bool, narrow);
    _search_narrow_blocks(narrow);
    const auto widest_again = qScopeGuard([] { _search_narrow_blocks(false); });
    // Several patterns share one pass; texts long enough for many blocks of eight windows,
    // patterns of different lengths (one found early, one late, one never), a non-ASCII
    // one and a one-unit one, which take the single way.
    const QList<char32_t> alphabet{U'k', U'K', U'e', U'i', U'I', U'n', U' ', U'%', U'a', U'A', 0x212A, 0x0130, U'p'};
    // The position of a pattern in its set is its bit in the result, so the sets also mix patterns
    // that overlap each other. "kein" and "kein i", for example, can begin at the same place but
    // stand in different sets.
    const QList<QStringList> sets{{"kein", "%a", "a%kie", "nnk ea"},
                                  {"ki", "pa", "i"},
                                  {"kein i", "grün", "ik", "k k", "%apa%", "ee", "in", "nip"}};
    // A start value other than in the test before gives other texts. The generator works the same
    // way.
    std::uint32_t seed = 777;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int round = 0; round < 6000; ++round) {
        QString text;
        // Seven bits are left here, so texts have 0 to 127 characters. They are longer than in the
        // test before because the shared pass only shows its behaviour over several blocks.
        const int length = int(next() >> 25);
        for (int i = 0; i < length; ++i) {
            const char32_t c = alphabet[int((next() >> 16) % alphabet.size())];
            text += QString::fromUcs4(&c, 1);
        }
        for (const QStringList& patterns : sets) {
            // The result is a bit mask in which bit k stands for patterns[k]. For the text "ki"
            // and the set "ki", "pa", "i" the first and third patterns are found, which gives
            // binary 101, or 5.
            const unsigned all = _contains_lowered_each(text, patterns);
            for (qsizetype k = 0; k < patterns.size(); ++k) {
                // Each bit is held against a search for that pattern alone, so a pattern found
                // early must neither end the pass for the others nor set a neighbour's bit.
                // Shifting 1u requires k below 32; the largest set here has eight patterns.
                if (bool(all & (1u << k)) != _contains_lowered(text, patterns[k]))
                    QFAIL(qPrintable(QStringLiteral("text %1, pattern %2").arg(text, patterns[k])));
            }
        }
    }
}

void TestRules::find_lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("patterns");
    QTest::addColumn<int>("limit");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("numbers count empty lines")
        << QStringLiteral("a\n\nfoo here\n") << QStringList{"foo"} << 4 << QStringList{"Zeile 3: foo here"};
    QTest::newRow("stripped of surrounding white space")
        << QStringLiteral("  \t- Foo bar\u00a0 \n") << QStringList{"foo"} << 4
        << QStringList{"Zeile 1: - Foo bar"};
    // Here the pattern is in upper case and still matches, so _find_lines lowers both sides,
    // unlike _contains_lowered, which expects a lowered pattern. The reported line keeps its own
    // spelling.
    QTest::newRow("patterns and lines compared lower-cased")
        << QStringLiteral("%LocalAppData%\nnothing\n") << QStringList{"LOCALAPPDATA"} << 4
        << QStringList{"Zeile 1: %LocalAppData%"};
    QTest::newRow("every pattern must be in the line")
        << QStringLiteral("foo\nbar\nfoo bar\n") << QStringList{"foo", "bar"} << 4
        << QStringList{"Zeile 3: foo bar"};
    QTest::newRow("crlf is one break, lone cr another")
        << QStringLiteral("x\r\ny\rfoo\n") << QStringList{"foo"} << 4 << QStringList{"Zeile 3: foo"};
    QTest::newRow("form feed and line separator start new lines")
        << QStringLiteral("a\fb\u2028foo\u0085foo2\n") << QStringList{"foo"} << 4
        << QStringList{"Zeile 3: foo", "Zeile 4: foo2"};
    QTest::newRow("white-space-only match is skipped")
        << QStringLiteral(" \n\t\nx\n") << QStringList{""} << 4 << QStringList{"Zeile 3: x"};
    // Six lines match but the first four are returned, so the limit keeps the earliest matches in
    // text order.
    QTest::newRow("stops at the limit")
        << QStringLiteral("foo1\nfoo2\nfoo3\nfoo4\nfoo5\nfoo6\n") << QStringList{"foo"} << 4
        << QStringList{"Zeile 1: foo1", "Zeile 2: foo2", "Zeile 3: foo3", "Zeile 4: foo4"};
    QTest::newRow("smaller limit") << QStringLiteral("foo1\nfoo2\n") << QStringList{"foo"} << 1
                                   << QStringList{"Zeile 1: foo1"};
    QTest::newRow("full lower-casing of the line")
        << QStringLiteral("GRÜN ÄNDERN\n") << QStringList{"grün"} << 4 << QStringList{"Zeile 1: GRÜN ÄNDERN"};
    QTest::newRow("no match") << QStringLiteral("abc\n") << QStringList{"xyz"} << 4 << QStringList{};
    QTest::newRow("empty text") << QString() << QStringList{"x"} << 4 << QStringList{};
}

void TestRules::find_lines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, patterns);
    QFETCH(int, limit);
    QFETCH(QStringList, expected);
    QCOMPARE(_find_lines(text, patterns, limit), expected);
}

// Each row starts from the set in which all four rules fire and changes one file. A replacement
// text keeps the words the other rules need, so that a missing title points to the one condition
// the row is about.
void TestRules::central_rules_data()
{
    QTest::addColumn<QList<InstructionRecord>>("records");
    QTest::addColumn<QStringList>("expected");

    const QList<InstructionRecord> all = firing_centrals();
    auto without = [&](const QString& name) {
        QList<InstructionRecord> out;
        for (const InstructionRecord& r : all)
            if (r.title != name)
                out << r;
        return out;
    };
    // Puts the new record in the place of the old one. The order of the list stays the same, and
    // so cannot be the reason for a different result.
    auto replaced = [&](const QString& name, const QString& text) {
        QList<InstructionRecord> out;
        for (const InstructionRecord& r : all)
            out << (r.title == name ? central(name, text) : r);
        return out;
    };

    QTest::newRow("all four fire in rule order") << all << QStringList{RULE1, RULE2, RULE3, RULE4};
    QTest::newRow("no AGENTS.md: rules 1, 2 and 4 silent")
        << without(QStringLiteral("AGENTS.md")) << QStringList{RULE3};
    // Rule 1 needs the word on both sides. AGENTS.md still has it, but %APPDATA% in APP-BAUEN.md
    // does not count as %LOCALAPPDATA%.
    QTest::newRow("localappdata only in AGENTS.md")
        << replaced(QStringLiteral("APP-BAUEN.md"), QStringLiteral("Runtime unter %APPDATA%.\n"))
        << QStringList{RULE2, RULE3, RULE4};
    // The condition looks for the two letters anywhere and not for a rewritten umlaut as such. A
    // plain word like "neue" therefore makes rule 2 fire.
    QTest::newRow("'ue' in 'neue' is enough for rule 2")
        << replaced(QStringLiteral("AGENTS.md"), QStringLiteral("%LOCALAPPDATA%\nCSV\nneue Regeln\n"))
        << QStringList{RULE1, RULE2, RULE3, RULE4};
    QTest::newRow("real umlaut alone is no 'ue'")
        << replaced(QStringLiteral("AGENTS.md"), QStringLiteral("%LOCALAPPDATA%\nCSV\nfür\n"))
        << QStringList{RULE1, RULE3, RULE4};
    QTest::newRow("no 'echte deutsche umlaute' on the web side")
        << replaced(QStringLiteral("WEBSEITE-BAUEN.md"), QStringLiteral("Echte Umlaute.\n"))
        << QStringList{RULE1, RULE3, RULE4};
    QTest::newRow("orvik without the full phrase")
        << replaced(QStringLiteral("orvik_drift_setup_anweisung.txt"),
                    QStringLiteral("Orvik Drift-Scan starten.\n"))
        << QStringList{RULE1, RULE2, RULE4};
    // CSV is still there, so rule 4 would fire by its first condition. The additional phrase in
    // AGENTS.md suppresses it, whatever its case.
    QTest::newRow("tabellen-exportpflicht in AGENTS.md silences rule 4")
        << replaced(QStringLiteral("AGENTS.md"),
                    QStringLiteral("%LOCALAPPDATA%\nCSV fuer alle\nTabellen-Exportpflicht gilt.\n"))
        << QStringList{RULE1, RULE2, RULE3};
    QTest::newRow("html tabellen without hyphen")
        << replaced(QStringLiteral("FUERALLE.MD"), QStringLiteral("HTML Tabellen sortierbar.\n"))
        << QStringList{RULE1, RULE2, RULE3};
    // The project file has the same name and the same trigger word as the central file that was
    // taken out. Rule 4 stays silent, so the name alone does not make a record central.
    QTest::newRow("trigger in a project file does not count")
        << (without(QStringLiteral("FUERALLE.MD"))
            << project(QStringLiteral("p"), QStringLiteral("FUERALLE.MD"), QStringLiteral("HTML-Tabellen\n")))
        << QStringList{RULE1, RULE2, RULE3};
    QTest::newRow("empty catalogue") << QList<InstructionRecord>{} << QStringList{};
}

void TestRules::central_rules()
{
    QFETCH(QList<InstructionRecord>, records);
    QFETCH(QStringList, expected);
    QCOMPARE(titles(build_contradiction_issues(records, ROOT_DIR)), expected);
}

// Checks the contents of the issues where central_rules looks at titles alone. The count is
// compared first, and a failure there leaves the function before issues[0] to issues[3] are read.
void TestRules::central_rule_fields()
{
    const QList<ContradictionIssue> issues = build_contradiction_issues(firing_centrals(), ROOT_DIR);
    QCOMPARE(issues.size(), 4);
    const QString agents = path_to_json(ROOT_DIR + QStringLiteral("/AGENTS.md"));

    const ContradictionIssue& r1 = issues[0];
    QCOMPARE(r1.kind, QStringLiteral("central"));
    QCOMPARE(r1.scope, QStringLiteral("Leitkerne"));
    QCOMPARE(r1.side_a,
             QStringLiteral("AGENTS.md verbietet Codex-Projektdaten dauerhaft in C:-User-/Temp-Pfaden."));
    // Evidence from AGENTS.md comes first and that from APP-BAUEN.md after it. The numbers start
    // again at 1 for each file, which is why 3 is followed by 1.
    QCOMPARE(r1.evidence, (QStringList{"Zeile 3: Keine Daten unter %LOCALAPPDATA% ablegen.",
                                       "Zeile 1: Runtime unter %LOCALAPPDATA%\\App."}));
    QCOMPARE(r1.action, QStringLiteral("append_section"));
    QCOMPARE(r1.target_paths, QStringList{agents});
    QCOMPARE(r1.section_heading, QStringLiteral("Abgrenzung zu App-Laufzeitdaten"));
    QVERIFY(r1.section_body.contains(
        QStringLiteral("%LOCALAPPDATA%\\<AppName> und HKCU\\Software\\BrisvaldSoftware\\<AppName>")));
    QVERIFY(r1.note_body.isEmpty());

    // Rule 2 searches "umlaute" on the web side and only "fuer" lines in AGENTS.md.
    QCOMPARE(issues[1].evidence, (QStringList{"Zeile 1: Webseiten nutzen echte deutsche Umlaute.",
                                              "Zeile 5: Regeln fuer alle Projekte."}));
    QCOMPARE(issues[1].section_heading, QStringLiteral("Zeichensatz und deutsche Umlaute"));

    // Rule 3 proposes a new note instead of an added section, so the target and section fields are
    // empty and the text is in note_body. Rule 1 above has it the other way round.
    const ContradictionIssue& r3 = issues[2];
    QCOMPARE(r3.action, QStringLiteral("create_note"));
    QVERIFY(r3.target_paths.isEmpty());
    QVERIFY(r3.section_heading.isEmpty());
    QVERIFY(r3.section_body.isEmpty());
    QCOMPARE(r3.evidence, QStringList{"Zeile 1: Vor dem Build den Orvik Drift Scan starten."});
    QVERIFY(r3.note_body.startsWith(QStringLiteral("Die Orvik-Drift-Scan-Regel liegt derzeit")));

    QCOMPARE(issues[3].evidence,
             (QStringList{"Zeile 4: Export als CSV und JSON.", "Zeile 1: HTML-Tabellen sind sortierbar."}));
    QCOMPARE(issues[3].section_heading, QStringLiteral("Geltung der Export-Regeln"));
    // In AGENTS.md this phrase silences rule 4, as a row of central_rules_data shows. The proposed
    // section text is held to stay without it in any spelling.
    QVERIFY(!issues[3].section_body.contains(QStringLiteral("tabellen-exportpflicht"), Qt::CaseInsensitive));
}

void TestRules::central_text_lookup()
{
    const QList<InstructionRecord> records{
        project(QStringLiteral("p"), QStringLiteral("AGENTS.md"), QStringLiteral("project")),
        central(QStringLiteral("agents.md"), QStringLiteral("first")),
        central(QStringLiteral("AGENTS.md"), QStringLiteral("second")),
        central(QStringLiteral("versionen.txt"), QStringLiteral("v")),
    };
    // The lookup ignores case and takes the first central record that fits. The project record is
    // passed over although it comes first and has the exact name, and "second" is never reached.
    QCOMPARE(_central_text(records, QStringLiteral("AGENTS.md")), QStringLiteral("first"));
    QCOMPARE(_central_text(records, QStringLiteral("FUERALLE.MD")), QString());
    // Central texts are joined in list order with one line feed between them and none at the end.
    // Both files named AGENTS.md are in it, unlike in the lookup of a single text.
    QCOMPARE(_combined_central_text(records), QStringLiteral("first\nsecond\nv"));
}

void TestRules::central_ids()
{
    // The id of rule 1 comes out at 79 characters: the 80th is the hyphen in front of the path,
    // and it is dropped. A longer title would therefore lose its own end.
    const QList<ContradictionIssue> issues =
        build_contradiction_issues(firing_centrals(), QStringLiteral("E:\\codex"));
    // The cut at 80 characters removes the whole target path and the trailing hyphen.
    QCOMPARE(
        issues[0].id,
        QStringLiteral("central-leitkerne-leitkern-codex-artefakte-auf-e-vs-app-runtime-in-localappdata"));
    // Rule 3 has no target path, so its id ends with the title and stays well below the limit.
    QCOMPARE(issues[2].id, QStringLiteral("central-leitkerne-leitkern-projektregel-im-root"));
    // No two central ids clash here, so each stored id is exactly the one issue_id computes from
    // the fields, with no suffix.
    for (const ContradictionIssue& issue : issues)
        QCOMPARE(issue.id, issue_id(issue));
}

// The rows fix how literally the three project rules read a text. Near misses such as an extra
// word, another spelling or an entity between two words must not fire.
void TestRules::project_rules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("expected");

    const QString r1 = QStringLiteral("web: %APPDATA% vs. %LOCALAPPDATA%");
    const QString r2 = QStringLiteral("web: keine Nachfragen vs. Rueckfragen bei Risiko");
    const QString r3 = QStringLiteral("web: PowerShell-Erwaehnung vs. Installer-Verbot");

    QTest::newRow("%APPDATA%") << QStringLiteral("Daten in %APPDATA%\\Web.\n") << QStringList{r1};
    QTest::newRow("%AppData% mixed case") << QStringLiteral("%AppData%\n") << QStringList{r1};
    // "%localappdata%" ends in "appdata%", but the character before that is an l and not a percent
    // sign. Searching for "%appdata%" with both signs therefore tells the two variables apart.
    QTest::newRow("%LOCALAPPDATA% alone")
        << QStringLiteral("Daten in %LOCALAPPDATA%\\Web.\n") << QStringList{};
    QTest::newRow("%APPDATA\\ without closing percent")
        << QStringLiteral("Daten in %APPDATA\\Web.\n") << QStringList{};
    QTest::newRow("keine Nachfragen") << QStringLiteral("Bitte keine Nachfragen.\n") << QStringList{r2};
    QTest::newRow("KEINE NACHFRAGEN") << QStringLiteral("KEINE NACHFRAGEN!\n") << QStringList{r2};
    QTest::newRow("keine weiteren Nachfragen")
        << QStringLiteral("Bitte keine weiteren Nachfragen.\n") << QStringList{};
    QTest::newRow("keine&nbsp;Nachfragen")
        << QStringLiteral("Bitte keine&nbsp;Nachfragen.\n") << QStringList{};
    // The phrase is searched for with a blank between its words, and a line feed is not taken as
    // one.
    QTest::newRow("keine Nachfragen across a line break")
        << QStringLiteral("Bitte keine\nNachfragen.\n") << QStringList{};
    QTest::newRow("PowerShell") << QStringLiteral("Build mit PowerShell.\n") << QStringList{r3};
    QTest::newRow("powershell.exe") << QStringLiteral("powershell.exe -File x\n") << QStringList{r3};
    QTest::newRow("Power Shell") << QStringLiteral("Build mit Power Shell.\n") << QStringList{};
    QTest::newRow("pwsh") << QStringLiteral("Build mit pwsh.\n") << QStringList{};
    // The text names the triggers in the reverse of the rule order, yet the issues come in rule
    // order.
    QTest::newRow("all three") << QStringLiteral("PowerShell\nkeine Nachfragen\n%APPDATA%\n")
                               << QStringList{r1, r2, r3};
}

void TestRules::project_rules()
{
    QFETCH(QString, text);
    QFETCH(QStringList, expected);
    QList<InstructionRecord> records = firing_centrals();
    records << project(QStringLiteral("web"), QStringLiteral("AGENTS.md"), text);
    const QList<ContradictionIssue> issues = build_contradiction_issues(records, ROOT_DIR);
    // The first four issues are the central ones, which fire in each row because the same central
    // files are used. The project issues begin at index 4.
    QCOMPARE(titles(issues.mid(4)), expected);
}

void TestRules::search_while_reading_finds_what_the_catalogue_gives()
{
    TempRoot root;
    for (const InstructionRecord& record : firing_centrals())
        root.write_text(record.title, record.text);
    // Two files of one project with the same rule (their ids clash), one file with all three
    // rules, files without any, and more files than one thread takes at a time.
    root.write_text(QStringLiteral("alpha/AGENTS.md"), QStringLiteral("# Alpha\nDaten in %APPDATA%\\A.\n"));
    root.write_text(QStringLiteral("alpha/docs/app-anweisung.md"), QStringLiteral("Cache in %AppData%.\n"));
    root.write_text(QStringLiteral("beta/AGENTS.md"),
                    QStringLiteral("PowerShell fuer das Setup.\nKeine Nachfragen.\n%APPDATA% bleibt.\n"));
    for (int i = 0; i < 40; ++i)
        root.write_text(QStringLiteral("p%1/AGENTS.md").arg(i, 2, 10, QLatin1Char('0')),
                        QStringLiteral("- Eigene Regel %1 ohne Widerspruch.\n").arg(i));
    // The reference reads everything first and searches afterwards. It keeps all the texts, which
    // the second catalogue is compared with further down.
    const Catalogue whole = build_catalogue(root.path(), CatalogueContent::TextsOnly);
    const QList<ContradictionIssue> expected = build_contradiction_issues(whole.records, root.path());
    // More than the four central issues must be present, or the comparison would not touch the
    // project rules. The files above add five: one for each file of alpha and three for beta.
    QVERIFY(expected.size() > 4);

    ContradictionSearch search(root.path());
    Catalogue read;
    // The visitor is called while the files are being read and collects what it finds in the
    // search object. Only then can issues() put the results together with the finished records, so
    // the order of these two calls is fixed.
    QVERIFY(_build_data(read, root.path(), CatalogueContent::TextsOnly, {}, search.visitor()));
    const QList<ContradictionIssue> issues = search.issues(read.records);
    QCOMPARE(issues.size(), expected.size());
    for (qsizetype i = 0; i < issues.size(); ++i)
        QCOMPARE(issue_to_json(issues[i]).dump(), issue_to_json(expected[i]).dump());
    // Only the central files and the project files with issues keep their texts.
    QCOMPARE(read.records.size(), whole.records.size());
    QStringList kept;
    for (qsizetype i = 0; i < read.records.size(); ++i) {
        // Both catalogues must list the same files in the same order, or comparing them by index
        // would mean nothing.
        QCOMPARE(read.records[i].path, whole.records[i].path);
        if (!read.records[i].is_central() && !read.records[i].text.isEmpty()) {
            QCOMPARE(read.records[i].text, whole.records[i].text);
            kept << QDir(root.path()).relativeFilePath(read.records[i].path);
        }
    }
    // The forty files without a contradiction have lost their texts. The three named here are the
    // project files with at least one issue.
    QCOMPARE(kept, (QStringList{"alpha/AGENTS.md", "alpha/docs/app-anweisung.md", "beta/AGENTS.md"}));
}

void TestRules::bytes_that_cannot_hold_a_word_decode_to_texts_without_it_data()
{
    add_block_widths();
}

void TestRules::bytes_that_cannot_hold_a_word_decode_to_texts_without_it()
{
    QFETCH(bool, narrow);
    _search_narrow_blocks(narrow);
    const auto widest_again = qScopeGuard([] { _search_narrow_blocks(false); });
    // Random bytes from pieces that decode to the words' letters in every way: either
    // case, the Kelvin sign and the capital I with dot (UTF-8), code page 1252 letters,
    // broken sequences, a byte-order mark, line ends inside a word.
    const QList<QByteArray> pieces{"k",
                                   "K",
                                   "e",
                                   "E",
                                   "i",
                                   "I",
                                   "n",
                                   " ",
                                   "%",
                                   "a",
                                   "A",
                                   "p",
                                   "P",
                                   "d",
                                   "t",
                                   "\r",
                                   "\r\n",
                                   "\n",
                                   "\xE2\x84\xAA",
                                   "\xC4\xB0",
                                   "\xC4",
                                   "\xB0",
                                   "\xE2\x84",
                                   "\xFC",
                                   "\xC3\xBC",
                                   "\xEF\xBB\xBF",
                                   "\x80",
                                   "powershell",
                                   "POWERSHELL",
                                   "%APPDATA%",
                                   "keine nachfragen",
                                   "keine nachfrage"};
    const QList<QStringList> sets{
        {"%appdata%", "keine nachfragen", "powershell"}, {"ki", "pa"}, {"ein i", "%a"}};
    std::uint32_t seed = 4242;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    // Counts pairs of text and word set, of which there are 20000 times 3, or 60000.
    int ruled_out = 0;
    for (int round = 0; round < 20000; ++round) {
        QByteArray bytes;
        // Up to a few blocks of thirty-two windows, and the rest after the last block.
        const int length = int(next() >> 26);
        for (int i = 0; i < length; ++i)
            bytes += pieces[int((next() >> 16) % pieces.size())];
        for (const QStringList& words : sets) {
            // The quick test over the bytes may err in one direction only. True means the text
            // still has to be searched, and may be wrong; false means that none of the words is in
            // it, and this is what the rest of the loop checks.
            if (_bytes_may_hold_lowered(bytes, words))
                continue;
            ++ruled_out;
            // The mask must be zero as a whole. A single word found in the decoded text means that
            // the bytes were ruled out wrongly, and a reader relying on that would miss an issue.
            if (_contains_lowered_each(decode_text(bytes), words) != 0)
                QFAIL(qPrintable(QStringLiteral("bytes %1, words %2")
                                     .arg(QString::fromLatin1(bytes.toHex()), words.join(QLatin1Char(',')))));
        }
    }
    // The test rules out most texts, or it would spare nothing.
    QVERIFY(ruled_out > 6000);
    // A word that is not plain lower-case ASCII is always looked for in the text.
    QVERIFY(_bytes_may_hold_lowered("nichts", {QStringLiteral("grün")}));
}

void TestRules::project_rule_fields()
{
    // The two lines with matches have an empty one between them, so the evidence numbers are 1 and
    // 3.
    const InstructionRecord file =
        project(QStringLiteral("Webapp"), QStringLiteral("docs/app-anweisung.md"),
                QStringLiteral("Secrets in %APPDATA%\\Webapp.\n\nCache in %LOCALAPPDATA%\\Webapp.\n"));
    const QList<ContradictionIssue> issues =
        build_contradiction_issues(QList<InstructionRecord>{firing_centrals()} << file, ROOT_DIR);
    QCOMPARE(issues.size(), 5);
    const ContradictionIssue& issue = issues[4];
    QCOMPARE(issue.kind, QStringLiteral("project"));
    QCOMPARE(issue.scope, QStringLiteral("Webapp"));
    QCOMPARE(issue.title, QStringLiteral("Webapp: %APPDATA% vs. %LOCALAPPDATA%"));
    // For a project issue the first side is the path of the file, where a central issue has a
    // sentence. The same path is also the only target.
    QCOMPARE(issue.side_a, file.path);
    QCOMPARE(issue.side_b, QStringLiteral("APP-BAUEN.md nennt %LOCALAPPDATA% als stabilen Runtime-Ort."));
    // The evidence pattern is "appdata", so the %LOCALAPPDATA% line is listed as well.
    QCOMPARE(issue.evidence, (QStringList{"Zeile 1: Secrets in %APPDATA%\\Webapp.",
                                          "Zeile 3: Cache in %LOCALAPPDATA%\\Webapp."}));
    QCOMPARE(issue.action, QStringLiteral("create_note"));
    QCOMPARE(issue.target_paths, QStringList{file.path});
    QVERIFY(issue.section_heading.isEmpty());
    QVERIFY(issue.section_body.isEmpty());
    QVERIFY(issue.note_body.startsWith(QStringLiteral("Projektanweisung nutzt %APPDATA%")));
    // The id is the slug of kind, scope, title and path joined by bars. As this is the only
    // project issue, no suffix can follow.
    QCOMPARE(issue.id,
             slugify(QStringLiteral("project|Webapp|Webapp: %APPDATA% vs. %LOCALAPPDATA%|") + file.path));
}

void TestRules::all_project_rules_in_rule_order()
{
    const QString all = QStringLiteral("PowerShell\nkeine Nachfragen\n%APPDATA%\n");
    QList<InstructionRecord> records;
    // Project records may come before central ones in the list; central rules still lead.
    records << project(QStringLiteral("b"), QStringLiteral("AGENTS.md"), all);
    records << firing_centrals();
    // Project b is listed before project a, and the issues follow the list instead of the
    // alphabet. The second file of b contains no trigger and adds nothing.
    records << project(QStringLiteral("a"), QStringLiteral("x-anweisung.md"), QStringLiteral("powershell\n"));
    records << project(QStringLiteral("b"), QStringLiteral("arbeitsregeln.md"), QStringLiteral("nichts\n"));
    const QList<ContradictionIssue> issues = build_contradiction_issues(records, ROOT_DIR);
    QCOMPARE(titles(issues), (QStringList{RULE1, RULE2, RULE3, RULE4, "b: %APPDATA% vs. %LOCALAPPDATA%",
                                          "b: keine Nachfragen vs. Rueckfragen bei Risiko",
                                          "b: PowerShell-Erwaehnung vs. Installer-Verbot",
                                          "a: PowerShell-Erwaehnung vs. Installer-Verbot"}));
}

void TestRules::combined_central_text_includes_every_file()
{
    // The file has the triggers of all three project rules, so what fires below depends on the
    // central texts alone.
    const InstructionRecord file = project(QStringLiteral("p"), QStringLiteral("AGENTS.md"),
                                           QStringLiteral("keine Nachfragen, PowerShell, %APPDATA%\n"));
    // Central conditions of the project rules may come from any central file, versionen.txt too.
    const QList<InstructionRecord> spread{
        central(QStringLiteral("versionen.txt"), QStringLiteral("v2: Rueckfragen nur bei Risiko\n")),
        central(QStringLiteral("TRAY_WIN32_TK_DEBUGGING.md"), QStringLiteral("Keine PowerShell.\n")),
        file,
    };
    QCOMPARE(titles(build_contradiction_issues(spread, ROOT_DIR)),
             (QStringList{"p: keine Nachfragen vs. Rueckfragen bei Risiko",
                          "p: PowerShell-Erwaehnung vs. Installer-Verbot"}));

    // Without any central condition nothing fires.
    QCOMPARE(build_contradiction_issues({file}, ROOT_DIR).size(), 0);

    // Joining two central texts with a line feed does not create a phrase across them.
    const QList<InstructionRecord> split{
        central(QStringLiteral("AGENTS.md"), QStringLiteral("keine")),
        central(QStringLiteral("APP-BAUEN.md"), QStringLiteral("powershell")),
        file,
    };
    QCOMPARE(build_contradiction_issues(split, ROOT_DIR).size(), 0);
}

void TestRules::evidence_limit_per_searched_text()
{
    QString agents;
    QString app;
    for (int i = 1; i <= 6; ++i) {
        agents += QStringLiteral("Regel %1 mit %LOCALAPPDATA%\n\n").arg(i);
        app += QStringLiteral("\f%LocalAppData% %1\n").arg(i);
    }
    const QList<InstructionRecord> records{central(QStringLiteral("AGENTS.md"), agents),
                                           central(QStringLiteral("APP-BAUEN.md"), app)};
    const QList<ContradictionIssue> issues = build_contradiction_issues(records, ROOT_DIR);
    // Neither file has the words for the other central rules, so the single issue is that of rule
    // 1.
    QCOMPARE(issues.size(), 1);
    // Four from each file; the form feed and the empty lines advance the line numbers.
    QCOMPARE(issues[0].evidence,
             (QStringList{"Zeile 1: Regel 1 mit %LOCALAPPDATA%", "Zeile 3: Regel 2 mit %LOCALAPPDATA%",
                          "Zeile 5: Regel 3 mit %LOCALAPPDATA%", "Zeile 7: Regel 4 mit %LOCALAPPDATA%",
                          "Zeile 2: %LocalAppData% 1", "Zeile 4: %LocalAppData% 2",
                          "Zeile 6: %LocalAppData% 3", "Zeile 8: %LocalAppData% 4"}));

    // Nine matching lines in a project file still give four lines of evidence. The project issue
    // is the last one because it comes after the central ones.
    QString many;
    for (int i = 1; i <= 9; ++i)
        many += QStringLiteral("PowerShell %1\n").arg(i);
    QList<InstructionRecord> with_project = firing_centrals();
    with_project << project(QStringLiteral("p"), QStringLiteral("AGENTS.md"), many);
    QCOMPARE(build_contradiction_issues(with_project, ROOT_DIR).last().evidence.size(), 4);
}

void TestRules::clashing_ids_get_suffixes()
{
    // Long project name and root: the slug is cut before the path, so the natural ids clash.
    const QString root = QStringLiteral("E:\\codex");
    QList<InstructionRecord> records = firing_centrals();
    // Builds the path with backslashes to match this root, which project() does not do. The
    // project name goes into the scope, the title and the path, so its length decides how much of
    // the path survives in the id.
    auto file = [&](const QString& project_name, const QString& name) {
        InstructionRecord r;
        r.path = root + QLatin1Char('\\') + project_name + QLatin1Char('\\') + name;
        r.title = name;
        r.project = project_name;
        r.text = QStringLiteral("PowerShell\n");
        return r;
    };
    // For kassenbuch the slug takes 72 characters before the path begins, and the remaining eight
    // hold "e-codex-". Nothing that differs between its three files is left. For kurz the path
    // begins after 60 characters, so the folder and "agents" still fit.
    records << file(QStringLiteral("kassenbuch"), QStringLiteral("AGENTS.md"))
            << file(QStringLiteral("kurz"), QStringLiteral("AGENTS.md"))
            << file(QStringLiteral("kassenbuch"), QStringLiteral("kassen-anweisung.md"))
            << file(QStringLiteral("kassenbuch"), QStringLiteral("docs\\codex-anweisung.md"));
    const QList<ContradictionIssue> issues = build_contradiction_issues(records, root);
    const QStringList got = ids(issues);

    // issue_id computes the id from the fields and does not read the stored one. It thus gives the
    // same value for issues 4 and 6, although their stored ids differ.
    const QString natural = issue_id(issues[4]);
    QCOMPARE(issue_id(issues[6]), natural);
    QCOMPARE(got[4], natural);
    // The first issue keeps the plain id, and the following ones count from 2 in the order of the
    // list. Putting a file in front of the others would therefore shift the suffixes.
    QCOMPARE(got[6], natural + QStringLiteral("-2"));
    QCOMPARE(got[7], natural + QStringLiteral("-3"));
    // A short project name keeps the path in the id, so that one needs no suffix.
    QCOMPARE(got[5], issue_id(issues[5]));
    // A set drops duplicates, so equal sizes mean that all ids are different.
    QCOMPARE(QSet<QString>(got.begin(), got.end()).size(), got.size());
}

void TestRules::evaluation_is_repeatable()
{
    // The two files of kassenbuch clash in their ids here as well. A suffix counter that survived
    // from one call to the next would make the second result differ from the first.
    QList<InstructionRecord> records = firing_centrals();
    records << project(QStringLiteral("kassenbuch"), QStringLiteral("AGENTS.md"),
                       QStringLiteral("powershell"))
            << project(QStringLiteral("kassenbuch"), QStringLiteral("a-anweisung.md"),
                       QStringLiteral("powershell"));
    QCOMPARE(build_contradiction_issues(records, ROOT_DIR), build_contradiction_issues(records, ROOT_DIR));
}

void TestRules::json_has_thirteen_fields_in_order()
{
    const ContradictionIssue issue = build_contradiction_issues(firing_centrals(), ROOT_DIR).first();
    const ordered_json json = issue_to_json(issue);
    // ordered_json keeps the order of insertion, so reading the keys in sequence shows the order
    // in which they are written.
    QStringList keys;
    for (auto it = json.begin(); it != json.end(); ++it)
        keys << QString::fromStdString(it.key());
    QCOMPARE(keys,
             (QStringList{"id", "kind", "scope", "title", "side_a", "side_b", "evidence", "recommendation",
                          "action", "target_paths", "section_heading", "section_body", "note_body"}));
    QVERIFY(json["evidence"].is_array());
    QVERIFY(json["target_paths"].is_array());
    QCOMPARE(QString::fromStdString(json["title"].get<std::string>()), issue.title);
}

void TestRules::streamed_json_is_the_dumped_json()
{
    // Whatever the issues hold (no issues, empty lists, quotes, controls, text beyond
    // Latin-1 and beyond the Basic Multilingual Plane), the stream writes what the CLI
    // wrote as a document.
    QList<ContradictionIssue> issues = build_contradiction_issues(firing_centrals(), ROOT_DIR);
    QVERIFY(!issues.isEmpty());
    ContradictionIssue odd = issues.first();
    // Called without a length, fromUcs4 reads up to the terminating zero, so this needs a string
    // and not a single character as in the random tests.
    odd.title = QStringLiteral("\"Zitat\" \\ Tab\t Ende\x01 \u00e4\u201e") + QString::fromUcs4(U"\U0001F600");
    odd.evidence = {};
    // The second path is empty and has to appear as an entry of its own instead of being left out.
    odd.target_paths = {QStringLiteral("C:\\Pfad\\AGENTS.md"), QString()};
    odd.note_body = QString();
    issues << odd;
    for (const QList<ContradictionIssue>& list : {QList<ContradictionIssue>{}, issues}) {
        QByteArray streamed;
        // The pieces are joined as bytes and decoded once at the end. Where the writer splits its
        // output does not matter, not even in the middle of a UTF-8 sequence.
        write_issues_json(list, [&](const QByteArray& piece) { streamed += piece; });
        ordered_json array = ordered_json::array();
        for (const ContradictionIssue& issue : list)
            array.push_back(issue_to_json(issue));
        // The stream ends with a line feed that dump_json does not give, and this also holds for
        // the list without issues.
        QCOMPARE(QString::fromUtf8(streamed), dump_json(array) + QLatin1Char('\n'));
    }
}

// Starts the tests without creating an application object, so nothing here can depend on an event
// loop. The class is declared in a source file, which is why the generated moc code is included
// below it.
QTEST_APPLESS_MAIN(TestRules)
#include "tst_rules.moc"
