/*
 * Checks that a rule repeated in several projects can be moved into the central AGENTS.md and that
 * undo brings back the exact bytes. The tests write files into a temporary root, build a
 * catalogue, find a row with row_for and hand it to plan_lift and apply_lift, or to
 * lift_repeat_row, which covers both steps. The catalogue is a snapshot, so it must be built after
 * the files are written; later changes on disk are what the refusal tests rely on. Prompters stand
 * in for the user and record which questions and errors were shown. Files are compared as raw
 * bytes because line ends, byte order marks and encodings must survive.
 */
#include "support/scripted_prompter.h"
#include "support/temp_root.h"

#include "app/platform.h"
#include "catalogue/catalogue.h"
#include "catalogue/text.h"
#include "corrections/corrections.h"
#include "repetitions/lift.h"
#include "repetitions/repetitions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace leitkern;

namespace {

using Files = QMap<QString, QByteArray>;

// The rule that the tests lift, as UTF-8. The next constant is the same sentence in code page
// 1252, with ü as the single byte FC instead of C3 BC. The two must count as one rule although
// their bytes differ.
const QByteArray TESTS = "- Immer die Tests vor dem Commit ausf\xC3\xBChren.";
const QByteArray TESTS_1252 = "- Immer die Tests vor dem Commit ausf\xFChren.";
const QByteArray OTHER = "- Jede \xC3\x84nderung im Projekt kurz begr\xC3\xBCnden.";
// Differs from RELEASE_B only in the last word, so the two are grouped by meaning and not as an
// exact repeat. The literal is split because the f that follows is a hex digit and would be taken
// into the escape.
const QByteArray RELEASE_A = "- Vor jedem Release die Versionsnummer erh\xC3\xB6hen und pr\xC3\xBC"
                             "fen.";
// Used in two projects against one for RELEASE_A, which decides nothing about the wording that is
// lifted: the caller chooses it.
const QByteArray RELEASE_B = "- Vor jedem Release die Versionsnummer erh\xC3\xB6hen und testen.";
// Heading of the section that receives lifted rules. It is split before the b for the same reason
// as above.
const QByteArray SECTION = "## Aus Projekten \xC3\xBC"
                           "bernommen";
const char NUL_RAW[] = "- a\0b mit Nullbyte darin.\n";
// The length is given because a constructor that looks for the terminator would stop at the
// embedded NUL and keep just the three bytes "- a". One is subtracted for the terminator that
// sizeof counts.
const QByteArray NUL_LINE(NUL_RAW, sizeof(NUL_RAW) - 1);

// Bytes made readable for a failed comparison.
QStringList shown(const QMap<QString, QByteArray>& files)
{
    // The map is ordered by key, so two results with the same files give lists in the same order
    // and a failed comparison points to the file that differs.
    QStringList out;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QString text = it.key() + QLatin1Char('=');
        for (const char c : it.value()) {
            // Where char is signed, the byte FC is negative and would fall into the wrong range
            // and print wrongly. As unsigned it gives \xfc, so ü in UTF-8 shows as \xc3\xbc and in
            // code page 1252 as \xfc.
            const auto u = static_cast<unsigned char>(c);
            if (c == '\n')
                text += QStringLiteral("\\n");
            else if (c == '\r')
                text += QStringLiteral("\\r");
            else if (u < 0x20 || u >= 0x7F)
                text += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
            else
                text += QLatin1Char(c);
        }
        out << text;
    }
    return out;
}

void write_files(const TempRoot& root, const Files& files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        root.write(it.key(), it.value());
}

// Every instruction file of the root with its bytes (the correction folder left out).
Files instruction_files(const TempRoot& root, const Files& expected_names)
{
    // A file that does not exist gets no entry, while an empty one gets an empty value. That keeps
    // a project file emptied by the lift apart from a central file removed by undo.
    Files out;
    for (auto it = expected_names.cbegin(); it != expected_names.cend(); ++it)
        if (root.exists(it.key()))
            out.insert(it.key(), root.read(it.key()));
    return out;
}

