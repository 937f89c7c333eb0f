/*
 * Checks the built-in memory proposals and the functions that turn them into slugs, labels, target
 * paths and section text, as well as the instruction file and its fallback. QTest runs a slot
 * whose name ends in _data first and then its partner once for each row. Expected values are tied
 * to positions in MEMORY_PROPOSAL_SETS(), so reordering the entries breaks them. The path tests
 * share ROOT_DIR, which is used as plain text and is not created here. The instruction tests share
 * the application folder override in platform: they set it before reading and clear it with an
 * empty string afterwards.
 */
#include "app/platform.h"
#include "catalogue/text.h"
#include "proposals/proposal_catalogue.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace leitkern;

namespace {

const QString ROOT_DIR = QStringLiteral("/codex");

// Builds an expected path. The joined text goes through native_path, so the comparison holds
// whichever separator the platform uses. For example, AGENTS.md becomes /codex/AGENTS.md where the
// separator is a slash.
QString in_root(const QString& name)
{
    return platform::native_path(ROOT_DIR + QLatin1Char('/') + name);
}

// Makes an entry with nothing but its target set, so the resolution rows can try texts that no
// built-in entry contains. The other fields keep their default values.
MemoryProposal with_target(const QString& target)
{
    MemoryProposal entry;
    entry.target = target;
    return entry;
}

}  // namespace

// The slots are run by QTest through the meta-object, in the order declared here. A data slot is
// matched to its test by name alone, so renaming one of a pair means renaming both.
class TestProposalCatalogue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void six_complete_entries();
    void title_slugs_data();
    void title_slugs();

    void labels_data();
    void labels();

    void builtin_targets_data();
    void builtin_targets();
    void target_text_resolution_data();
    void target_text_resolution();

    void section_german();
    void section_english();
    void section_heading_has_no_time();

    void fallback_instruction_text();
    void instruction_file_read_when_present();
    void instruction_falls_back_data();
    void instruction_falls_back();
    void shipped_instruction_is_german_markdown();
};

void TestProposalCatalogue::six_complete_entries()
{
    const QList<MemoryProposal>& sets = MEMORY_PROPOSAL_SETS();
    // Size comes first because the checks below index up to 5, and a failed QCOMPARE returns
    // before they are reached.
    QCOMPARE(sets.size(), 6);
    for (const MemoryProposal& e : sets) {
        // Pointers to the members let one loop cover both languages and the target without copying
        // strings. The German title is the failure message, so it shows which entry has the empty
        // field.
        for (const QString* field :
             {&e.title_de, &e.title_en, &e.area_de, &e.area_en, &e.target, &e.source_de, &e.source_en,
              &e.why_de, &e.why_en, &e.rule_de, &e.rule_en, &e.risk_de, &e.risk_en})
            QVERIFY2(!field->isEmpty(), qPrintable(e.title_de));
    }
    // Single backslashes in folder names, real umlauts, quotes kept as written.
    QCOMPARE(sets[0].title_de, QStringLiteral("Arbeitsweise für E:\\codex-Projekte"));
    QVERIFY(sets[0].rule_de.endsWith(QStringLiteral("nicht dauerhaft nach C:\\Users.")));
    QCOMPARE(sets[4].area_de, QStringLiteral("Produktidentität"));
    QVERIFY(sets[5].rule_de.startsWith(QStringLiteral("Wenn der Nutzer 'Beende alles' oder sinngleich")));
    // Both languages may share the same text, so equal values in a pair do not mean that a
    // translation was forgotten.
    QCOMPARE(sets[2].area_de, sets[2].area_en);
}

