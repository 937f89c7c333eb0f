/*
 * Checks the store that keeps a history of corrections as JSON, copies files into a backup folder
 * for each correction id and expires old entries after a retention period. Tests that touch the
 * disk work in their own TempRoot, often seeding the files as raw bytes, and then look at loaded
 * entries, written bytes or remaining folders. The clock is shared state: it is pinned to NOW
 * before each test row, which fixes the expiry limits and the names of damaged files set aside.
 * Retention flows from the config file or the entry itself into cleanup_old_corrections, which
 * drops expired entries.
 */
#include "app/clock.h"
#include "app/file_error.h"
#include "catalogue/text.h"
#include "corrections/correction_store.h"
#include "corrections/retention_setting.h"
#include "corrections/rules.h"
#include "support/scripted_prompter.h"
#include "support/temp_root.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace leitkern;

namespace {

// Local time, as are the created_at texts without an offset. With 7 days of retention the limit is
// 2026-06-03T12:00:00, which the expiry rows are built around.
const QDateTime NOW(QDate(2026, 6, 10), QTime(12, 0, 0));

// Builds one history entry as raw JSON. The extra text is spliced in directly after the status, so
// it must start with a comma, and nothing is escaped, so arguments must not hold quotes or
// backslashes that JSON would misread.
QByteArray entry_json(const QString& id, const QString& created_at, const QString& extra = QString())
{
    return QStringLiteral("{\"id\": \"%1\", \"created_at\": \"%2\", \"status\": \"applied\"%3}")
        .arg(id, created_at, extra)
        .toUtf8();
}

// Keeps the order of the entries, so comparing the result checks order as well as content.
QStringList ids(const QList<CorrectionEntry>& entries)
{
    QStringList out;
    for (const CorrectionEntry& e : entries)
        out << e.id;
    return out;
}

}  // namespace

class TestCorrectionStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each row, not just once for the class, so every row starts with
    // the same pinned time.
    void init()
    {
        set_clock_for_tests([] { return NOW; });
    }
    // Runs after each row, also a failed one, so the pinned clock does not outlast the test that
    // needed it.
    void cleanup() { set_clock_for_tests({}); }

    // Values that can be read as a whole number are held to the range 1 to 365, so 0 gives 1 and
    // 1000 gives 365. Everything else falls back to 7 without an error.
    void retention_file_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("days");
        QTest::newRow("text holding 30") << QByteArray(R"({"retention_days": "30"})") << 30;
        QTest::newRow("text with blanks and sign") << QByteArray(R"({"retention_days": " +20 "})") << 20;
        QTest::newRow("zero becomes one") << QByteArray(R"({"retention_days": 0})") << 1;
        QTest::newRow("negative becomes one") << QByteArray(R"({"retention_days": -5})") << 1;
        QTest::newRow("thousand becomes 365") << QByteArray(R"({"retention_days": 1000})") << 365;
        // A JSON number with a fraction is cut, so 12.9 gives 12. The same kind of value written
        // as text is not a whole number and gives the fallback, as the row with "12.5" shows.
        QTest::newRow("fraction cut toward zero") << QByteArray(R"({"retention_days": 12.9})") << 12;
        // The number does not fit into 64 bits. It has to end at the upper limit and must not wrap
        // or count as unreadable.
        QTest::newRow("huge number") << QByteArray(R"({"retention_days": 99999999999999999999999})") << 365;
        QTest::newRow("true counts as one") << QByteArray(R"({"retention_days": true})") << 1;
        // False counts as 0, which the lower limit then raises to 1.
        QTest::newRow("false counts as zero") << QByteArray(R"({"retention_days": false})") << 1;
        QTest::newRow("letters") << QByteArray(R"({"retention_days": "abc"})") << 7;
        QTest::newRow("text with fraction") << QByteArray(R"({"retention_days": "12.5"})") << 7;
        QTest::newRow("null") << QByteArray(R"({"retention_days": null})") << 7;
        QTest::newRow("list value") << QByteArray(R"({"retention_days": [3]})") << 7;
        QTest::newRow("missing key") << QByteArray(R"({"andere": 3})") << 7;
        // This is valid JSON, but without an object at the top there is no key to look up.
        QTest::newRow("array as whole file") << QByteArray("[14]") << 7;
        QTest::newRow("not json") << QByteArray("retention_days=14") << 7;
        // The three bytes before the brace are the UTF-8 byte-order mark and must be skipped. The
        // last hex escape ends at the brace because that is not a hex digit.
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf{\"retention_days\": 14}") << 14;
    }
    void retention_file()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, days);
        TempRoot root;
        root.write("versionierung/leitkerne-korrekturen/config.json", content);
        QCOMPARE(CorrectionStore(root.path()).load_retention_days(), days);
    }

    void retention_without_file_is_default()
    {
        TempRoot root;
        QCOMPARE(CorrectionStore(root.path()).load_retention_days(), DEFAULT_RETENTION_DAYS);
    }

    void retention_field_data()
    {
        QTest::addColumn<QString>("text");
        // 0 can serve as the mark for refused input because an accepted value is never below 1.
        QTest::addColumn<int>("stored");  // 0: refused
        QTest::newRow("blanks around 12") << " 12 " << 12;
        QTest::newRow("unicode blanks around 12") << QStringLiteral("\u00a012\u3000") << 12;
        QTest::newRow("zero stored as one") << "0" << 1;
        QTest::newRow("negative stored as one") << "-4" << 1;
        QTest::newRow("1000 stored as 365") << "1000" << 365;
        QTest::newRow("plus sign") << "+30" << 30;
        // Typed input is stricter than the config file: a fraction is refused and not cut.
        QTest::newRow("fraction refused") << "12.5" << 0;
        QTest::newRow("empty refused") << "" << 0;
        QTest::newRow("blank refused") << "   " << 0;
        QTest::newRow("sign alone refused") << "-" << 0;
        QTest::newRow("letters refused") << "zwölf" << 0;
        QTest::newRow("inner blank refused") << "1 2" << 0;
    }
    void retention_field()
    {
        QFETCH(QString, text);
        QFETCH(int, stored);
        TempRoot root;
        const CorrectionStore store(root.path());
        // 9 is neither the fallback of 7 nor a value from the rows. Reading 9 after a refusal
        // therefore shows that the file was left alone.
        root.write("versionierung/leitkerne-korrekturen/config.json", R"({"retention_days": 9})");
        ScriptedPrompter prompter;
        const RetentionResult result = save_retention_days(store, text, prompter);
        // Refused input must show exactly one error dialog and leave the stored value unchanged.
        // Accepted input, even when it was limited to the range, shows no dialog and reports the
        // stored number in the status text.
        if (stored == 0) {
            QCOMPARE(result.kind, RetentionResult::Kind::InvalidInput);
            QCOMPARE(prompter.kinds(), QStringList{"error"});
            QCOMPARE(prompter.log[0].title, QStringLiteral("Speicherzeit"));
            QCOMPARE(prompter.log[0].text,
                     QStringLiteral("Bitte eine ganze Zahl zwischen 1 und 365 eingeben."));
            QCOMPARE(store.load_retention_days(), 9);
            return;
        }
        QCOMPARE(result.kind, RetentionResult::Kind::Stored);
        QCOMPARE(result.days, stored);
        QVERIFY(prompter.log.isEmpty());
        QCOMPARE(result.status_text, QStringLiteral("Speicherzeit fuer Korrekturen: %1 Tage.").arg(stored));
        // The expected bytes hold plain line feeds on every platform; there is no conversion to a
        // native line end here.
        QCOMPARE(root.read("versionierung/leitkerne-korrekturen/config.json"),
                 QStringLiteral("{\n  \"retention_days\": %1\n}").arg(stored).toUtf8());
    }

    // Storing a new period also applies it, with no separate cleanup call. With 1 day the limit is
    // 2026-06-09T12:00:00, so alt from 8 June goes and neu stays.
    void retention_change_runs_cleanup()
    {
        TempRoot root;
        root.write("versionierung/leitkerne-korrekturen/korrekturen.json",
                   "[" + entry_json("alt", "2026-06-08T12:00:00") + "," +
                       entry_json("neu", "2026-06-10T11:00:00") + "]");
        ScriptedPrompter prompter;
        const CorrectionStore store(root.path());
        QCOMPARE(save_retention_days(store, "1", prompter).kind, RetentionResult::Kind::Stored);
        QCOMPARE(ids(store.load_history()), QStringList{"neu"});
    }

    // Fixes the exact file layout: key order, two-space indentation and text in UTF-8 with only
    // quotes and backslashes escaped. The second entry shows what happens to unset fields: empty
    // texts and lists are written, but retention_days is left out when it has no value.
    void history_layout()
    {
        TempRoot root;
        const CorrectionStore store(root.path());
        CorrectionEntry entry;
        entry.id = "20260605-143012-logo";
        entry.created_at = "2026-06-05T14:30:12";
        entry.status = "applied";
        entry.title = "Erinnerungsvorschlag: Übergabe \"jetzt\"";
        entry.recommendation = "Vorschlag";
        entry.issue_id = "memory-proposal:4";
        entry.backup_dir = "/r/b\\x";
        entry.retention_days = 7;
        // The four values are written in this order as type, target, backup and changed.
        entry.operations.append({"append_memory_proposal", "/r/AGENTS.md", "/r/b/AGENTS.md", true});
        entry.operations.append({"append_memory_proposal", "/r/APP-BAUEN.md", "/r/b/APP-BAUEN.md", false});
        CorrectionEntry empty;
        empty.id = "b";
        empty.status = "applied";
        store.save_history({entry, empty});
        const QByteArray expected = "[\n"
                                    "  {\n"
                                    "    \"id\": \"20260605-143012-logo\",\n"
                                    "    \"created_at\": \"2026-06-05T14:30:12\",\n"
                                    "    \"status\": \"applied\",\n"
                                    "    \"title\": \"Erinnerungsvorschlag: Übergabe \\\"jetzt\\\"\",\n"
                                    "    \"recommendation\": \"Vorschlag\",\n"
                                    "    \"issue_id\": \"memory-proposal:4\",\n"
                                    "    \"backup_dir\": \"/r/b\\\\x\",\n"
                                    "    \"retention_days\": 7,\n"
                                    "    \"operations\": [\n"
                                    "      {\n"
                                    "        \"type\": \"append_memory_proposal\",\n"
                                    "        \"target\": \"/r/AGENTS.md\",\n"
                                    "        \"backup\": \"/r/b/AGENTS.md\",\n"
                                    "        \"changed\": true\n"
                                    "      },\n"
                                    "      {\n"
                                    "        \"type\": \"append_memory_proposal\",\n"
                                    "        \"target\": \"/r/APP-BAUEN.md\",\n"
                                    "        \"backup\": \"/r/b/APP-BAUEN.md\",\n"
                                    "        \"changed\": false\n"
                                    "      }\n"
                                    "    ],\n"
                                    "    \"created_files\": []\n"
                                    "  },\n"
                                    "  {\n"
                                    "    \"id\": \"b\",\n"
                                    "    \"created_at\": \"\",\n"
                                    "    \"status\": \"applied\",\n"
                                    "    \"title\": \"\",\n"
                                    "    \"recommendation\": \"\",\n"
                                    "    \"issue_id\": \"\",\n"
                                    "    \"backup_dir\": \"\",\n"
                                    "    \"operations\": [],\n"
                                    "    \"created_files\": []\n"
                                    "  }\n"
                                    "]";
        QCOMPARE(root.read("versionierung/leitkerne-korrekturen/korrekturen.json"), expected);
        // Reading the same file back checks that the nested operations and the optional number
        // survive, not just that the bytes look right.
        const QList<CorrectionEntry> loaded = store.load_history();
        QCOMPARE(loaded.size(), 2);
        QCOMPARE(loaded[0].operations, entry.operations);
        QCOMPARE(loaded[0].retention_days, std::optional<int>(7));
        QCOMPARE(loaded[0].title, entry.title);
    }

    // An entry must survive loading and saving as it was read: the unknown key eigenes stays, a
    // retention_days that is no number stays text, and absent fields are not filled in. The text
    // already has the layout that saving produces, so the bytes can be compared directly.
    void loaded_entries_are_written_back_as_read()
    {
        TempRoot root;
        const QByteArray text =
            "[\n  {\n    \"id\": \"x\",\n    \"eigenes\": [\n      1\n    ],\n    \"status\": "
            "\"applied\",\n    \"retention_days\": \"abc\"\n  }\n]";
        // mid(1) drops the opening bracket, so the three leading elements and the entry form one
        // array. Elements that are not objects are skipped on loading and are therefore gone after
        // saving.
        root.write("versionierung/leitkerne-korrekturen/korrekturen.json",
                   "[3, \"text\", null, " + text.mid(1));
        const CorrectionStore store(root.path());
        const QList<CorrectionEntry> loaded = store.load_history();
        QCOMPARE(ids(loaded), QStringList{"x"});
        store.save_history(loaded);
        QCOMPARE(root.read("versionierung/leitkerne-korrekturen/korrekturen.json"), text);
    }

    void unreadable_history_reads_empty_and_is_set_aside_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not json") << QByteArray("[{\"id\": ");
        QTest::newRow("object at top level") << QByteArray("{\"id\": \"x\"}");
        // An existing file of zero bytes counts as damaged too and is set aside like the others.
        QTest::newRow("empty file") << QByteArray();
    }
    void unreadable_history_reads_empty_and_is_set_aside()
    {
        QFETCH(QByteArray, content);
        TempRoot root;
        root.write("versionierung/leitkerne-korrekturen/korrekturen.json", content);
        const CorrectionStore store(root.path());
        QVERIFY(store.load_history().isEmpty());
        CorrectionEntry e;
        e.id = "neu";
        // Saving must not overwrite content it could not read. The old bytes are moved to a name
        // of their own before the new history is written.
        store.save_history({e});
        QCOMPARE(ids(store.load_history()), QStringList{"neu"});
        // The name carries the pinned time, 2026-06-10 at 12:00:00, so it can be predicted here.
        QCOMPARE(root.read("versionierung/leitkerne-korrekturen/korrekturen-defekt-20260610-120000.json"),
                 content);
        // A second damaged file in the same second does not replace the first one set aside.
        root.write("versionierung/leitkerne-korrekturen/korrekturen.json", "kaputt");
        // This time nothing was loaded in between, so saving itself has to notice the damage.
        store.save_history({e});
        QCOMPARE(root.read("versionierung/leitkerne-korrekturen/korrekturen-defekt-20260610-120000-2.json"),
                 QByteArray("kaputt"));
    }

    // An entry stays when created_at is not earlier than now minus its period, so exactly 7 days
    // old is still kept. A usable retention_days in the entry takes the place of the configured
    // value, in both directions.
    void cleanup_boundaries_data()
    {
        QTest::addColumn<QString>("created_at");
        QTest::addColumn<QString>("own");  // raw JSON of retention_days, empty: absent
        QTest::addColumn<int>("configured");
        QTest::addColumn<bool>("kept");
        QTest::newRow("exactly R days old stays") << "2026-06-03T12:00:00"
                                                  << "" << 7 << true;
        QTest::newRow("a second older expires") << "2026-06-03T11:59:59"
                                                << "" << 7 << false;
        // Without a time the entry counts from 00:00, which is twelve hours before the limit on
        // that day.
        QTest::newRow("date alone is midnight") << "2026-06-03"
                                                << "" << 7 << false;
        QTest::newRow("date alone inside") << "2026-06-04"
                                           << "" << 7 << true;
        QTest::newRow("fraction of a second") << "2026-06-03T12:00:00.250"
                                              << "" << 7 << true;
        QTest::newRow("blank separator") << "2026-06-03 11:59:59"
                                         << "" << 7 << false;
        // A created_at that cannot be read as a date gives no age, so the entry is kept even with
        // the shortest period.
        QTest::newRow("empty never expires") << ""
                                             << "" << 1 << true;
        QTest::newRow("word never expires") << "gestern"
                                            << "" << 1 << true;
        // It has the form of a date, but February has no 30th day. It must count as unreadable and
        // not roll over into March.
        QTest::newRow("impossible date never expires") << "2026-02-30T00:00:00"
                                                       << "" << 1 << true;
        // The entry's own value is held to the same range: 400 becomes 365, which puts the limit
        // at 2025-06-10T12:00:00.
        QTest::newRow("own 400 lives 365 days") << "2025-06-10T12:00:00"
                                                << "400" << 7 << true;
        QTest::newRow("own 400 not 366 days") << "2025-06-10T11:59:59"
                                              << "400" << 7 << false;
        // The entry's own 0 becomes 1 day, and the configured 30 days do not apply.
        QTest::newRow("own 0 lives one day") << "2026-06-09T12:00:00"
                                             << "0" << 30 << true;
        QTest::newRow("own 0 not longer") << "2026-06-09T11:59:59"
                                          << "0" << 30 << false;
        // An unusable own value means the configured 30 days, with the limit at
        // 2026-05-11T12:00:00. A fallback to 7 days would expire this entry.
        QTest::newRow("own letters use the setting") << "2026-05-12T12:00:00"
                                                     << "\"abc\"" << 30 << true;
        // A number written as text counts: with 5 days the limit is 2026-06-05T12:00:00, although
        // the configured 30 days would keep the entry.
        QTest::newRow("own text number") << "2026-06-01T12:00:00"
                                         << "\"5\"" << 30 << false;
        QTest::newRow("proposal entry outlives a short setting") << "2026-06-05T12:00:00"
                                                                 << "7" << 1 << true;
        QTest::newRow("proposal entry ignores a long setting") << "2026-06-01T12:00:00"
                                                               << "7" << 30 << false;
    }
    void cleanup_boundaries()
    {
        QFETCH(QString, created_at);
        QFETCH(QString, own);
        QFETCH(int, configured);
        QFETCH(bool, kept);
        TempRoot root;
        const CorrectionStore store(root.path());
        store.save_retention_days(configured);
        // The own value is spliced in as raw JSON, so a row can leave the key out, give a number
        // or give a quoted text.
        const QString extra = QStringLiteral(", \"backup_dir\": \"%1\"").arg(store.backup_dir("e")) +
                              (own.isEmpty() ? QString() : QStringLiteral(", \"retention_days\": ") + own);
        root.write("versionierung/leitkerne-korrekturen/korrekturen.json",
                   "[" + entry_json("e", created_at, extra) + "]");
        // The backup has to exist beforehand, or its absence after cleanup would prove nothing.
        root.write("versionierung/leitkerne-korrekturen/backups/e/AGENTS.md", "x");
        // The returned count, the history and the backup folder must agree: an expired entry takes
        // its folder with it, a kept one leaves it in place.
        QCOMPARE(store.cleanup_old_corrections(), kept ? 0 : 1);
        QCOMPARE(store.load_history().size(), kept ? 1 : 0);
        QCOMPARE(root.exists("versionierung/leitkerne-korrekturen/backups/e"), kept);
    }

    // Entry a is created exactly at the limit but written with an offset of 5 h 30 min, entry b
    // one second earlier and written in UTC. In a UTC zone, a reads 17:30:00+05:30 for the limit
    // of 12:00. Only comparing instants keeps a and drops b.
    void cleanup_compares_offsets_as_the_same_instant()
    {
        TempRoot root;
        const CorrectionStore store(root.path());
        const QDateTime cutoff = NOW.addDays(-7);
        const QString inside = cutoff.toOffsetFromUtc(5 * 3600 + 1800).toString(Qt::ISODate);
        const QString outside = cutoff.addSecs(-1).toUTC().toString(Qt::ISODate);
        // Makes sure that the text really carries the Z form, since that is what this entry is
        // meant to cover.
        QVERIFY(outside.endsWith('Z'));
        root.write("versionierung/leitkerne-korrekturen/korrekturen.json",
                   "[" + entry_json("a", inside) + "," + entry_json("b", outside) + "]");
        store.cleanup_old_corrections();
        QCOMPARE(ids(store.load_history()), QStringList{"a"});
    }

    // The expired entry stands between two that stay, so the remaining order can be checked. An
    // undone entry expires like an applied one, and the note listed under created_files stays on
    // disk.
    void cleanup_keeps_order_status_and_created_files()
    {
        TempRoot root;
        const CorrectionStore store(root.path());
        const QString note = root.write("versionierung/leitkerne-korrekturen/notizen/n.md", "notiz");
        root.write("versionierung/leitkerne-korrekturen/korrekturen.json",
                   "[" + entry_json("1", "2026-06-09T00:00:00") + "," +
                       QStringLiteral("{\"id\": \"2\", \"created_at\": \"2026-01-01T00:00:00\", \"status\": "
                                      "\"undone\", \"created_files\": [\"%1\"]}")
                           .arg(note)
                           .toUtf8() +
                       "," + entry_json("3", "2026-06-08T00:00:00") + "]");
        store.cleanup_old_corrections();
        QCOMPARE(ids(store.load_history()), (QStringList{"1", "3"}));
        QVERIFY(QFileInfo::exists(note));
    }

    // The seeded text is on one line, while saving would spread it over several. Identical bytes
    // therefore show that nothing was written.
    void cleanup_without_expiry_does_not_rewrite()
    {
        TempRoot root;
        const QByteArray text = "[" + entry_json("1", "2026-06-09T00:00:00") + "]";
        root.write("versionierung/leitkerne-korrekturen/korrekturen.json", text);
        CorrectionStore(root.path()).cleanup_old_corrections();
        QCOMPARE(root.read("versionierung/leitkerne-korrekturen/korrekturen.json"), text);
    }

    // The backup_dir of an entry is plain text from the history file and may name any place.
    // Cleanup may delete a folder only if it really lies below the backups folder, yet the expired
    // entry leaves the history in either case.
    void cleanup_deletes_only_inside_the_backups_folder()
    {
        TempRoot root;
        QTemporaryDir outside;
        const QString victim = QDir(outside.path()).filePath("bleibt/daten.md");
        QDir().mkpath(QFileInfo(victim).path());
        QFile f(victim);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("wichtig");
        f.close();
        const CorrectionStore store(root.path());
        root.write("AGENTS.md", "agents");
        root.write("versionierung/leitkerne-korrekturen/backups/echt/AGENTS.md", "b");
        root.mkdir("versionierung/leitkerne-korrekturen/backups/verlinkt-ziel");
        // The path of this link lies inside the backups folder, but its target does not. Checking
        // the path text alone would accept it.
        QVERIFY(QFile::link(QDir(outside.path()).filePath("bleibt"),
                            root.file("versionierung/leitkerne-korrekturen/backups/link")));
        // This link sits inside a folder that may be deleted. Following it during the deletion
        // would empty the outside folder.
        QVERIFY(QFile::link(outside.path(),
                            root.file("versionierung/leitkerne-korrekturen/backups/echt/nach-aussen")));
        const QString backups = store.paths().correction_backups;
        // Only the last path may be deleted. The others name an outside folder, the AGENTS.md in
        // the root (three steps up from backups), the folder that holds the history, the backups
        // folder itself, a link leading outside, the same link by a detour and the root.
        const QStringList crafted = {
            QDir(outside.path()).filePath("bleibt"),
            backups + "/../../../AGENTS.md",
            backups + "/..",
            backups,
            backups + "/link",
            backups + "/link/../link",
            root.path(),
            backups + "/echt",
        };
        QByteArray array = "[";
        for (int i = 0; i < crafted.size(); ++i)
            array += (i ? "," : "") + entry_json(QString::number(i), "2020-01-01T00:00:00",
                                                 QStringLiteral(", \"backup_dir\": \"%1\"").arg(crafted[i]));
        root.write("versionierung/leitkerne-korrekturen/korrekturen.json", array + "]");

        // All eight entries are counted as removed, although only one of them had a folder that
        // could be deleted.
        QCOMPARE(store.cleanup_old_corrections(), crafted.size());
        QCOMPARE(QFile(victim).exists(), true);
        QCOMPARE(root.read("AGENTS.md"), QByteArray("agents"));
        QVERIFY(QFileInfo(outside.path()).isDir());
        QVERIFY(QFileInfo(root.file("versionierung/leitkerne-korrekturen/backups/link")).isSymLink());
        // The real backup folder goes, and the link inside it is removed as a link.
        QVERIFY(!root.exists("versionierung/leitkerne-korrekturen/backups/echt"));
        QVERIFY(QFileInfo::exists(victim));
        QVERIFY(store.load_history().isEmpty());
    }

    // A file inside the root keeps its relative path below the backup folder. A file outside has
    // no such path, so its folder is turned into a slug, which keeps files of the same name from
    // different folders apart.
    void backup_layout_inside_and_outside_the_root()
    {
        TempRoot root;
        QTemporaryDir outside;
        const CorrectionStore store(root.path());
        const QString inner = root.write("Webapp/docs/a.md", "innen");
        const QDateTime old(QDate(2024, 1, 2), QTime(3, 4, 5));
        QFile file(inner);
        // setFileTime works only on an open file.
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(old, QFileDevice::FileModificationTime));
        file.close();
        // The source is made read-only after its time is set. The copy must take over both the old
        // time and the missing write permission.
        QVERIFY(QFile::setPermissions(inner, QFileDevice::ReadOwner | QFileDevice::ReadGroup));

        const QString copy = store.make_correction_backup("X", inner);
        QCOMPARE(copy, root.file("versionierung/leitkerne-korrekturen/backups/X/Webapp/docs/a.md"));
        QCOMPARE(root.read("versionierung/leitkerne-korrekturen/backups/X/Webapp/docs/a.md"),
                 QByteArray("innen"));
        QCOMPARE(QFileInfo(copy).lastModified(), old);
        QCOMPARE(QFileInfo(copy).permissions() & QFileDevice::WriteOwner, QFileDevice::Permissions());
        // A second backup under the same id never replaces the first.
        QVERIFY(QFile::setPermissions(inner, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
        // The new content makes a silent overwrite visible: the first backup would then read neu
        // and not innen.
        root.write("Webapp/docs/a.md", "neu");
        QVERIFY_THROWS_EXCEPTION(FileError, store.make_correction_backup("X", inner));
        QCOMPARE(root.read("versionierung/leitkerne-korrekturen/backups/X/Webapp/docs/a.md"),
                 QByteArray("innen"));

        const QString extern_dir = QDir(outside.path()).filePath("Daten/extern/docs");
        QDir().mkpath(extern_dir);
        const QString outer = QDir(extern_dir).filePath("a.md");
        QFile o(outer);
        QVERIFY(o.open(QIODevice::WriteOnly));
        o.write("aussen");
        o.close();
        // The temporary folder has a different name on each run, so the expected slug is computed.
        // The check on its ending still pins how the known part of the path is turned into text.
        const QString slug = slugify(path_to_json(extern_dir));
        QVERIFY(slug.endsWith("daten-extern-docs"));
        QCOMPARE(store.make_correction_backup("X", outer),
                 root.file("versionierung/leitkerne-korrekturen/backups/X/" + slug + "/a.md"));
        // The step through .. is resolved before the path is mapped, so both spellings lead to the
        // same backup. x.md does not exist; only the path is worked out.
        QCOMPARE(store.backup_path("X", root.path() + "/Webapp/../Webapp/x.md"),
                 root.file("versionierung/leitkerne-korrekturen/backups/X/Webapp/x.md"));
    }

    // A missing source must raise an error, so a caller cannot go on to change a file in the
    // belief that a backup exists.
    void backup_of_missing_file_fails()
    {
        TempRoot root;
        const CorrectionStore store(root.path());
        QVERIFY_THROWS_EXCEPTION(FileError, store.make_correction_backup("X", root.file("fehlt.md")));
    }

    // For a project issue the notes go below the first folder of the target path, however deep the
    // file lies. When there is no such folder, the central notes folder is used.
    void note_folders_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("target");  // relative to the root; "/..." outside; empty: none
        QTest::addColumn<QString>("folder");  // relative to the root
        QTest::newRow("project file") << "project"
                                      << "Webapp/AGENTS.md"
                                      << "Webapp/versionierung/leitkerne-korrekturen";
        QTest::newRow("deep project file") << "project"
                                           << "Webapp/docs/x/a.md"
                                           << "Webapp/versionierung/leitkerne-korrekturen";
        QTest::newRow("central issue") << "central"
                                       << "AGENTS.md"
                                       << "versionierung/leitkerne-korrekturen/notizen";
        // Directly in the root there is no project folder in the path, so the kind alone does not
        // decide.
        QTest::newRow("project file in the root itself") << "project"
                                                         << "AGENTS.md"
                                                         << "versionierung/leitkerne-korrekturen/notizen";
        QTest::newRow("project file outside the root") << "project"
                                                       << "/aussen/p/AGENTS.md"
                                                       << "versionierung/leitkerne-korrekturen/notizen";
        QTest::newRow("no target") << "project"
                                   << ""
                                   << "versionierung/leitkerne-korrekturen/notizen";
    }
    void note_folders()
    {
        QFETCH(QString, kind);
        QFETCH(QString, target);
        QFETCH(QString, folder);
        TempRoot root;
        ContradictionIssue issue;
        issue.kind = kind;
        // With an empty target the list stays empty, which differs from a list holding an empty
        // path. A leading slash marks a path to be used as it is, not one below the temporary
        // root.
        if (!target.isEmpty())
            issue.target_paths << path_to_json(target.startsWith('/') ? target : root.file(target));
        const QString made = CorrectionStore(root.path()).note_folder_for_issue(issue);
        QCOMPARE(made, root.file(folder));
        // The call creates the folder as well as naming it, so a note can be written there at
        // once.
        QVERIFY(QFileInfo(made).isDir());
    }

    // An id is the time followed by a slug of the title: lower case, with each run of other
    // characters turned into one hyphen.
    void correction_ids_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("id");
        QTest::newRow("file name") << "AGENTS.md"
                                   << "20260605-143012-agents-md";
        // The limit of 32 applies to the slug alone, without the time, and may cut a word: only
        // the w of webseiten is left.
        QTest::newRow("cut at 32") << "Logo zuerst bei neuen Apps und Webseiten"
                                   << "20260605-143012-logo-zuerst-bei-neuen-apps-und-w";
        // An umlaut is not spelled out, so für becomes f-r. The colon and the backslash after E
        // form one run and give a single hyphen.
        QTest::newRow("umlaut becomes hyphen") << "Arbeitsweise für E:\\codex-Projekte"
                                               << "20260605-143012-arbeitsweise-f-r-e-codex-projekt";
        // Nothing of this title is left, so a fixed word stands in and the id does not end after
        // the time.
        QTest::newRow("nothing usable") << "ÄÖÜ"
                                        << "20260605-143012-eintrag";
    }
    void correction_ids()
    {
        QFETCH(QString, title);
        QFETCH(QString, id);
        // The time is passed in as an argument, so the pinned clock plays no part in the result.
        QCOMPARE(make_correction_id(QDateTime(QDate(2026, 6, 5), QTime(14, 30, 12)), title), id);
    }
};

QTEST_APPLESS_MAIN(TestCorrectionStore)
#include "tst_correction_store.moc"