// Finds the first row of the given kind whose own wording, or that of a member, equals the
// normalized line. The line must be UTF-8. The pointer leads into rows, so the list must outlive
// it; nullptr means that no row fits, and the callers check this first.
const RepeatRow* row_for(const QList<RepeatRow>& rows, RepeatKind kind, const QByteArray& line)
{
    const QString wording = normalize_line(QString::fromUtf8(line));
    for (const RepeatRow& row : rows) {
        if (row.kind != kind)
            continue;
        if (row.wording == wording)
            return &row;
        // A meaning group holds several wordings but shows one as its own, so the one searched for
        // may appear only among the members.
        for (const RepeatMember& member : row.members)
            if (member.wording == wording)
                return &row;
    }
    return nullptr;
}

// Answers yes and runs `during` while the question is open, as another program might.
class ActingPrompter : public ScriptedPrompter {
public:
    std::function<void()> during;
    bool ask_yes_no(const QString& title, const QString& text) override
    {
        // Runs before the answer is recorded and returned. The change therefore lands after the
        // plan was made and before the lift writes, which is the gap the refusal tests need.
        // Without a function set, it acts like the base class.
        if (during)
            during();
        return ScriptedPrompter::ask_yes_no(title, text);
    }
};

}  // namespace

class TestLift : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lift_and_undo_restore_every_byte_data()
    {
        QTest::addColumn<Files>("before");
        QTest::addColumn<Files>("after");  // files that change; the rest must stay as they are

        // Ends with one line feed, so the expected texts add a second one to get the blank line
        // before the new section.
        const QByteArray central = "# Regeln\n\n" + OTHER + "\n";
        // In beta the rule is the whole content. Removing it leaves an empty file, which is kept
        // and not deleted.
        QTest::newRow("LF files, section added at the end")
            << Files{{"AGENTS.md", central},
                     {"alpha/AGENTS.md", "# Alpha\n" + TESTS + "\n- Alpha baut mit make und sonst nichts.\n"},
                     {"beta/AGENTS.md", TESTS + "\n"}}
            << Files{{"AGENTS.md", central + "\n" + SECTION + "\n\n" + TESTS + "\n"},
                     {"alpha/AGENTS.md", "# Alpha\n- Alpha baut mit make und sonst nichts.\n"},
                     {"beta/AGENTS.md", ""}};
        // The added lines follow the line ends of the central file, and the removed line goes
        // together with its own CR LF.
        QTest::newRow("CRLF files keep CRLF")
            << Files{{"AGENTS.md", "# Regeln\r\n\r\n" + OTHER + "\r\n"},
                     {"alpha/AGENTS.md", "# Alpha\r\n" + TESTS + "\r\n- Zweite Zeile bleibt genau so.\r\n"},
                     {"beta/AGENTS.md", "# Beta\r\n\r\n" + TESTS + "\r\n"}}
            << Files{{"AGENTS.md",
                      "# Regeln\r\n\r\n" + OTHER + "\r\n\r\n" + SECTION + "\r\n\r\n" + TESTS + "\r\n"},
                     {"alpha/AGENTS.md", "# Alpha\r\n- Zweite Zeile bleibt genau so.\r\n"},
                     {"beta/AGENTS.md", "# Beta\r\n\r\n"}};
        // The central file first needs an end for its last line and then a blank line, hence two
        // line feeds before the heading. In alpha the rule has no line end of its own; the CR LF
        // before it belongs to the heading and stays.
        QTest::newRow("last line without line end")
            << Files{{"AGENTS.md", "# Regeln\n" + OTHER},
                     {"alpha/AGENTS.md", "# Alpha\r\n" + TESTS},
                     {"beta/AGENTS.md", "# Beta\n" + TESTS}}
            << Files{{"AGENTS.md", "# Regeln\n" + OTHER + "\n\n" + SECTION + "\n\n" + TESTS + "\n"},
                     {"alpha/AGENTS.md", "# Alpha\r\n"},
                     {"beta/AGENTS.md", "# Beta\n"}};
        // Both occurrences in alpha go, one with its CR LF and the other with its lone CR. The
        // remaining lines keep the ends they had, so the file is not converted to one style.
        QTest::newRow("line twice in one file, mixed line ends")
            << Files{{"AGENTS.md", central},
                     {"alpha/AGENTS.md",
                      TESTS + "\r\n# Mitte\n" + TESTS + "\r- Ende bleibt mit CR LF stehen.\r\n"},
                     {"beta/AGENTS.md", TESTS + "\n"}}
            << Files{{"AGENTS.md", central + "\n" + SECTION + "\n\n" + TESTS + "\n"},
                     {"alpha/AGENTS.md", "# Mitte\n- Ende bleibt mit CR LF stehen.\r\n"},
                     {"beta/AGENTS.md", ""}};
        // The rule goes directly after the last text line of the section, before the blank line
        // that separates it from the next heading. Placed at the end of the file, it would fall
        // under "Danach".
        QTest::newRow("existing section gets the rule as its last line")
            << Files{{"AGENTS.md", "# Regeln\n\n" + SECTION + "\n\n" + OTHER + "\n\n## Danach\n- x\n"},
                     {"alpha/AGENTS.md", TESTS + "\n"},
                     {"beta/AGENTS.md", TESTS + "\n"}}
            << Files{{"AGENTS.md",
                      "# Regeln\n\n" + SECTION + "\n\n" + OTHER + "\n" + TESTS + "\n\n## Danach\n- x\n"},
                     {"alpha/AGENTS.md", ""},
                     {"beta/AGENTS.md", ""}};
        // The closing hashes are no part of the heading text. If they were compared, a second
        // section with the same title would be added.
        QTest::newRow("section heading with a closing run of hashes is found")
            << Files{{"AGENTS.md", "# Regeln\n\n" + SECTION + " ##\n\n" + OTHER + "\n\n## Danach ##\n- x\n"},
                     {"alpha/AGENTS.md", TESTS + "\n"},
                     {"beta/AGENTS.md", TESTS + "\n"}}
            << Files{{"AGENTS.md",
                      "# Regeln\n\n" + SECTION + " ##\n\n" + OTHER + "\n" + TESTS + "\n\n## Danach ##\n- x\n"},
                     {"alpha/AGENTS.md", ""},
                     {"beta/AGENTS.md", ""}};
        // The new file starts with the section heading, without a blank line before it. Undo must
        // remove the file again, not leave it empty. APP-BAUEN.md is not in the second list and so
        // must stay as it is.
        QTest::newRow("missing central file is created and removed again")
            << Files{{"APP-BAUEN.md", "# App\n"},
                     {"alpha/AGENTS.md", TESTS + "\n"},
                     {"beta/AGENTS.md", TESTS + "\n"}}
            << Files{{"AGENTS.md", SECTION + "\n\n" + TESTS + "\n"},
                     {"alpha/AGENTS.md", ""},
                     {"beta/AGENTS.md", ""}};
        // The mark comes before the removed first line and must stay at the start of the file. In
        // beta the rule is found by its decoded text, but the bytes E4, FC and DF of the other
        // lines must not be rewritten as UTF-8. The central file receives the rule in UTF-8.
        QTest::newRow("byte order mark stays, code page 1252 file keeps its bytes")
            << Files{{"AGENTS.md", central},
                     {"alpha/AGENTS.md", "\xEF\xBB\xBF" + TESTS + "\n# Alpha\n"},
                     {"beta/AGENTS.md", "# B\xE4r\n" + TESTS_1252 +
                                            "\n- Gr\xFC\xDF"
                                            "e an alle im Team.\n"}}
            << Files{{"AGENTS.md", central + "\n" + SECTION + "\n\n" + TESTS + "\n"},
                     {"alpha/AGENTS.md", "\xEF\xBB\xBF# Alpha\n"},
                     {"beta/AGENTS.md", "# B\xE4r\n- Gr\xFC\xDF"
                                        "e an alle im Team.\n"}};
    }
    void lift_and_undo_restore_every_byte()
    {
        QFETCH(Files, before);
        QFETCH(Files, after);
        TempRoot root;
        write_files(root, before);
        // Takes the names from both lists, as a central file that the lift creates appears only in
        // the second. Without it, neither the new file nor its removal by undo would be noticed.
        Files names = before;
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            names.insert(it.key(), QByteArray());

        const Catalogue catalogue = build_catalogue(root.path());
        const QList<RepeatRow> rows = repeat_rows(catalogue);
        // The pointer stays valid because rows is kept in a named variable until the end of the
        // test.
        const RepeatRow* row = row_for(rows, RepeatKind::Repeated, TESTS);
        QVERIFY(row);
        const Result<LiftPlan> plan = plan_lift(root.path(), catalogue, *row);
        QVERIFY2(plan.ok(), qPrintable(plan.error()));

        const CorrectionStore store(root.path());
        ScriptedPrompter prompter;
        const ActionOutcome outcome = apply_lift(store, *plan, QStringLiteral("de"), QString(), prompter);
        QVERIFY2(outcome.done(), qPrintable(outcome.error_text));
        // One question covers the whole lift, and the loop below makes sure that it names each
        // file the plan would touch.
        QCOMPARE(prompter.kinds(), QStringList{"question"});
        for (const QString& path : plan.value().paths())
            QVERIFY2(prompter.log.first().text.contains(platform::native_path(path)), qPrintable(path));

        // Starts from the old state and replaces just the listed files, so a change to any other
        // file of the row makes the comparison fail.
        Files expected = before;
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            expected.insert(it.key(), it.value());
        QCOMPARE(shown(instruction_files(root, names)), shown(expected));

        const QList<CorrectionEntry> history = store.load_history();
        QCOMPARE(history.size(), 1);
        QCOMPARE(history[0].id, outcome.correction_id);
        // The issue id ties the history entry to the row it came from.
        QCOMPARE(history[0].issue_id, QStringLiteral("repeat:") + row->id);

        ScriptedPrompter undo_prompter;
        QVERIFY(undo_last_correction(store, undo_prompter).done());
        QCOMPARE(shown(instruction_files(root, names)), shown(before));
        // Undo marks the existing entry and neither deletes it nor adds a second one.
        QCOMPARE(store.load_history().size(), 1);
        QCOMPARE(store.load_history()[0].status, QStringLiteral("undone"));
    }

    // In a meaning group the projects word the rule differently. One chosen wording goes into the
    // central file, and the other wordings are removed from their projects as well: beta loses
    // RELEASE_B although RELEASE_A was lifted.
    void meaning_group_lifts_the_chosen_wording()
    {
        TempRoot root;
        const QByteArray central = "# Regeln\n" + OTHER + "\n";
        write_files(root, {{"AGENTS.md", central},
                           {"alpha/AGENTS.md", RELEASE_A + "\n"},
                           {"beta/AGENTS.md", "# Beta\n" + RELEASE_B + "\n"},
                           {"gamma/AGENTS.md", RELEASE_B + "\n"}});
        const Catalogue catalogue = build_catalogue(root.path());
        const QList<RepeatRow> rows = repeat_rows(catalogue);
        const RepeatRow* row = row_for(rows, RepeatKind::Meaning, RELEASE_A);
        QVERIFY(row);
        // The order is part of the check: RELEASE_B, found in two projects, comes before
        // RELEASE_A, found in one. The texts are the lines as written, list marker included, and
        // can be passed back to plan_lift.
        QCOMPARE(lift_wordings(*row),
                 (QStringList{QString::fromUtf8(RELEASE_B), QString::fromUtf8(RELEASE_A)}));

        const Result<LiftPlan> plan = plan_lift(root.path(), catalogue, *row, QString::fromUtf8(RELEASE_A));
        QVERIFY2(plan.ok(), qPrintable(plan.error()));
        QCOMPARE(plan.value().rule_line, QString::fromUtf8(RELEASE_A));
        QCOMPARE(plan.value().projects.size(), 3);
        ScriptedPrompter prompter;
        QVERIFY(apply_lift(CorrectionStore(root.path()), *plan, QStringLiteral("en"), QString(), prompter)
                    .done());
        QCOMPARE(root.read("AGENTS.md"), central + "\n" + SECTION + "\n\n" + RELEASE_A + "\n");
        QCOMPARE(root.read("alpha/AGENTS.md"), QByteArray());
        QCOMPARE(root.read("beta/AGENTS.md"), QByteArray("# Beta\n"));

        QVERIFY(!plan_lift(root.path(), catalogue, *row, QStringLiteral("- Etwas ganz anderes hier.")).ok());
    }

    // The first four rows change a file behind the back of the analysis, before the plan or during
    // the question. The last two are refused because of their content alone.
    void refused_without_change_data()
    {
        QTest::addColumn<Files>("files");
        QTest::addColumn<QString>("before_plan");      // a file written after the analysis, "path=bytes"
        QTest::addColumn<QString>("during_question");  // the same, while the question is open
        QTest::addColumn<QString>("message");          // part of the refusal

        const Files files{{"AGENTS.md", "# Regeln\n" + OTHER + "\n"},
                          {"alpha/AGENTS.md", "# Alpha\n" + TESTS + "\n"},
                          {"beta/AGENTS.md", TESTS + "\n"}};
        // The rule itself is still there and could be removed, but the file is no longer the one
        // that was analysed.
        QTest::newRow("project file changed since the analysis")
            << files << "beta/AGENTS.md=" + QString::fromUtf8(TESTS) + "\n- neu\n"
            << QString() << "seit der Auswertung";
        QTest::newRow("central file changed since the analysis") << files << "AGENTS.md=# Regeln\n"
                                                                 << QString() << "seit der Auswertung";
        // Only the line end differs, LF against CR LF. The refusal shows that bytes are compared
        // and not decoded lines.
        QTest::newRow("project file changed while the question was open")
            << files << QString() << "alpha/AGENTS.md=# Alpha\n" + QString::fromUtf8(TESTS) + "\r\n"
            << "seit der Auswertung";
        // The plan was made for a file that did not exist. Writing it now would destroy what the
        // other program had put there.
        QTest::newRow("central file created while the question was open")
            << Files{{"alpha/AGENTS.md", TESTS + "\n"}, {"beta/AGENTS.md", TESTS + "\n"}} << QString()
            << "AGENTS.md=# Neu\n"
            << "seit der Auswertung";
        QTest::newRow("NUL byte in a project file")
            << Files{{"AGENTS.md", "# Regeln\n"},
                     {"alpha/AGENTS.md", "# Alpha\n" + TESTS + "\n" + NUL_LINE},
                     {"beta/AGENTS.md", TESTS + "\n"}}
            << QString() << QString() << "NUL";
        // The same words as a heading in one project: removing it would merge that project's
        // sections, and as a list item in the central file it would be no rule.
        QTest::newRow("heading among the occurrences")
            << Files{{"AGENTS.md", "# Regeln\n"},
                     {"alpha/AGENTS.md", "## " + TESTS.mid(2) + "\n- Alpha baut mit make und sonst nichts.\n"},
                     {"beta/AGENTS.md", TESTS + "\n"}}
            << QString() << QString() << "Überschrift";
    }
    void refused_without_change()
    {
        QFETCH(Files, files);
        QFETCH(QString, before_plan);
        QFETCH(QString, during_question);
        QFETCH(QString, message);
        TempRoot root;
        write_files(root, files);
        const auto write_assignment = [&](const QString& assignment) {
            // Splits at the first equals sign; what follows is the new content of the file.
            const qsizetype eq = assignment.indexOf(QLatin1Char('='));
            root.write(assignment.left(eq), assignment.mid(eq + 1).toUtf8());
        };

        const Catalogue catalogue = build_catalogue(root.path());
        const QList<RepeatRow> rows = repeat_rows(catalogue);
        const RepeatRow* row = row_for(rows, RepeatKind::Repeated, TESTS);
        QVERIFY(row);
        // The heading row is already ruled out by the row itself. In the others the row looks
        // liftable, and the obstacle is found only when the files are read again.
        QCOMPARE(can_lift(*row), !message.contains(QStringLiteral("Überschrift")));
        if (!before_plan.isEmpty())
            write_assignment(before_plan);
        // Taken after the outside change, because that change must survive the refusal too. What
        // is compared below is the state the lift found, not the state at the analysis.
        Files on_disk;
        for (const char* name : {"AGENTS.md", "alpha/AGENTS.md", "beta/AGENTS.md"})
            if (root.exists(name))
                on_disk.insert(name, root.read(name));

        const CorrectionStore store(root.path());
        ActingPrompter prompter;
        // The expected bytes are updated along with the file, otherwise the other program's change
        // would be blamed on the lift. The lambda holds references to locals, which outlive the
        // call that runs it.
        if (!during_question.isEmpty())
            prompter.during = [&] {
                write_assignment(during_question);
                on_disk.insert(during_question.section(QLatin1Char('='), 0, 0),
                               during_question.section(QLatin1Char('='), 1).toUtf8());
            };
        const ActionOutcome outcome =
            lift_repeat_row(store, catalogue, *row, QString(), QStringLiteral("de"), QString(), prompter);
        QCOMPARE(outcome.kind, ActionOutcome::Kind::Refused);
        QVERIFY2(outcome.error_text.contains(message), qPrintable(outcome.error_text));
        // Only the last prompt is checked, because in the rows with a change during the question
        // the error follows that question.
        QCOMPARE(prompter.kinds().last(), QStringLiteral("error"));
        for (auto it = on_disk.cbegin(); it != on_disk.cend(); ++it)
            QCOMPARE(root.read(it.key()), it.value());
        // A refusal must leave no trace: no history entry to undo and no backup folder.
        QVERIFY(store.load_history().isEmpty());
        QVERIFY(!root.exists("versionierung/leitkerne-korrekturen/backups"));
    }

    // The rule is in the central file and in one project, which makes the row Central and not
    // Repeated. There is nothing to lift, so it offers no wordings, and plan_lift refuses it even
    // when called directly. The language argument selects the English message.
    void central_row_cannot_be_lifted()
    {
        TempRoot root;
        write_files(root, {{"AGENTS.md", "# Regeln\n" + TESTS + "\n"}, {"alpha/AGENTS.md", TESTS + "\n"}});
        const Catalogue catalogue = build_catalogue(root.path());
        const QList<RepeatRow> rows = repeat_rows(catalogue);
        const RepeatRow* row = row_for(rows, RepeatKind::Central, TESTS);
        QVERIFY(row);
        QVERIFY(lift_wordings(*row).isEmpty());
        QVERIFY(!can_lift(*row));
        const Result<LiftPlan> plan =
            plan_lift(root.path(), catalogue, *row, QString(), QStringLiteral("en"));
        QVERIFY(!plan.ok());
        QVERIFY2(plan.error().contains("already in the central files"), qPrintable(plan.error()));
    }

    // The central file is a link to a file outside the root, so writing through it would change
    // something that does not belong to the root. The refusal comes from the plan, before a
    // question could be asked.
    void link_out_of_the_root_is_refused()
    {
        TempRoot root;
        QTemporaryDir outside;
        const QString target = QDir(outside.path()).filePath("AGENTS.md");
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("# Draussen\n");
        file.close();
        write_files(root, {{"alpha/AGENTS.md", TESTS + "\n"}, {"beta/AGENTS.md", TESTS + "\n"}});
        QVERIFY(QFile::link(target, root.file("AGENTS.md")));

        const Catalogue catalogue = build_catalogue(root.path());
        const QList<RepeatRow> rows = repeat_rows(catalogue);
        const RepeatRow* row = row_for(rows, RepeatKind::Repeated, TESTS);
        QVERIFY(row);
        const Result<LiftPlan> plan = plan_lift(root.path(), catalogue, *row);
        QVERIFY(!plan.ok());
        QVERIFY2(plan.error().contains("Verkn"), qPrintable(plan.error()));
        QCOMPARE(root.read("alpha/AGENTS.md"), TESTS + "\n");
        // Read through its real path and not through the link, to show that the outside file kept
        // its bytes.
        QFile back(target);
        QVERIFY(back.open(QIODevice::ReadOnly));
        QCOMPARE(back.readAll(), QByteArray("# Draussen\n"));
    }

    void unsaved_editor_file_is_refused()
    {
        TempRoot root;
        write_files(root, {{"alpha/AGENTS.md", TESTS + "\n"}, {"beta/AGENTS.md", TESTS + "\n"}});
        const Catalogue catalogue = build_catalogue(root.path());
        const QList<RepeatRow> rows = repeat_rows(catalogue);
        const RepeatRow* row = row_for(rows, RepeatKind::Repeated, TESTS);
        QVERIFY(row);
        ScriptedPrompter prompter;
        // The path of the unsaved file is passed with native separators, while the other tests
        // pass an empty string. Lifting would change beta on disk below the open editor.
        const ActionOutcome outcome =
            lift_repeat_row(CorrectionStore(root.path()), catalogue, *row, QString(), QStringLiteral("de"),
                            platform::native_path(root.file("beta/AGENTS.md")), prompter);
        QCOMPARE(outcome.kind, ActionOutcome::Kind::Refused);
        // No question comes before the error, so the user is not asked to confirm a lift that
        // cannot happen.
        QCOMPARE(prompter.kinds(), QStringList{"error"});
        QCOMPARE(root.read("beta/AGENTS.md"), TESTS + "\n");
    }
};

// Prompts are answered by the scripted classes and no window is opened, so no application object
// is needed. The include below brings in the meta-object code for the class defined here.
QTEST_APPLESS_MAIN(TestLift)
#include "tst_lift.moc"
