/*
 * Builds small instruction trees in temporary folders and checks what discovery finds there, in
 * which order, and how the catalogue marks project lines that also stand in a central file.
 * Discovery yields the project files; a build puts the central files in front, collects the normal
 * forms of their lines in an index and compares each project line with it. Lighter builds and the
 * streamed JSON list are checked against a full build of the same tree. FormSet is also tested
 * directly, apart from any files.
 */
#include "support/fifo.h"
#include "support/printers.h"
#include "support/temp_root.h"

#include "catalogue/catalogue.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <stdexcept>

#ifndef _WIN32
#include <unistd.h>
#endif

using namespace leitkern;

namespace {

// Drops the temporary folder's changing name from the paths. Order and duplicates are kept, so a
// comparison with an expected list checks both.
QStringList relative(const TempRoot& root, const QStringList& paths)
{
    QStringList out;
    for (const QString& p : paths)
        out << QDir(root.path()).relativeFilePath(p);
    return out;
}

}  // namespace

class TestCatalogue : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A row with listed set to false leaves its kind empty, because the kind is asked for only
    // when the name is listed.
    void instruction_file_and_kind_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<QString>("kind");
        QTest::newRow("README is not listed") << "README.md" << false << "";
        QTest::newRow("AGENTS.md") << "AGENTS.md" << true << "Projekt-AGENTS";
        QTest::newRow("agents in upper case") << "AGENTS.MD" << true << "Projekt-AGENTS";
        QTest::newRow("arbeitsregeln") << "arbeitsregeln.md" << true << "Arbeitsregeln";
        // The extension rule depends on the name: ".txt" is accepted for names with "anweisung"
        // but not for "arbeitsregeln".
        QTest::newRow("arbeitsregeln as txt is not listed") << "arbeitsregeln.txt" << false << "";
        QTest::newRow("plain anweisung") << "meine-anweisungen.txt" << true << "Anweisung";
        // The more specific word decides: "webseite", "chatarchiv" and "codex" each win over the
        // general kind that "anweisung" alone would give.
        QTest::newRow("website") << "webseite-anweisung.md" << true << "Website-Anweisung";
        QTest::newRow("archive") << "chatarchiv-anweisung.md" << true << "Archivierungs-Anweisung";
        QTest::newRow("codex") << "codex-anweisung.md" << true << "Codex-Anweisung";
        QTest::newRow("APP-BAUEN in a project") << "APP-BAUEN.md" << true << "Anweisung";
        QTest::newRow("pdf is not listed") << "anweisung.pdf" << false << "";
        QTest::newRow("mixed case extension") << "anWEISung-Export.Md" << true << "Anweisung";
        QTest::newRow("markdown extension is not listed") << "anweisung.markdown" << false << "";
        // The stem "anweis" is enough; the full word is not needed.
        QTest::newRow("anweis only in extension") << "notiz.anweis.md" << true << "Anweisung";
    }
    void instruction_file_and_kind()
    {
        QFETCH(QString, name);
        QFETCH(bool, listed);
        QFETCH(QString, kind);
        // The files under "/x/" are not created: both answers come from the name alone.
        QCOMPARE(is_instruction_file("/x/" + name), listed);
        if (listed)
            QCOMPARE(_kind("/x/" + name), kind);
    }

    void discovery_walks_search_folders()
    {
        TempRoot root;
        root.write("AGENTS.md", "# zentral\n");
        root.write("arbeitsregeln.md", "nicht zentral");  // root files are never candidates
        root.write("app/AGENTS.md", "x");
        root.write("app/README.md", "x");
        root.write("app/src/anweisung.md", "x");  // not a search folder
        // Depth is counted from the search folder: in docs/a/b/c the last folder is at depth 3 and
        // its file is still found, while the file one level further down is left out.
        root.write("app/docs/a/b/c/anweisung.md", "x");
        root.write("app/docs/a/b/c/d/anweisung.md", "x");  // depth 4
        root.write("app/internal/build/anweisung.md", "x");
        root.write("app/internal/Build/anweisung.md", "x");  // skip list compares lower-cased
        // A folder with a leading dot is skipped inside a search folder. At the top level such a
        // folder is a project like others, as ".git" below shows.
        root.write("app/internal/.alt/anweisung.md", "x");
        root.write("app/_internal/x-anweisung.txt", "x");
        root.write("app-x/AGENTS.md", "x");
        root.write("build/AGENTS.md", "x");  // a project whatever its name
        root.write(".git/anweisung.md", "x");
        // The size limit includes its bound: 250000 bytes are listed, one byte more is not.
        root.write("big/exact-anweisung.md", QByteArray(250000, 'a'));
        root.write("big/over-anweisung.md", QByteArray(250001, 'a'));
        root.mkdir("leer");
        root.mkdir("p/arbeitsregeln.md");  // a folder named like a file
        // The order is that of the lower-cased paths. "app-x/" precedes "app/" because '-' is
        // below '/', and "_internal" precedes "AGENTS.md" because '_' is below 'a', though it is
        // above 'A'.
        const QStringList expected{".git/anweisung.md",
                                   "app-x/AGENTS.md",
                                   "app/_internal/x-anweisung.txt",
                                   "app/AGENTS.md",
                                   "app/docs/a/b/c/anweisung.md",
                                   "big/exact-anweisung.md",
                                   "build/AGENTS.md"};
        QCOMPARE(relative(root, discover_project_paths(root.path())), expected);
        // A build reads its files without asking for their sizes first, and must still leave
        // out the one that is too large, whatever it fills in.
        for (const CatalogueContent content :
             {CatalogueContent::Full, CatalogueContent::Deferred, CatalogueContent::TextsOnly}) {
            QStringList built;
            for (const InstructionRecord& record : build_catalogue(root.path(), content).records)
                built << record.path;
            // A build puts the central AGENTS.md first. The arbeitsregeln.md in the root is
            // missing here too, as it is neither central nor in a project.
            QCOMPARE(relative(root, built), QStringList{"AGENTS.md"} + expected);
        }
    }

    // Paths that differ only in case share one key, and a later find replaces an earlier one. The
    // capitalised search folders are examined after the small ones, so their copies stay;
    // "nur-gross-anweisung.md" has no twin and is kept as well. The tree needs a file system that
    // tells case apart.
    void mixed_case_folders_collapse_to_last_found()
    {
        TempRoot root;
        root.write("p/internal/anweisung.md", "klein");
        root.write("p/Internal/anweisung.md", "gross");
        root.write("p/Internal/nur-gross-anweisung.md", "x");
        root.write("p/docs/doc-anweisung.md", "x");
        root.write("p/Docs/doc-anweisung.md", "x");
        QCOMPARE(relative(root, discover_project_paths(root.path())),
                 (QStringList{"p/Docs/doc-anweisung.md", "p/Internal/anweisung.md",
                              "p/Internal/nur-gross-anweisung.md"}));
    }

    void links_and_unreadable_folders_are_passed_over()
    {
        TempRoot root;
        root.write("p/internal/ok-anweisung.md", "x");
        root.write("p/internal/secret/geheim-anweisung.md", "x");
        // Points back to the project that contains it. A walk that followed it would meet the same
        // files again at each level.
        QVERIFY(QFile::link(root.file("p"), root.file("p/internal/schleife")));
        QVERIFY(
            QFile::link(root.file("p/internal/ok-anweisung.md"), root.file("p/internal/link-anweisung.md")));
        // This link leads nowhere, so its name alone must not get it listed, unlike the link to a
        // real file above.
        QVERIFY(QFile::link(root.file("fehlt"), root.file("p/internal/kaputt-anweisung.md")));
        QFile::setPermissions(root.file("p/internal/secret"), QFileDevice::Permissions());
        const QStringList found = relative(root, discover_project_paths(root.path()));
        // Restored before the comparison: a failed QCOMPARE returns at once, and the temporary
        // tree could then not be removed completely.
        QFile::setPermissions(root.file("p/internal/secret"),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // The link to a file is listed under its own name, next to the file it points to.
        QStringList expected{"p/internal/link-anweisung.md", "p/internal/ok-anweisung.md"};
#ifndef _WIN32
        if (::geteuid() == 0)  // root reads every folder regardless of permissions
            expected.append("p/internal/secret/geheim-anweisung.md");
#endif
        QCOMPARE(found, expected);
    }

    void sorted_by_lower_cased_code_points()
    {
        // Code points, not UTF-16 units: U+1D538 sorts after U+FF5A although its surrogate
        // pair starts with a smaller unit.
        TempRoot root;
        // Written in another order than expected below, so the order of creation cannot pass for
        // the sorted one.
        const QStringList projects{QString::fromUcs4(U"\U0001D538"),
                                   QString::fromUcs4(U"\uFF5A"),
                                   "Zebra",
                                   QString::fromUtf8("äpfel"),
                                   "apfel",
                                   "B"};
        for (const QString& project : projects)
            root.write(project + "/AGENTS.md", "x");
        // "B" is compared as "b" and so stands between "apfel" and "Zebra". "äpfel" follows
        // "Zebra" because U+00E4 is above 'z'; no language's alphabet is applied.
        QStringList expected;
        for (const QString& project :
             {QStringLiteral("apfel"), QStringLiteral("B"), QStringLiteral("Zebra"),
              QString::fromUtf8("äpfel"), QString::fromUcs4(U"\uFF5A"), QString::fromUcs4(U"\U0001D538")})
            expected << project + "/AGENTS.md";
        QCOMPARE(relative(root, discover_project_paths(root.path())), expected);
    }

    void projects_interleave_as_their_paths_sort_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expected");
        // "a-b/" sorts before "a/" ('-' is below the separator), though "a" sorts first as a
        // folder name; "a.b" and "a0" sort after it ('.' and '0' are above).
        QTest::newRow("separator between names")
            << QStringList{"a/AGENTS.md", "a/docs/x-anweisung.md", "a-b/AGENTS.md", "a.b/AGENTS.md",
                           "a0/AGENTS.md"}
            << QStringList{"a-b/AGENTS.md", "a.b/AGENTS.md", "a/AGENTS.md", "a/docs/x-anweisung.md",
                           "a0/AGENTS.md"};
        // Two project folders that lower alike: their files sort together, and of files that
        // lower alike the one found last (in the later folder) stays.
        QTest::newRow("folders that lower alike")
            << QStringList{"Proj/AGENTS.md", "Proj/b-anweisung.md",      "proj/a-anweisung.md",
                           "proj/agents.md", "proj/docs/c-anweisung.md", "proj-x/AGENTS.md"}
            << QStringList{"proj-x/AGENTS.md", "proj/a-anweisung.md", "proj/agents.md", "Proj/b-anweisung.md",
                           "proj/docs/c-anweisung.md"};
    }

    // In the first row the character after "a" decides. '-' is 0x2D, '.' is 0x2E, '/' is 0x2F and
    // '0' is 0x30, which gives a-b, a.b, a and a0. The files of one project need not stay next to
    // those of a folder whose name sorts beside it.
    void projects_interleave_as_their_paths_sort()
    {
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        TempRoot root;
        for (const QString& file : files)
            root.write(file, "x");
        QCOMPARE(relative(root, discover_project_paths(root.path())), expected);
        QStringList built;
        for (const InstructionRecord& record :
             build_catalogue(root.path(), CatalogueContent::TextsOnly).records)
            built << record.path;
        // The root holds no central file in these rows, so the built records must match the
        // discovered paths one for one.
        QCOMPARE(relative(root, built), expected);
    }

    void links_to_folders_at_the_top_are_followed()
    {
        // Only the walk below a search folder leaves links to folders alone; a linked project
        // folder and a linked search folder are examined like real ones.
        TempRoot root;
        TempRoot elsewhere;
        elsewhere.write("proj/AGENTS.md", "x");
        elsewhere.write("proj/docs/doc-anweisung.md", "x");
        elsewhere.write("extern-docs/extern-anweisung.md", "x");
        elsewhere.write("extern-docs/unter/tief-anweisung.md", "x");
        // Files behind a link are reported under the link's name, "verlinkt/AGENTS.md", and not
        // under the folder it points to.
        QVERIFY(QFile::link(elsewhere.file("proj"), root.file("verlinkt")));
        root.write("p/AGENTS.md", "x");
        // The linked search folder is walked like a real one, including its subfolder "unter".
        QVERIFY(QFile::link(elsewhere.file("extern-docs"), root.file("p/Docs")));
        QCOMPARE(relative(root, discover_project_paths(root.path())),
                 (QStringList{"p/AGENTS.md", "p/Docs/extern-anweisung.md", "p/Docs/unter/tief-anweisung.md",
                              "verlinkt/AGENTS.md", "verlinkt/docs/doc-anweisung.md"}));
    }

    void long_listings_and_look_alike_search_folders()
    {
        // A folder listing longer than one read of the kernel's, and entries that only look
        // like search folders: a file and a dangling link named so, a folder named in
        // another case among them.
        TempRoot root;
        QStringList expected;
        for (int i = 0; i < 1500; ++i) {
            // The number is padded to four digits so that text order equals counting order.
            // Without that, "10" would sort before "2" and the expected list would need sorting.
            const QString name = QStringLiteral("p/docs/eine-recht-lange-bezeichnung-%1-anweisung.md")
                                     .arg(i, 4, 10, QLatin1Char('0'));
            root.write(name, "x");
            // Same folder and a similar name, but an extension that is not listed: this doubles
            // the listing without adding to the result.
            root.write(QStringLiteral("p/docs/keine-anweisung-%1.png").arg(i), "x");
            expected << name;
        }
        root.write("q/internal", "eine Datei, kein Ordner");
        QVERIFY(QFile::link(root.file("fehlt"), root.file("q/Docs")));
        // Search folder names are accepted in certain spellings, "internal" and "Internal" among
        // them. "INTERNAL" is not one of them, so this file stays out.
        root.write("q/INTERNAL/gross-anweisung.md", "x");
        root.write("q/AGENTS.md", "x");
        expected << "q/AGENTS.md";
        QCOMPARE(relative(root, discover_project_paths(root.path())), expected);
    }

    void pipes_are_never_read()
    {
        // Opening a pipe for reading waits for a writer: discovery and the catalogue build
        // must not even try.
        TempRoot root;
        root.write("AGENTS.md", "- eine zentrale Regel fuer alle Projekte\n");
        root.write("p/internal/ok-anweisung.md", "x");
        root.mkdir("p/docs/tief");
        // One pipe for each place where files are looked for: a central name, the project folder,
        // a search folder and a folder below it. If any were opened, the test would hang instead
        // of failing.
        for (const char* pipe :
             {"FUERALLE.MD", "p/rohr-anweisung.md", "p/internal/rohr-anweisung.md", "p/docs/tief/AGENTS.md"})
            LEITKERN_MAKE_FIFO(root.file(pipe));
        QCOMPARE(relative(root, discover_project_paths(root.path())),
                 QStringList{"p/internal/ok-anweisung.md"});
        // The build has its own way to the central files, so it is checked in addition to
        // discovery.
        const Catalogue catalogue = build_catalogue(root.path());
        QStringList titles;
        for (const InstructionRecord& r : catalogue.records)
            titles << r.title;
        QCOMPARE(titles, (QStringList{"AGENTS.md", "ok-anweisung.md"}));
    }

    // The name AGENTS.md alone does not make a central record. The folder is left out without
    // leaving a gap, so versionen.txt becomes record 0.
    void central_name_as_folder_is_passed_over()
    {
        TempRoot root;
        root.mkdir("AGENTS.md");
        root.write("versionen.txt", "- Version 1\n");
        const Catalogue catalogue = build_catalogue(root.path());
        QCOMPARE(catalogue.records.size(), 1);
        QCOMPARE(catalogue.records[0].title, QStringLiteral("versionen.txt"));
    }

    void catalogue_order_groups_and_central_index()
    {
        TempRoot root;
        // The central files are created in the reverse of the order expected below, so that order
        // cannot come from their creation.
        root.write("versionen.txt", "- Version 1: nur ein Eintrag im Versionsverlauf\n");
        root.write("FUERALLE.MD", "- Antworte immer auf Deutsch und knapp\n");
        root.write("AGENTS.md", "# Regeln\n- **Nutze** `AGENTS.md` für alle Regeln!\n");
        // The first line matches the central rule once the heading mark, the number, the bold and
        // code marks and the closing punctuation are gone. The third matches despite its other
        // bullet, letter case, comma and question mark.
        root.write("proj/AGENTS.md", "## 1. Nutze AGENTS.md für alle Regeln\n"
                                     "- Version 1: nur ein Eintrag im Versionsverlauf\n"
                                     "* antworte IMMER auf deutsch, und knapp?\n"
                                     "- eigene lokale Regel fuer das Projekt\n");
        const Catalogue catalogue = build_catalogue(root.path());
        QStringList titles, groups;
        for (const InstructionRecord& r : catalogue.records) {
            titles << r.title;
            groups << r.group;
        }
        QCOMPARE(titles, (QStringList{"AGENTS.md", "FUERALLE.MD", "versionen.txt", "AGENTS.md"}));
        QCOMPARE(groups, (QStringList{"Globale Arbeitsregeln", "Allgemeine Restfaelle", "Versionen",
                                      "Projekt-AGENTS"}));
        QVERIFY(catalogue.records[0].is_central());
        // A central file is not compared with itself, so it has no compare lines at all, which is
        // different from an empty list.
        QVERIFY(!catalogue.records[0].compare.has_value());
        QCOMPARE(catalogue.records[3].project, QStringLiteral("proj"));
        // Each entry is the mark, the line number and the text as written, not its normal form.
        // The second line stays unmarked although versionen.txt holds the same words.
        QCOMPARE(shown_lines(catalogue.records[3]),
                 (QList<ShownLine>{{true, 1, "## 1. Nutze AGENTS.md für alle Regeln"},
                                   {false, 2, "- Version 1: nur ein Eintrag im Versionsverlauf"},
                                   {true, 3, "* antworte IMMER auf deutsch, und knapp?"},
                                   {false, 4, "- eigene lokale Regel fuer das Projekt"}}));
    }

    void lighter_builds_leave_out_only_what_they_say()
    {
        TempRoot root;
        root.write("AGENTS.md", "# Regeln\n- Antworte immer auf Deutsch und knapp\n");
        root.write("alpha/AGENTS.md", "- antworte immer auf deutsch, und knapp\n- eigene lokale Regel\n");
        root.write("beta/AGENTS.md", "- Noch eine lokale Regel im Projekt\n");
        const Catalogue full = build_catalogue(root.path());
        QCOMPARE(full.records.size(), 3);
        for (const CatalogueContent content : {CatalogueContent::Deferred, CatalogueContent::TextsOnly}) {
            // Not const, because ensure_compare_lines fills the records in place.
            Catalogue light = build_catalogue(root.path(), content);
            QCOMPARE(light.records.size(), full.records.size());
            // A deferred build keeps the index, since its lines are still to be compared with it.
            // TextsOnly leaves it empty.
            QCOMPARE(light.central_index,
                     content == CatalogueContent::Deferred ? full.central_index : QSet<QString>());
            for (int i = 0; i < light.records.size(); ++i) {
                QCOMPARE(light.records[i].path, full.records[i].path);
                QCOMPARE(light.records[i].text, full.records[i].text);
                QVERIFY(!light.records[i].compare);
                // Pending means that lines are still to be made. A central record has none to
                // come, so it is not pending even though its compare is unset.
                QCOMPARE(compare_lines_pending(light.records[i]), !light.records[i].is_central());
            }
            if (content != CatalogueContent::Deferred)
                continue;
            // Asked for one at a time, each record's lines are those of a whole build, and a
            // central file stays without, as in a whole build.
            for (int i = 0; i < light.records.size(); ++i) {
                ensure_compare_lines(light, i);
                QCOMPARE(light.records[i].compare, full.records[i].compare);
                QVERIFY(!compare_lines_pending(light.records[i]));
            }
            // The first line of alpha differs from the central rule in letter case and a comma, so
            // it also shows that the late comparison uses the normal forms.
            QCOMPARE(shown_lines(light.records[1]).first().same, true);
            // One index before the list and one past it: both calls have to return without
            // reaching for a record.
            ensure_compare_lines(light, -1);
            ensure_compare_lines(light, int(light.records.size()));
        }
    }

    void streamed_list_is_the_list_of_the_catalogue_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::newRow("empty root") << QStringList{};
        QTest::newRow("central files only") << QStringList{"AGENTS.md", "FUERALLE.MD"};
        QTest::newRow("project files only") << QStringList{"a/AGENTS.md", "b/AGENTS.md"};
        // One central file and the projects p00 to p69 make 71 files.
        QStringList many{"AGENTS.md"};
        for (int i = 0; i < 70; ++i)
            many << QStringLiteral("p%1/AGENTS.md").arg(i, 2, 10, QLatin1Char('0'));
        QTest::newRow("more files than one thread takes") << many;
    }

    void streamed_list_is_the_list_of_the_catalogue()
    {
        QFETCH(QStringList, files);
        TempRoot root;
        // arg replaces both "%1" in the text with the file's number, so records that changed
        // places would show. The quotes and the "ü" also take the text through JSON escaping.
        for (qsizetype i = 0; i < files.size(); ++i)
            root.write_text(files[i], QStringLiteral("# Datei %1\n- Antworte immer auf Deutsch und knapp\n"
                                                     "- Regel %1 nur für diese Datei \"mit\" Zeichen\n")
                                          .arg(i));
        QByteArray whole;
        // The pieces are joined before comparing: both ways must give the same bytes, but may cut
        // them in different places.
        write_catalogue_json(build_catalogue(root.path()), [&](const QByteArray& piece) { whole += piece; });
        QByteArray streamed;
        stream_catalogue_json(root.path(), [&](const QByteArray& piece) { streamed += piece; });
        QCOMPARE(streamed, whole);
    }

    void streamed_list_stops_at_a_failed_write()
    {
        TempRoot root;
        root.write("AGENTS.md", "- Antworte immer auf Deutsch und knapp\n");
        for (int i = 0; i < 40; ++i)
            root.write(QStringLiteral("p%1/AGENTS.md").arg(i), "- Eine lokale Regel im Projekt\n");
        int writes = 0;
        int after_failure = 0;
        bool failed = false;
        // The counters are plain variables, so this relies on the pieces being written one at a
        // time.
        const auto write = [&](const QByteArray&) {
            if (failed)
                ++after_failure;
            // The fifth piece fails, with most of the 41 files still to come. A list written in
            // fewer than five pieces would not throw, and the check below would report that.
            if (++writes == 5) {
                failed = true;
                throw std::runtime_error("disk full");
            }
        };
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, stream_catalogue_json(root.path(), write));
        // Read after the call has returned, so it also counts writes made while the exception was
        // on its way out.
        QCOMPARE(after_failure, 0);
    }

    void marks_do_not_depend_on_how_a_form_was_made()
    {
        // A line's normal form is made as bytes when the line lies below U+0100, else as
        // code points; the central index keeps each form once, in bytes where it can. A
        // line must be found whichever way either side took: the Kelvin sign lowers to a
        // plain "k", a character reference decodes to Latin-1, "Ā" leaves Latin-1.
        TempRoot root;
        root.write("AGENTS.md", "- Prüfe jeden Kommentar vor dem Speichern\n"
                                "- Kopiere \u212Aeine Dateien ohne Rückfrage\n"
                                "- Ändere die Āusgabe nur mit Ticket\n"
                                "- Schreibe „Zitate“ immer mit Quelle ΑΒΓ\n");
        // The first four lines each match one central rule: "&uuml;" decodes to "ü", the Kelvin
        // sign becomes "k", "Ā" lowers to "ā", and the quotation marks drop out.
        root.write("proj/AGENTS.md", "- Pr&uuml;fe jeden \u212Aommentar vor dem Speichern\n"
                                     "- kopiere keine Dateien ohne Rückfrage\n"
                                     "- ändere die āusgabe nur mit ticket\n"
                                     "- Schreibe Zitate immer mit Quelle ΑΒΓ\n"
                                     "- Schreibe Zitate immer mit Quelle ΑΒΔ\n"
                                     "- Ändere die Ausgabe nur mit Ticket\n");
        const Catalogue catalogue = build_catalogue(root.path());
        QCOMPARE(catalogue.records.size(), 2);
        QList<bool> marks;
        for (const CompareLine& line : *catalogue.records[1].compare)
            marks << line.same;
        // The last two are near misses. One ends in another Greek letter; the other has a plain
        // "A" where the central rule has "Ā", so accents are not stripped.
        QCOMPARE(marks, (QList<bool>{true, true, true, true, false, false}));
    }

    void form_set_finds_exactly_its_forms()
    {
        // Enough forms to grow the table several times; the near misses (one character
        // more or less, one changed) share most of their bytes with a form.
        FormSet<char> latin1;
        FormSet<char32_t> points;
        std::vector<std::string> forms;
        for (int i = 0; i < 3000; ++i) {
            // Numbers and tails vary so that forms share a beginning but differ in length: i = 1
            // gives "regel 7919b", i = 27 gives "regel 213813" and 27 times "b", and i = 40 has no
            // tail at all.
            std::string form = "regel " + std::to_string(i * 7919) + std::string(size_t(i % 40), char('a' + i % 26));
            forms.push_back(form);
            latin1.insert(form);
            // The forms are plain ASCII, so widening each char gives the same text in code points,
            // and both sets must answer alike.
            points.insert(std::u32string(form.begin(), form.end()));
        }
        latin1.insert(forms[5]);  // a second time: nothing changes
        for (const std::string& form : forms) {
            QVERIFY(latin1.contains(form));
            QVERIFY(points.contains(std::u32string(form.begin(), form.end())));
            std::string longer = form + "x";
            std::string shorter = form.substr(0, form.size() - 1);
            std::string changed = form;
            // Flipping the lowest bit swaps neighbouring characters, such as 'b' and 'c', and
            // keeps the length. Such a miss differs from its form in a single byte.
            changed[changed.size() / 2] ^= 1;
            for (const std::string& miss : {longer, shorter, changed}) {
                // A near miss may happen to be another inserted form; the sets would then be right
                // to find it.
                if (std::find(forms.begin(), forms.end(), miss) != forms.end())
                    continue;
                QVERIFY(!latin1.contains(miss));
                QVERIFY(!points.contains(std::u32string(miss.begin(), miss.end())));
            }
        }
        // A set that never received a form must answer too, without a table to search.
        QVERIFY(!FormSet<char>().contains("leer"));
    }

    void without_central_files_nothing_is_same()
    {
        TempRoot root;
        root.write("proj/AGENTS.md", "- eine Regel, die es nur hier gibt\n");
        const Catalogue catalogue = build_catalogue(root.path());
        QVERIFY(catalogue.central_index.isEmpty());
        QCOMPARE(catalogue.records.size(), 1);
        // The compare lines exist even with an empty index. Their marks are false, but they are
        // not missing as they are for a central record.
        QCOMPARE(catalogue.records[0].compare->size(), 1);
        QVERIFY(!catalogue.records[0].compare->at(0).same);
    }

    void rebuild_reads_everything_anew()
    {
        TempRoot root;
        root.write("AGENTS.md", "- erste Fassung der zentralen Regel\n");
        root.write("p/AGENTS.md", "- zweite Fassung der zentralen Regel\n");
        Catalogue first = build_catalogue(root.path());
        QVERIFY(!first.records[1].compare->at(0).same);
        // Only the central file changes. The mark of the untouched project line must still turn to
        // true, so neither the index nor the marks may be carried over from the first build.
        root.write("AGENTS.md", "- zweite Fassung der zentralen Regel\n");
        Catalogue second = build_catalogue(root.path());
        QVERIFY(second.records[1].compare->at(0).same);
        QCOMPARE(find_record(second, root.file("p/AGENTS.md")), 1);
        // The path is brought into its plain form before the search, so a detour through ".."
        // finds the same record. A path that is not in the catalogue gives -1.
        QCOMPARE(find_record(second, root.file("p/../p/AGENTS.md")), 1);
        QCOMPARE(find_record(second, root.file("p/nichts.md")), -1);
    }

    void relative_root_names_projects_by_their_folder()
    {
        TempRoot root;
        root.write("proj/AGENTS.md", "- Regel\n");
        const QString old = QDir::currentPath();
        // The parent becomes the working folder, so the root can be given by its bare name.
        QDir::setCurrent(QFileInfo(root.path()).absolutePath());
        const Catalogue catalogue = build_catalogue(QFileInfo(root.path()).fileName());
        // Reset before the checks: a failed QCOMPARE would otherwise leave the process in the
        // wrong folder for the tests that follow.
        QDir::setCurrent(old);
        QCOMPARE(catalogue.records.size(), 1);
        QCOMPARE(catalogue.records[0].project, QStringLiteral("proj"));
    }

    void empty_root_is_the_working_folder()
    {
        TempRoot root;
        root.write("AGENTS.md", "- eine zentrale Regel fuer alle Projekte\n");
        root.write("proj/AGENTS.md", "- eine zentrale Regel fuer alle Projekte\n");
        const QString old = QDir::currentPath();
        QDir::setCurrent(root.path());
        const Catalogue catalogue = build_catalogue(QString());
        QDir::setCurrent(old);
        QCOMPARE(catalogue.records.size(), 2);
        // With an empty root the paths carry no prefix, neither "./" nor the name of the working
        // folder.
        QCOMPARE(catalogue.records[0].path, QStringLiteral("AGENTS.md"));
        QCOMPARE(catalogue.records[1].path, QDir::toNativeSeparators("proj/AGENTS.md"));
        QCOMPARE(catalogue.records[1].project, QStringLiteral("proj"));
        // The mark shows that the central file was really read through its relative path, not just
        // listed.
        QVERIFY(catalogue.records[1].compare->at(0).same);
    }

    void example_root_builds()
    {
        const Catalogue catalogue = build_catalogue(LEITKERN_SOURCE_DIR "/examples/instruction-root");
        // Counts the records of the example folder in the source tree, so adding or removing an
        // instruction file there changes this number.
        QCOMPARE(catalogue.records.size(), 19);
        QVERIFY(!catalogue.central_index.isEmpty());
        int same = 0;
        for (const InstructionRecord& r : catalogue.records)
            if (r.compare)
                for (const CompareLine& l : *r.compare)
                    same += l.same;
        // Each mark adds 0 or 1. The exact sum is left open, so example texts can be reworded as
        // long as one project line still matches a central one.
        QVERIFY(same > 0);
    }
};

QTEST_APPLESS_MAIN(TestCatalogue)
#include "tst_catalogue.moc"