// The limit of 32 characters counts the hyphens. In row 0 the umlaut, the space and the run of
// colon and backslash each give one hyphen, and the cut falls inside the last word: "projekte"
// loses its final e. Rows 3 and 4 are also cut at 32, while rows 1, 2 and 5 stay below the limit
// and keep their whole title.
void TestProposalCatalogue::title_slugs_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("slug");
    QTest::newRow("0") << 0 << "arbeitsweise-f-r-e-codex-projekt";
    QTest::newRow("1") << 1 << "windows-app-setup-und-release";
    QTest::newRow("2") << 2 << "webseiten-berichte-und-tabellen";
    QTest::newRow("3") << 3 << "exportpflichten-abgestuft-anwend";
    QTest::newRow("4") << 4 << "logo-zuerst-bei-neuen-apps-und-w";
    QTest::newRow("5") << 5 << "sitzungsabschluss-beende-alles";
}

void TestProposalCatalogue::title_slugs()
{
    QFETCH(int, index);
    QFETCH(QString, slug);
    // The correction ids of adoptions carry these slugs of the German titles.
    QCOMPARE(slugify(MEMORY_PROPOSAL_SETS()[index].title_de, 32), slug);
}

// The rows combine a field's base name with a language code, as "title" with "de" reads title_de.
// The last three cover what happens when the pair does not name a field directly.
void TestProposalCatalogue::labels_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("expected");

    QTest::newRow("title de") << 1 << "title"
                              << "de"
                              << "Windows-App, Setup und Release";
    QTest::newRow("title en") << 1 << "title"
                              << "en"
                              << "Windows app, setup, and release";
    QTest::newRow("area de") << 3 << "area"
                             << "de"
                             << "Datenexport";
    QTest::newRow("area en") << 3 << "area"
                             << "en"
                             << "Data export";
    QTest::newRow("source de") << 5 << "source"
                               << "de"
                               << "Erinnerung: Beende alles bedeutet Wiedereinstieg, Stand, Prüfstatus "
                                  "und offene Punkte sichern.";
    QTest::newRow("why en") << 4 << "why"
                            << "en"
                            << "The rule prevents neutral tool surfaces without product identity.";
    QTest::newRow("rule de") << 4 << "rule"
                             << "de"
                             << "Neue Apps, Webseiten und Hilfen erhalten früh ein selbst entwickeltes, "
                                "thematisch passendes Logo, das als App-Icon, Favicon, Hilfe-Grafik, "
                                "Website-Marke und Setup-/Release-Signal wiederverwendbar ist.";
    QTest::newRow("risk en") << 2 << "risk"
                             << "en"
                             << "Interactive apps may still need a server.";
    // Anything but German falls back to the English text, so an unknown language code still gives
    // a readable label.
    QTest::newRow("other language reads English") << 2 << "risk"
                                                  << "fr"
                                                  << "Interactive apps may still need a server.";
    // The entry does have a target, but not one for each language. The lookup gives an empty
    // string here instead of the target text.
    QTest::newRow("target has no language field") << 0 << "target"
                                                  << "de"
                                                  << "";
    // An unknown base name is no error for the caller; it reads as empty.
    QTest::newRow("unknown field") << 0 << "colour"
                                   << "en"
                                   << "";
}

void TestProposalCatalogue::labels()
{
    QFETCH(int, index);
    QFETCH(QString, base);
    QFETCH(QString, lang);
    QFETCH(QString, expected);
    QCOMPARE(proposal_label(MEMORY_PROPOSAL_SETS()[index], base, lang), expected);
}

// One entry can name several files, and the order of the list counts, because the test compares
// whole lists. Entry 3 must give APP-BAUEN.md before WEBSEITE-BAUEN.md.
void TestProposalCatalogue::builtin_targets_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("names");
    QTest::newRow("0") << 0 << QStringList{"AGENTS.md"};
    QTest::newRow("1") << 1 << QStringList{"APP-BAUEN.md"};
    QTest::newRow("2") << 2 << QStringList{"WEBSEITE-BAUEN.md"};
    QTest::newRow("3") << 3 << QStringList{"APP-BAUEN.md", "WEBSEITE-BAUEN.md"};
    QTest::newRow("4") << 4 << QStringList{"AGENTS.md", "APP-BAUEN.md", "WEBSEITE-BAUEN.md"};
    QTest::newRow("5") << 5 << QStringList{"AGENTS.md"};
}

