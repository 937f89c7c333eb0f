/*
 * Starts several real processes against one root at the same moment and checks that no change gets
 * lost. Threads serve only to launch the processes together; they are joined before the results
 * are read, and the checks stay on the main thread. One test races two adoptions, another mixes
 * stage, review and adopt, and the last holds the lock itself to see how a blocked writer fails.
 * Races depend on timing, so the first two repeat their round several times.
 */
#include "support/cli_runner.h"
#include "support/temp_root.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QTest>

#include <thread>

namespace {

const QString DIR = QStringLiteral("versionierung/leitkerne-korrekturen");
// Built from DIR, which has to be defined above it: objects in one source file are initialised
// from top to bottom.
const QString HISTORY = DIR + QStringLiteral("/korrekturen.json");

void write_root(const TempRoot& root)
{
    root.write("AGENTS.md", "# Agents\n\n- Regeln.\n");
    root.write("APP-BAUEN.md", "# App\n");
    root.write("WEBSEITE-BAUEN.md", "# Web\n");
}

QJsonArray history_of(const TempRoot& root)
{
    return QJsonDocument::fromJson(root.read(HISTORY)).array();
}

}  // namespace

// Two processes that change one root at the same moment: the store lock serialises them,
// so neither loses the other's section or history entry.
class TestCliRace : public QObject {
    Q_OBJECT

    TempSettings settings_;

    // Takes the arguments by value, so --root can be appended without touching the caller's list.
    CliResult cli(const TempRoot& root, QStringList args)
    {
        args << "--root" << root.path();
        return run_cli(LEITKERN_CLI_PATH, args, settings_.dir());
    }

private Q_SLOTS:
    void racing_adoptions_keep_both_sections_and_entries()
    {
        TempRoot root;
        write_root(root);
        const QByteArray original = root.read("AGENTS.md");
        for (int round = 0; round < 8; ++round) {
            CliResult german;
            CliResult english;
            // Each thread writes to a result of its own, so no locking is needed between them.
            std::thread a([&] { german = cli(root, {"adopt", "4", "--lang", "de", "--yes"}); });
            std::thread b([&] { english = cli(root, {"adopt", "4", "--lang", "en", "--yes"}); });
            a.join();
            b.join();
            QVERIFY2(german.exit_code == 0, german.err.constData());
            QVERIFY2(english.exit_code == 0, english.err.constData());
            // Both may be recorded within the same second, yet the ids must differ.
            QVERIFY(german.out.trimmed() != english.out.trimmed());

            const QJsonArray history = history_of(root);
            // Undone entries stay in the history, so it grows by two per round, from 2 after the
            // first to 16 after the eighth, although the file itself returns to its original
            // state.
            QCOMPARE(history.size(), 2 * (round + 1));
            const QByteArray agents = root.read("AGENTS.md");
            // The German and the English section, one each.
            QVERIFY2(agents.count("\n## ") == 2, agents.constData());

            // Both undone, newest first: the file is as it was, whichever process won.
            QCOMPARE(cli(root, {"undo", "--yes"}).exit_code, 0);
            // Two undos bring AGENTS.md back to its original bytes, which the next round relies on
            // when it counts exactly two sections again.
            QCOMPARE(cli(root, {"undo", "--yes"}).exit_code, 0);
            QCOMPARE(root.read("AGENTS.md"), original);
        }
    }

    void racing_writers_of_different_kinds_lose_nothing()
    {
        TempRoot root;
        write_root(root);
        int recorded = 0;
        for (int round = 0; round < 6; ++round) {
            CliResult stage;
            CliResult review;
            CliResult adopt;
            // Alternates between rounds, starting with "rejected". A lost review would leave the
            // value of the round before and be noticed at the end of this one.
            const QString status = round % 2 ? QStringLiteral("accepted") : QStringLiteral("rejected");
            std::thread a([&] { stage = cli(root, {"stage", root.file("AGENTS.md"), "--yes"}); });
            std::thread b([&] { review = cli(root, {"review", root.file("AGENTS.md"), status}); });
            std::thread c([&] {
                // The round number doubles as the proposal index, so the indexes 0 to 5 are each
                // used once.
                adopt = cli(root, {"adopt", QString::number(round), "--lang", "de", "--yes"});
            });
            a.join();
            b.join();
            c.join();
            QVERIFY2(stage.exit_code == 0, stage.err.constData());
            QVERIFY2(review.exit_code == 0, review.err.constData());
            // A proposal whose target file this root lacks is refused; that is no race.
            QVERIFY2(adopt.exit_code == 0 || !adopt.err.contains("anderer Vorgang"), adopt.err.constData());
            // stage adds one entry, adopt one more if it succeeded, and review none; a round
            // therefore adds 1 or 2.
            recorded += 1 + (adopt.exit_code == 0 ? 1 : 0);
            QCOMPARE(history_of(root).size(), recorded);
            // Without a status argument, review prints the stored one.
            QCOMPARE(cli(root, {"review", root.file("AGENTS.md")}).out.trimmed(), status.toUtf8());
        }
    }

    void a_writer_that_cannot_get_the_lock_fails_with_exit_1()
    {
        TempRoot root;
        write_root(root);
        // QLockFile does not create missing folders, so the directory has to exist before the lock
        // can be taken.
        root.mkdir(DIR);
        QLockFile other(root.file(DIR + "/korrekturen.lock"));
        // A timeout of 0 means one attempt without waiting. The lock is held until other goes out
        // of scope, and so throughout the command below.
        QVERIFY(other.tryLock(0));
        const QByteArray before = root.read("AGENTS.md");
        const CliResult r = cli(root, {"adopt", "4", "--lang", "de", "--yes"});
        QCOMPARE(r.exit_code, 1);
        QVERIFY2(r.err.contains("anderer Vorgang"), r.err.constData());
        QVERIFY(r.out.isEmpty());
        // Being turned away has to leave both the target file and the history untouched.
        QCOMPARE(root.read("AGENTS.md"), before);
        QVERIFY(!root.exists(HISTORY));
    }
};

// Unlike the guiless variant, this main creates no QCoreApplication.
QTEST_APPLESS_MAIN(TestCliRace)
#include "tst_cli_race.moc"
