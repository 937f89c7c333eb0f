/*
 * Checks the path from files on disk to repeat rows, and on their own the grouping by meaning and
 * the code point order. Most tests write small project trees into a temporary root, build a
 * catalogue from it and pass that to repeat_rows. The analysis cases compare the rows as one-line
 * summaries and then use those rows as the reference for runs with other options. The fast search
 * for groups is held against the exhaustive one on random wordings made from fixed seeds, so a
 * failing case can be run again unchanged.
 */
#include "support/temp_root.h"

#include "catalogue/catalogue.h"
#include "contrast/contrast.h"
#include "repetitions/meaning_groups.h"
#include "repetitions/repetitions.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using namespace leitkern;

namespace {

// Files as "relative/path=content"; "\n" in the content separates lines.
void write_files(const TempRoot& root, const QStringList& files)
{
    // Only the first "=" separates path and content, so content may hold further ones but a path
    // may not.
    for (const QString& entry : files) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        root.write_text(entry.left(eq), entry.mid(eq + 1));
    }
}

// The path is made relative because the temporary root differs from run to run; the result reads
// like "alpha/AGENTS.md:2".
QString occurrence_text(const TempRoot& root, const RepeatOccurrence& o)
{
    return QDir(root.path()).relativeFilePath(o.path) + QLatin1Char(':') + QString::number(o.line);
}

// kind, projects, wording, occurrences; members of a group after " | ".
QString summary(const TempRoot& root, const RepeatRow& row)
{
    QStringList places;
    for (const RepeatOccurrence& o : row.occurrences)
        places << occurrence_text(root, o);
    QString out = repeat_kind_name(row.kind) + QLatin1Char(' ') + QString::number(row.projects) +
                  QLatin1Char(' ') + row.wording + QStringLiteral(" @ ") + places.join(QLatin1Char(','));
    QStringList members;
    for (const RepeatMember& m : row.members)
        members << m.wording;
    // Rows without members get no " | " part, so in the expected strings that part also tells a
    // group by meaning from a row by wording.
    if (!members.isEmpty())
        out += QStringLiteral(" | ") + members.join(QStringLiteral(" / "));
    return out;
}

// RELEASE_A and RELEASE_B differ only in their last word: two wordings, but close enough to form a
// group. TESTS and BACKUP are meant to stay apart from them and from each other. The expected
// summaries show the normal form of these lines, in lower case and without the list mark.
const QString RELEASE_A = QStringLiteral("- Vor jedem Release die Versionsnummer erhöhen und prüfen.");
const QString RELEASE_B = QStringLiteral("- Vor jedem Release die Versionsnummer erhöhen und testen.");
const QString TESTS = QStringLiteral("- Immer die Tests vor dem Commit ausführen.");
const QString BACKUP = QStringLiteral("- Vor dem Überschreiben eine Sicherung anlegen.");

}  // namespace