void TestProposalCatalogue::builtin_targets()
{
    QFETCH(int, index);
    QFETCH(QStringList, names);
    QStringList expected;
    for (const QString& name : names)
        expected << in_root(name);
    QCOMPARE(proposal_target_paths(MEMORY_PROPOSAL_SETS()[index], ROOT_DIR), expected);
}

// The target is free text from which file names ending in .md are picked. These rows fix where a
// name begins and ends, which spelling is kept, and when the list is empty.
void TestProposalCatalogue::target_text_resolution_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("same file twice") << "AGENTS.md / AGENTS.md" << QStringList{"AGENTS.md"};
    // The first name is changed to its central spelling before duplicates are dropped. Compared as
    // written, the two would stay apart and the same file would be listed twice.
    QTest::newRow("lower-case central name") << "agents.md / AGENTS.md" << QStringList{"AGENTS.md"};
    // A central file name is matched without regard to case, but the result has the central
    // spelling, here with an upper-case suffix. A name that is not central keeps the spelling of
    // the text, as the next rows show.
    QTest::newRow("central spelling kept") << "fueralle.md" << QStringList{"FUERALLE.MD"};
    QTest::newRow("upper-case suffix") << "Notes.MD" << QStringList{"Notes.MD"};
    QTest::newRow("mixed-case suffix") << "x.Md" << QStringList{"x.Md"};
    QTest::newRow("other names as written")
        << "Readme.md, APP-BAUEN.md" << QStringList{"Readme.md", "APP-BAUEN.md"};
    QTest::newRow("no separator needed")
        << "APP-BAUEN.md/WEBSEITE-BAUEN.md" << QStringList{"APP-BAUEN.md", "WEBSEITE-BAUEN.md"};
    // Neither a slash nor a space belongs to a name, so the match begins after the last of them
    // and the folder is lost: "ordner/sub dir.md" gives dir.md directly below the root.
    QTest::newRow("only the name part before .md") << "ordner/sub dir.md" << QStringList{"dir.md"};
    QTest::newRow("text files are no targets") << "orvik_drift_setup_anweisung.txt" << QStringList{};
    QTest::newRow("no file name at all") << "Alle zentralen Dateien" << QStringList{};
    QTest::newRow("empty") << "" << QStringList{};
    // The umlaut is not a name character, so the match starts one letter later. The result is a
    // shortened name, not an empty list.
    QTest::newRow("umlaut ends the name") << "Änderung.md" << QStringList{"nderung.md"};
    // Case-insensitive matching folds the Kelvin sign to k.
    QTest::newRow("kelvin sign matches as a letter") << "\u212Aey.md" << QStringList{"\u212Aey.md"};
    // Folding serves only to match. The long s folds to s, yet the result keeps the character as
    // written.
    QTest::newRow("long s matches as a letter") << "agent\u017F.md" << QStringList{"agent\u017F.md"};
    // Dotted capital I and dotless i fold to nothing but themselves.
    QTest::newRow("dotted capital I ends the name") << "A\u0130x.md" << QStringList{"x.md"};
    QTest::newRow("dotless i ends the name") << "a\u0131x.md" << QStringList{"x.md"};
}

void TestProposalCatalogue::target_text_resolution()
{
    QFETCH(QString, target);
    QFETCH(QStringList, names);
    QStringList expected;
    for (const QString& name : names)
        expected << in_root(name);
    QCOMPARE(proposal_target_paths(with_target(target), ROOT_DIR), expected);
}

// Compares the whole body, so line order, blank lines and the final line feed are fixed as well.
// The time is passed in, which makes the text repeatable.
void TestProposalCatalogue::section_german()
{
    const QDateTime at(QDate(2026, 6, 5), QTime(14, 3, 22));
    const auto [heading, body] = proposal_section(MEMORY_PROPOSAL_SETS()[5], QStringLiteral("de"), at);
    QCOMPARE(heading, QStringLiteral("Vorschlag aus Erinnerungen: Sitzungsabschluss: Beende alles"));
    QCOMPARE(body,
             QStringLiteral(
                 "Status: aus den Erinnerungsvorschlägen der Zuded-Evozorora-GUI übernommen.\n"
                 "Übernommen am: 2026-06-05T14:03:22\n"
                 "Quelle/Herkunft: Erinnerung: Beende alles bedeutet Wiedereinstieg, Stand, Prüfstatus und "
                 "offene Punkte sichern.\n"
                 "Warum: Damit ein späterer Chat ohne erneutes Suchen fortsetzen kann.\n"
                 "\n"
                 "Anweisung:\n"
                 "Wenn der Nutzer 'Beende alles' oder sinngleich schreibt, erstelle oder aktualisiere eine "
                 "lokale Wiedereinstiegsnotiz im Projekt, halte Build-/Test-/Git-/Publish-Status fest und "
                 "nenne konkrete offene Punkte.\n"
                 "\n"
                 "Prüfhinweis:\n"
                 "Nicht als automatisches Veröffentlichen oder Committen verstehen.\n"));
}

void TestProposalCatalogue::section_english()
{
    // The 900 milliseconds must be dropped, not rounded: rounding up would move the stamp into the
    // next year.
    const QDateTime at(QDate(2026, 12, 31), QTime(23, 59, 59, 900));
    const auto [heading, body] = proposal_section(MEMORY_PROPOSAL_SETS()[5], QStringLiteral("en"), at);
    QCOMPARE(heading, QStringLiteral("Memory proposal: Closeout: finish everything"));
    QCOMPARE(body,
             QStringLiteral(
                 "Status: accepted from the Codex Leitkern GUI memory proposals.\n"
                 "Accepted at: 2026-12-31T23:59:59\n"
                 "Source/origin: Memory: finish everything means saving restart notes, state, verification "
                 "status, and open points.\n"
                 "Reason: This lets a later chat resume without rediscovering the state.\n"
                 "\n"
                 "Instruction:\n"
                 "When the user says 'finish everything' or equivalent, create or update a local restart "
                 "note in the project, record build/test/git/publish status, and list concrete remaining "
                 "items.\n"
                 "\n"
                 "Review note:\n"
                 "Do not interpret this as automatic publishing or committing.\n"));
}

// The heading must be the same for two acceptances of one entry at different times, while the
// body, which carries the time, must differ. Otherwise one proposal would get a new heading at
// each acceptance.
void TestProposalCatalogue::section_heading_has_no_time()
{
    const MemoryProposal& entry = MEMORY_PROPOSAL_SETS()[0];
    const QDateTime a(QDate(2026, 1, 1), QTime(0, 0, 0));
    const QDateTime b(QDate(2026, 1, 2), QTime(8, 0, 0));
    for (const QString& lang : {QStringLiteral("de"), QStringLiteral("en")}) {
        QCOMPARE(proposal_section(entry, lang, a).first, proposal_section(entry, lang, b).first);
        QVERIFY(proposal_section(entry, lang, a).second != proposal_section(entry, lang, b).second);
    }
}

void TestProposalCatalogue::fallback_instruction_text()
{
    const QStringList lines = PROPOSAL_FALLBACK_INSTRUCTION.split(QLatin1Char('\n'));
    // Splitting leaves an empty piece after the last line feed, which lines[5] checks below.
    QCOMPARE(lines.size(), 6);  // five lines, each ended by a line feed
    QCOMPARE(lines[0], QStringLiteral("# Instruction: Create proposals from memories"));
    QVERIFY(lines[1].isEmpty());
    QVERIFY(lines[2].startsWith(QStringLiteral("Status: GUI-internal instruction.")));
    QVERIFY(lines[3].isEmpty());
    QVERIFY(lines[4].endsWith(QStringLiteral("prefer current files over older memory when they conflict.")));
    QVERIFY(lines[5].isEmpty());
}