// Each _data slot fills the table for the slot it is named after. The tests build their own roots
// and inputs, so they do not depend on the order in which they run.
class TestRepetitions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected summaries are compared as a list, so the order of the rows is part of each
    // case.
    void analysis_data()
    {
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<int>("min_projects");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("exact repeat in two projects")
            << QStringList{"alpha/AGENTS.md=# Alpha\n" + TESTS + "\n", "beta/AGENTS.md=" + TESTS + "\n"} << 2
            << QStringList{"repeated 2 immer die tests vor dem commit ausführen. @ "
                           "alpha/AGENTS.md:2,beta/AGENTS.md:1"};
        // Heading marks, list marks, bold and code marks must all vanish from the normal form, and
        // a file in a subfolder counts for its project just as AGENTS.md does.
        QTest::newRow("decorations differ, normal form equal")
            << QStringList{"alpha/AGENTS.md=## Immer die Tests vor dem Commit ausführen.\n",
                           "beta/docs/anweisung.md=* **Immer** die `Tests` vor dem Commit ausführen.\n"}
            << 2
            << QStringList{"repeated 2 immer die tests vor dem commit ausführen. @ "
                           "alpha/AGENTS.md:1,beta/docs/anweisung.md:1"};
        // Typographic quotes, quotes written as character references and no quotes at all must end
        // in the same normal form.
        QTest::newRow("forms made with and without wide characters or references are one wording")
            << QStringList{"alpha/AGENTS.md=- Immer die „Tests“ vor dem Commit ausführen.\n",
                           "beta/AGENTS.md=- Immer die &quot;Tests&quot; vor dem Commit ausführen.\n",
                           "gamma/AGENTS.md=" + TESTS + "\n"}
            << 2
            << QStringList{"repeated 3 immer die tests vor dem commit ausführen. @ "
                           "alpha/AGENTS.md:1,beta/AGENTS.md:1,gamma/AGENTS.md:1"};
        // Both lines of alpha are listed, yet the count is 3 and not 4, because it counts projects
        // and not occurrences.
        QTest::newRow("lines of one wording keep their own texts")
            << QStringList{"alpha/AGENTS.md=" + TESTS + "\n* Immer die Tests vor dem Commit ausführen.\n",
                           "beta/AGENTS.md=1. Immer die Tests vor dem Commit ausführen.\n",
                           "gamma/AGENTS.md=" + TESTS + "\n"}
            << 2
            << QStringList{"repeated 3 immer die tests vor dem commit ausführen. @ "
                           "alpha/AGENTS.md:1,alpha/AGENTS.md:2,beta/AGENTS.md:1,gamma/AGENTS.md:1"};
        // Three occurrences in two files, but a single project, which is below the minimum of 2.
        QTest::newRow("repeated inside one project only does not count")
            << QStringList{"alpha/AGENTS.md=" + TESTS + "\n",
                           "alpha/docs/anweisung.md=" + TESTS + "\n" + TESTS + "\n"}
            << 2 << QStringList{};
        // The AGENTS.md directly in the root is the central file. A match with it is reported
        // although one project is below the minimum of 2, and the central line itself is not
        // listed as an occurrence. TESTS stands in alpha alone and gives no row.
        QTest::newRow("line of a central file repeats central, even in one project")
            << QStringList{"AGENTS.md=# Regeln\n" + BACKUP + "\n",
                           "alpha/AGENTS.md=" + TESTS + "\n" + BACKUP + "\n"}
            << 2
            << QStringList{"central 1 vor dem überschreiben eine sicherung anlegen. @ alpha/AGENTS.md:2"};
        QTest::newRow("central line grouped over projects")
            << QStringList{"AGENTS.md=" + BACKUP + "\n", "alpha/AGENTS.md=" + BACKUP + "\n",
                           "beta/AGENTS.md=\n" + BACKUP + "\n", "beta/docs/anweisung.md=" + BACKUP + "\n"}
            << 2
            << QStringList{"central 2 vor dem überschreiben eine sicherung anlegen. @ "
                           "alpha/AGENTS.md:1,beta/AGENTS.md:2,beta/docs/anweisung.md:1"};
        // A text file in the root makes a line neither central nor an occurrence; only alpha and
        // beta are counted.
        QTest::newRow("line only in versionen.txt is not central")
            << QStringList{"versionen.txt=" + TESTS + "\n", "alpha/AGENTS.md=" + TESTS + "\n",
                           "beta/AGENTS.md=" + TESTS + "\n"}
            << 2
            << QStringList{"repeated 2 immer die tests vor dem commit ausführen. @ "
                           "alpha/AGENTS.md:1,beta/AGENTS.md:1"};
        // One line can be in two rows: RELEASE_A stands in alpha and gamma and has its own
        // repeated row, and it also leads the group with RELEASE_B. The group comes first because
        // it covers 3 projects against 2. Its occurrences run in project order across both
        // members, so beta stands between alpha and gamma.
        QTest::newRow("same meaning in two projects")
            << QStringList{"alpha/AGENTS.md=" + RELEASE_A + "\n", "beta/AGENTS.md=" + RELEASE_B + "\n",
                           "gamma/AGENTS.md=" + RELEASE_A + "\n"}
            << 2
            << QStringList{"meaning 3 vor jedem release die versionsnummer erhöhen und prüfen. @ "
                           "alpha/AGENTS.md:1,beta/AGENTS.md:1,gamma/AGENTS.md:1 | vor jedem release die "
                           "versionsnummer "
                           "erhöhen und prüfen. / vor jedem release die versionsnummer erhöhen und testen.",
                           "repeated 2 vor jedem release die versionsnummer erhöhen und prüfen. @ "
                           "alpha/AGENTS.md:1,gamma/AGENTS.md:1"};
        // The two wordings are similar enough, but the group would cover alpha alone.
        QTest::newRow("same meaning inside one project only does not count")
            << QStringList{"alpha/AGENTS.md=" + RELEASE_A + "\n" + RELEASE_B + "\n",
                           "beta/AGENTS.md=" + TESTS + "\n"}
            << 2 << QStringList{};
        QTest::newRow("different rules are no group")
            << QStringList{"alpha/AGENTS.md=" + RELEASE_A + "\n", "beta/AGENTS.md=" + BACKUP + "\n"} << 2
            << QStringList{};
        // BACKUP leads with 3 projects. The other two tie at 2, so the wording decides, and
        // "immer" sorts before "zuletzt".
        QTest::newRow("more projects first, then code points")
            << QStringList{"alpha/AGENTS.md=" + TESTS + "\n" + BACKUP +
                               "\n- Zuletzt den Bericht schreiben.\n",
                           "beta/AGENTS.md=" + BACKUP + "\n- Zuletzt den Bericht schreiben.\n",
                           "gamma/AGENTS.md=" + TESTS + "\n" + BACKUP + "\n"}
            << 2
            << QStringList{"repeated 3 vor dem überschreiben eine sicherung anlegen. @ "
                           "alpha/AGENTS.md:2,beta/AGENTS.md:1,gamma/AGENTS.md:2",
                           "repeated 2 immer die tests vor dem commit ausführen. @ "
                           "alpha/AGENTS.md:1,gamma/AGENTS.md:1",
                           "repeated 2 zuletzt den bericht schreiben. @ alpha/AGENTS.md:3,beta/AGENTS.md:2"};
        // TESTS reaches only alpha and gamma and drops out at a minimum of 3, while BACKUP reaches
        // all three projects.
        QTest::newRow("at least three projects")
            << QStringList{"alpha/AGENTS.md=" + TESTS + "\n" + BACKUP + "\n",
                           "beta/AGENTS.md=" + BACKUP + "\n",
                           "gamma/AGENTS.md=" + TESTS + "\n" + BACKUP + "\n"}
            << 3
            << QStringList{"repeated 3 vor dem überschreiben eine sicherung anlegen. @ "
                           "alpha/AGENTS.md:2,beta/AGENTS.md:1,gamma/AGENTS.md:2"};
    }
    void analysis()
    {
        QFETCH(QStringList, files);
        QFETCH(int, min_projects);
        QFETCH(QStringList, expected);
        TempRoot root;
        write_files(root, files);
        RepeatOptions options;
        options.min_projects = min_projects;
        // These rows are the reference for every later run in this test, so they are compared with
        // the expected summaries first.
        const QList<RepeatRow> rows = repeat_rows(build_catalogue(root.path()), options);
        QStringList actual;
        for (const RepeatRow& row : rows)
            actual << summary(root, row);
        QCOMPARE(actual, expected);
        // Every occurrence shows its own line, also where lines of a wording share a text.
        for (const RepeatRow& row : rows) {
            // Members carry occurrences of their own, so those are checked as well as the ones of
            // the row.
            QList<RepeatOccurrence> all = row.occurrences;
            for (const RepeatMember& member : row.members)
                all << member.occurrences;
            for (const RepeatOccurrence& o : all) {
                QFile file(o.path);
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
                // Line numbers start at 1 and the list at 0. value() gives an empty string for an
                // index outside the list, so a wrong line number fails the comparison and does not
                // crash.
                QCOMPARE(o.text, lines.value(o.line - 1).trimmed());
            }
        }
        // The window reads the root without compare lines and leaves them to the analysis.
        QVERIFY(repeat_rows(build_catalogue(root.path(), CatalogueContent::Deferred), options) == rows);
        // Asked for rows of one sort only, or without the lines' texts, the analysis leaves
        // out just that.
        QList<RepeatRow> wording_rows;
        QList<RepeatRow> meaning_rows;
        // Starts as a full copy and loses only the texts below, so every other field must still
        // match when the analysis is asked to omit them.
        QList<RepeatRow> textless = rows;
        // Splitting keeps the order within each sort, so a run restricted to one sort must also
        // return its rows in the order they have in the full result.
        for (const RepeatRow& row : rows)
            (row.kind == RepeatKind::Meaning ? meaning_rows : wording_rows) << row;
        for (RepeatRow& row : textless) {
            for (RepeatOccurrence& o : row.occurrences)
                o.text.clear();
            for (RepeatMember& member : row.members)
                for (RepeatOccurrence& o : member.occurrences)
                    o.text.clear();
        }
        // All runs below share this one catalogue, so the answer must depend on the options alone
        // and not on the runs before.
        const Catalogue catalogue = build_catalogue(root.path());
        RepeatOptions by_wording = options;
        by_wording.by_meaning = false;
        QVERIFY(repeat_rows(catalogue, by_wording) == wording_rows);
        RepeatOptions by_meaning = options;
        by_meaning.by_wording = false;
        QVERIFY(repeat_rows(catalogue, by_meaning) == meaning_rows);
        RepeatOptions no_texts = options;
        no_texts.occurrence_texts = false;
        QVERIFY(repeat_rows(catalogue, no_texts) == textless);
        // Without the members' own lines, the rows lose those and nothing else.
        QList<RepeatRow> memberless = rows;
        for (RepeatRow& row : memberless)
            for (RepeatMember& member : row.members)
                member.occurrences.clear();
        RepeatOptions no_member_lines = options;
        no_member_lines.member_occurrences = false;
        QVERIFY(repeat_rows(catalogue, no_member_lines) == memberless);
        // The rows by wording handed over early are the final ones of that sort, once; a
        // caller that asks for them alone gets them as the answer instead.
        QList<QList<RepeatRow>> early;
        RepeatOptions with_early = options;
        // The callback holds a reference to early, so early has to outlive every run that uses
        // this callback or a copy of it.
        with_early.wording_rows_ready = [&early](QList<RepeatRow> handed) { early << handed; };
        QVERIFY(repeat_rows(catalogue, with_early) == rows);
        // Exactly one call is expected, also when there are no rows by wording; then it hands over
        // an empty list.
        QCOMPARE(early.size(), 1);
        QVERIFY(early.first() == wording_rows);
        // The copy of the callback used next writes into the same list, so without this the check
        // for emptiness would see the rows of the run before.
        early.clear();
        by_wording.wording_rows_ready = with_early.wording_rows_ready;
        QVERIFY(repeat_rows(catalogue, by_wording) == wording_rows);
        QVERIFY(early.isEmpty());
    }

    void occurrences_and_similarities()
    {
        TempRoot root;
        write_files(root, {"alpha/AGENTS.md=# Alpha\n\n" + RELEASE_B + "\n",
                           "beta/AGENTS.md=" + RELEASE_A + "\n", "gamma/AGENTS.md=" + RELEASE_A + "\n"});
        const QList<RepeatRow> rows = repeat_rows(build_catalogue(root.path()));
        // RELEASE_A also has a row of its own as a repeated wording, so the group is looked up by
        // its kind and not by position.
        const auto group = std::find_if(rows.begin(), rows.end(),
                                        [](const RepeatRow& r) { return r.kind == RepeatKind::Meaning; });
        QVERIFY(group != rows.end());
        QCOMPARE(group->members.size(), 2);
        // The first member is the centre, which is compared with itself and so has exactly 1.0.
        // The other must lie between the threshold and 1.0.
        QCOMPARE(group->members[0].similarity, 1.0);
        QCOMPARE(group->members[0].projects, 2);
        QVERIFY(group->members[1].similarity >= PAIR_THRESHOLD);
        QVERIFY(group->members[1].similarity < 1.0);
        // The first occurrence is not one of the centre: occurrences are ordered by place, and
        // alpha, which holds RELEASE_B, comes before beta and gamma.
        const RepeatOccurrence& first = group->occurrences.first();
        QCOMPARE(first.project, QStringLiteral("alpha"));
        QCOMPARE(first.path, root.file("alpha/AGENTS.md"));
        QCOMPARE(first.line, 3);
        QCOMPARE(first.text, RELEASE_B);
    }

    // The same files in two different temporary roots must give the same id, so no part of the
    // root's path may enter it.
    void id_is_stable_and_kind_specific()
    {
        const QStringList files{"alpha/AGENTS.md=" + TESTS + "\n", "beta/AGENTS.md=" + TESTS + "\n"};
        TempRoot one;
        TempRoot two;
        write_files(one, files);
        write_files(two, files);
        const QList<RepeatRow> a = repeat_rows(build_catalogue(one.path()));
        const QList<RepeatRow> b = repeat_rows(build_catalogue(two.path()));
        QCOMPARE(a.size(), 1);
        QCOMPARE(b.size(), 1);
        QCOMPARE(a[0].id, b[0].id);
        QCOMPARE(a[0].id.size(), 12);
        // The same wording under another kind must give another id, or a central and a repeated
        // row could not be told apart by it.
        QVERIFY(repeat_row_id(RepeatKind::Central, a[0].wording) != a[0].id);
    }

    // The name is the same in every language and is what the reports use as a value; the label is
    // the text shown in German or English. The kind is passed as an int and cast back in the test.
    void kind_labels_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("de");
        QTest::addColumn<QString>("en");
        QTest::newRow("repeated") << int(RepeatKind::Repeated) << "repeated"
                                  << "wiederholt, nicht zentral"
                                  << "repeated, not central";
        QTest::newRow("central") << int(RepeatKind::Central) << "central"
                                 << "wiederholt Leitkerne"
                                 << "repeats central";
        QTest::newRow("meaning") << int(RepeatKind::Meaning) << "meaning"
                                 << "sinngleich"
                                 << "same meaning";
    }
    void kind_labels()
    {
        QFETCH(int, kind);
        QFETCH(QString, name);
        QFETCH(QString, de);
        QFETCH(QString, en);
        QCOMPARE(repeat_kind_name(RepeatKind(kind)), name);
        QCOMPARE(repeat_kind_label(RepeatKind(kind), "de"), de);
        QCOMPARE(repeat_kind_label(RepeatKind(kind), "en"), en);
    }

    // Random wordings built from a small vocabulary with inflected forms, so that many pairs
    // sit near the threshold, share few tokens or differ only in a few characters; and long
    // wordings from a large vocabulary, whose many tokens often share a bit of the search's
    // token sketches.
    void indexed_search_finds_the_exhaustive_groups_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("long_wordings");
        QTest::addColumn<int>("count");  // 0: between 20 and 80
        // The seed is the whole description of a case: the same seed draws the same wordings on
        // every run, and its number in the row name says which one failed.
        for (quint32 seed = 1; seed <= 60; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << seed << false << 0;
        for (quint32 seed = 61; seed <= 90; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("long, seed %1").arg(seed))) << seed << true << 0;
        // Enough centres for several rounds of searches, with lists closed up between them.
        for (quint32 seed = 91; seed <= 93; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("many, seed %1").arg(seed))) << seed << false << 1500;
        // More centres than one round searches at once: later rounds read lists that were
        // closed up, with the counts of their tokens indexed anew.
        for (quint32 seed = 94; seed <= 94; ++seed)
            QTest::newRow(qPrintable(QStringLiteral("several rounds, seed %1").arg(seed)))
                << seed << false << 4600;
    }
    // Runs both searches over the same generated wordings and demands equal groups. The exhaustive
    // search is the reference, so a pair wrongly skipped by the index shows up as a difference.
    void indexed_search_finds_the_exhaustive_groups()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, long_wordings);
        QFETCH(int, count);
        // Built once and shared by all rows of the table: wort0 to wort399.
        static const QStringList many_words = [] {
            QStringList list;
            for (int k = 0; k < 400; ++k)
                list << QStringLiteral("wort%1").arg(k);
            return list;
        }();
        // Mixes inflected forms (test, tests, testen), spellings (prüfen, pruefen), words that
        // differ by a full stop only, and tokens with signs such as paths, switches and version
        // numbers, where 1.2 and 12 must not be confused.
        static const QStringList few_words{"die",
                                       "der",
                                       "und",
                                       "vor",
                                       "nach",
                                       "immer",
                                       "tests",
                                       "test",
                                       "testen",
                                       "prüfen",
                                       "pruefen",
                                       "release",
                                       "releases",
                                       "version",
                                       "versionen",
                                       "commit",
                                       "commits",
                                       "sicherung",
                                       "sicherungen",
                                       "anlegen",
                                       "anlegen.",
                                       "ab",
                                       "zu",
                                       "im",
                                       "datei",
                                       "dateien",
                                       "konfiguration",
                                       "konfigurationen",
                                       "e:\\codex\\app",
                                       "%appdata%",
                                       "--force",
                                       "1.2",
                                       "12",
                                       "bericht",
                                       "berichte",
                                       "schreiben",
                                       "schreibe",
                                       "niemals",
                                       "keinesfalls"};
        const QStringList& words = long_wordings ? many_words : few_words;
        QRandomGenerator random(seed);
        QList<QString> base;
        QList<MeaningInput> inputs;
        // bounded(60) gives 0 to 59, so the count lies between 20 and 79. The draw is taken from
        // the same generator, which means that adding or removing a draw anywhere changes all
        // wordings after it.
        if (count == 0)
            count = 20 + int(random.bounded(60));
        QSet<QString> seen;
        // Wordings drawn twice are skipped and do not count, so the loop runs until enough
        // different ones exist, however many draws that takes.
        while (inputs.size() < count) {
            QString wording;
            // The first wording is always a fresh one, since there is nothing to vary yet; after
            // that about two in three are variants.
            if (!base.isEmpty() && random.bounded(3) != 0) {
                // A variant of an earlier wording: a word swapped, dropped or cut short.
                // Long ones take several edits, so that their pairs reach the bounds too.
                QStringList parts = base[random.bounded(int(base.size()))].split(QLatin1Char(' '));
                // One edit for short wordings, 1 to 10 for long ones, where a single changed word
                // among a dozen or more would hardly lower the similarity.
                const int edits = long_wordings ? 1 + int(random.bounded(10)) : 1;
                for (int edit = 0; edit < edits; ++edit) {
                    // Drawn anew for each edit because the edits before may have changed the
                    // number of words.
                    const int at = int(random.bounded(int(parts.size())));
                    switch (random.bounded(4)) {
                    case 0:
                        parts[at] = words[random.bounded(int(words.size()))];
                        break;
                    case 1:
                        // Keeps at least two words, so the list never becomes empty and the next
                        // draw of a position has a range to draw from.
                        if (parts.size() > 2)
                            parts.removeAt(at);
                        break;
                    case 2:
                        // Cuts off the last character but leaves at least one, as an empty word
                        // would put two spaces in a row. "tests" becomes "test", which is itself
                        // in the vocabulary.
                        parts[at] = parts[at].left(std::max<qsizetype>(1, parts[at].size() - 1));
                        break;
                    default:
                        // Inserts before the chosen word, so an addition never lands at the very
                        // end.
                        parts.insert(at, words[random.bounded(int(words.size()))]);
                    }
                }
                wording = parts.join(QLatin1Char(' '));
            } else {
                QStringList parts;
                // 12 to 31 words for long wordings, 2 to 9 for short ones.
                const int n = long_wordings ? 12 + int(random.bounded(20)) : 2 + int(random.bounded(8));
                for (int k = 0; k < n; ++k)
                    parts << words[random.bounded(int(words.size()))];
                wording = parts.join(QLatin1Char(' '));
                // Only fresh wordings are kept as a base. Variants are not varied again, so each
                // stays within one round of edits of its origin and close pairs remain frequent.
                base << wording;
            }
            // The analysis groups different wordings, so each one may appear among the inputs only
            // once.
            if (seen.contains(wording))
                continue;
            seen.insert(wording);
            // The small ranges, 1 to 4 and 1 to 5, make ties between wordings common, so both
            // searches must also settle ties alike. Braces evaluate from left to right, so each
            // draw always lands in the same field.
            inputs << MeaningInput{wording, 1 + int(random.bounded(4)), 1 + int(random.bounded(5))};
        }
        const QList<MeaningGroup> exhaustive = group_by_meaning(inputs, MeaningSearch::Exhaustive);
        QCOMPARE(group_by_meaning(inputs, MeaningSearch::Indexed), exhaustive);
        // Two empty results would be equal too, so this makes sure that the case had groups to
        // find.
        QVERIFY(!exhaustive.isEmpty());
    }

    void group_members_reach_the_threshold_against_the_centre()
    {
        // The first wording has the highest numbers and should become the centre. The next two are
        // close to it, one with another last word and one without its last two words; the fourth
        // shares nothing with them.
        const QList<MeaningInput> inputs{{"vor jedem release die versionsnummer erhöhen und prüfen.", 3, 3},
                                         {"vor jedem release die versionsnummer erhöhen und testen.", 1, 1},
                                         {"vor jedem release die versionsnummer erhöhen.", 1, 1},
                                         {"ganz andere regel ohne bezug zum rest", 2, 2}};
        const QList<MeaningGroup> groups = group_by_meaning(inputs);
        QCOMPARE(groups.size(), 1);
        // input is the index in the list above, so 0 is the first wording; it leads the members as
        // the centre.
        QCOMPARE(groups[0].members.first().input, 0);
        QCOMPARE(groups[0].members.size(), 3);
        // The centre is left out, as only the others are measured against it.
        for (const MeaningMember& m : groups[0].members.mid(1))
            QVERIFY(m.similarity >= PAIR_THRESHOLD);
    }

    void code_point_order_puts_astral_characters_last()
    {
        // In UTF-16 the first character is stored as the surrogates D83D DE00, and D83D is smaller
        // than FF21. Comparing unit by unit would put it first, while by code point 1F600 is the
        // larger.
        QVERIFY(compare_code_points(QString::fromUcs4(U"a\U0001F600"), QString::fromUcs4(U"a\uFF21")) > 0);
        QVERIFY(compare_code_points("abc", "abd") < 0);
        // A string that is the start of another sorts before it.
        QVERIFY(compare_code_points("ab", "abc") < 0);
        QCOMPARE(compare_code_points("abc", "abc"), 0);
        // Past the first units, where the comparison reads several at a time.
        const QString start = QStringLiteral("vor jedem release ");
        // This and the next line swap the arguments, so the sign must turn with them also when the
        // surrogate stands on the other side.
        QVERIFY(compare_code_points(start + QString::fromUcs4(U"\U0001F600"), start + QString::fromUcs4(U"\uFF21")) > 0);
        QVERIFY(compare_code_points(start + QString::fromUcs4(U"\uFF21"), start + QString::fromUcs4(U"\U0001F600")) < 0);
        QVERIFY(compare_code_points(start + "b", start + "a") > 0);
        QVERIFY(compare_code_points(start + "ab", start + "ac") < 0);
        // Here one string ends exactly where the common start ends, so the comparison must not
        // read past it.
        QVERIFY(compare_code_points(start, start + "x") < 0);
        QCOMPARE(compare_code_points(start + "xyz", start + "xyz"), 0);
    }
};

// No application object is created, so code under test here must get by without one. The moc
// include has to follow the class, which is defined in this .cpp.
QTEST_APPLESS_MAIN(TestRepetitions)
#include "tst_repetitions.moc"