void TestProposalCatalogue::instruction_file_read_when_present()
{
    QTemporaryDir app;
    QDir(app.path()).mkpath(QStringLiteral("internal"));
    QFile file(QDir(app.path()).filePath(QStringLiteral("internal/vorschlags-anweisung.md")));
    // Opened without the Text flag, so Qt writes the CR LF bytes below unchanged. The literal is
    // split before the e because that letter is a hex digit and would be read as part of the
    // escape.
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Code page 1252 with CR LF: read through the usual decoding.
    file.write("# Eigene Anweisung\r\nGr\xfc\xdf"
               "e\r\n");
    file.close();
    platform::set_app_dir_for_tests(app.path());
    QCOMPARE(PROPOSAL_INSTRUCTION_PATH(), file.fileName());
    // The bytes FC and DF are not valid UTF-8 here and must come out as ü and ß, with CR LF turned
    // into a line feed.
    QCOMPARE(read_proposal_instruction(), QStringLiteral("# Eigene Anweisung\nGrüße\n"));
    // Clears the override, since the temporary folder is deleted when app goes out of scope and
    // later tests must not look there.
    platform::set_app_dir_for_tests(QString());
}

// Four ways in which the file cannot be read. They must give the same fallback text, with no error
// reaching the caller.
void TestProposalCatalogue::instruction_falls_back_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("no internal folder") << "none";
    QTest::newRow("folder without the file") << "folder";
    QTest::newRow("a folder in place of the file") << "directory";
    QTest::newRow("file that cannot be read") << "unreadable";
}

void TestProposalCatalogue::instruction_falls_back()
{
    QFETCH(QString, setup);
    QTemporaryDir app;
    const QDir dir(app.path());
    if (setup == QLatin1String("folder"))
        dir.mkpath(QStringLiteral("internal"));
    // mkpath creates the last part as a folder too, so the path exists but cannot be opened as a
    // file. A check for existence alone would not be enough.
    if (setup == QLatin1String("directory"))
        dir.mkpath(QStringLiteral("internal/vorschlags-anweisung.md"));
    if (setup == QLatin1String("unreadable")) {
        dir.mkpath(QStringLiteral("internal"));
        QFile file(dir.filePath(QStringLiteral("internal/vorschlags-anweisung.md")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("# Text\n");
        file.close();
        // An empty permission set takes away reading for everyone. Some users, such as root, can
        // still open the file, so the attempt below skips this row when it succeeds. The override
        // is not yet set at that point, so nothing has to be cleared.
        QVERIFY(file.setPermissions(QFileDevice::Permissions()));
        if (QFile f(file.fileName()); f.open(QIODevice::ReadOnly))
            QSKIP("permissions are not enforced for this user");
    }
    platform::set_app_dir_for_tests(app.path());
    QCOMPARE(read_proposal_instruction(), PROPOSAL_FALLBACK_INSTRUCTION);
    platform::set_app_dir_for_tests(QString());
}

void TestProposalCatalogue::shipped_instruction_is_german_markdown()
{
    platform::set_app_dir_for_tests(QStringLiteral(LEITKERN_SOURCE_DIR));
    const QString text = read_proposal_instruction();
    // Cleared before the checks, because a failing QVERIFY returns at once and would leave the
    // override in place.
    platform::set_app_dir_for_tests(QString());
    // Without this check, a wrong source folder would show up only as a wrong first line, with no
    // hint that the fallback was read.
    QVERIFY(text != PROPOSAL_FALLBACK_INSTRUCTION);
    QVERIFY(text.startsWith(QStringLiteral("# Anweisung: Vorschläge aus Erinnerungen erstellen\n")));
    QVERIFY(text.endsWith(QLatin1Char('\n')));
}

// Runs without an application object, as no test here needs an event loop. The moc include below
// is required because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestProposalCatalogue)
#include "tst_proposal_catalogue.moc"
