/*
 * Checks how review states are translated between stored words and display words, and how they are
 * kept in a JSON file below a temporary root. In the table tests, Qt Test first runs the method
 * ending in _data to fill the rows, then calls the slot of the same base name once for each row.
 * The file tests seed or block the status file through TempRoot, drive a ReviewStatusStore on that
 * root and compare the values it reads or the raw bytes it leaves. Those tests each build their
 * own root, so their order does not matter.
 */
#include "app/platform.h"
#include "app/settings.h"
#include "contrast/review_status_store.h"
#include "support/temp_root.h"

#include <QtTest>

using namespace leitkern;

namespace {

// Line breaks become the platform's own line end before the text is encoded as UTF-8, so an
// expected layout is written once with \n and can still be compared byte for byte. Where the
// native line end is \r\n, the three characters of "{\n}" become four bytes.
QByteArray native_bytes(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('\n'), platform::native_line_end());
    return out.toUtf8();
}

// Relative to the temporary root. The tests read the store's output back through this path, so a
// store that wrote anywhere else would fail them.
const QString STATUS_FILE = QStringLiteral("versionierung/leitkerne-korrekturen/review_status.json");

}  // namespace

class TestReviewStatus : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void from_display_data();
    void from_display();
    void to_display_data();
    void to_display();
    void display_values_follow_language();

    void unusable_file_reads_empty_data();
    void unusable_file_reads_empty();
    void values_are_taken_as_text();
    void keys_compare_exactly();

    void set_keeps_order_and_appends();
    void set_writes_exact_layout();
    void empty_mapping_writes_braces();
    void set_after_malformed_file_keeps_only_new_entry();
    void write_failure_returns_error_text_data();
    void write_failure_returns_error_text();
};

// The known column separates two cases that look alike in stored: "unreviewed" is a recognised
// word that means unreviewed, while "ok" merely falls back to it.
void TestReviewStatus::from_display_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("known");

    QTest::newRow("stored unreviewed") << "unreviewed"
                                       << "unreviewed" << true;
    QTest::newRow("stored reviewed") << "reviewed"
                                     << "reviewed" << true;
    QTest::newRow("stored accepted") << "accepted"
                                     << "accepted" << true;
    QTest::newRow("stored rejected") << "rejected"
                                     << "rejected" << true;
    QTest::newRow("german ungeprüft") << QStringLiteral("ungeprüft") << "unreviewed" << true;
    QTest::newRow("german geprüft") << QStringLiteral("geprüft") << "reviewed" << true;
    QTest::newRow("german angenommen") << "angenommen"
                                       << "accepted" << true;
    QTest::newRow("german verworfen") << "verworfen"
                                      << "rejected" << true;
    QTest::newRow("capitalised Geprüft") << QStringLiteral("Geprüft") << "reviewed" << true;
    // Case is ignored beyond ASCII too: the Ü in the middle has to fold to ü before the word can
    // match.
    QTest::newRow("upper GEPRÜFT") << QStringLiteral("GEPRÜFT") << "reviewed" << true;
    QTest::newRow("upper REVIEWED") << "REVIEWED"
                                    << "reviewed" << true;
    QTest::newRow("mixed Rejected") << "Rejected"
                                    << "rejected" << true;
    QTest::newRow("unknown ok") << "ok"
                                << "unreviewed" << false;
    QTest::newRow("empty") << ""
                           << "unreviewed" << false;
    // The leading blank makes this a different word, so it takes the fallback instead of reading
    // as reviewed.
    QTest::newRow("surrounding space is not trimmed") << " reviewed"
                                                      << "unreviewed" << false;
    // Full lower-casing turns U+0130 into "i" plus a combining dot, which matches nothing.
    QTest::newRow("dotted capital I") << QStringLiteral("REV\u0130EWED") << "unreviewed" << false;
    // Here ü is written as u followed by the combining mark U+0308. It looks the same as the
    // stored word but is one code unit longer, and matching does not normalise it first.
    QTest::newRow("decomposed umlaut") << QStringLiteral("gepru\u0308ft") << "unreviewed" << false;
}

void TestReviewStatus::from_display()
{
    QFETCH(QString, value);
    QFETCH(QString, stored);
    QCOMPARE(ReviewStatusStore::review_from_display(value), stored);
    QFETCH(bool, known);
    QCOMPARE(ReviewStatusStore::is_known_value(value), known);
}

// Input may be a stored word, a display word of either language or something unknown; lang decides
// only the language of the result.
void TestReviewStatus::to_display_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QString>("display");

    QTest::newRow("de unreviewed") << "unreviewed"
                                   << "de" << QStringLiteral("ungeprüft");
    QTest::newRow("de reviewed") << "reviewed"
                                 << "de" << QStringLiteral("geprüft");
    QTest::newRow("de accepted") << "accepted"
                                 << "de"
                                 << "angenommen";
    QTest::newRow("de rejected") << "rejected"
                                 << "de"
                                 << "verworfen";
    QTest::newRow("en unreviewed") << "unreviewed"
                                   << "en"
                                   << "unreviewed";
    QTest::newRow("en reviewed") << "reviewed"
                                 << "en"
                                 << "reviewed";
    QTest::newRow("en accepted") << "accepted"
                                 << "en"
                                 << "accepted";
    QTest::newRow("en rejected") << "rejected"
                                 << "en"
                                 << "rejected";
    // A German word with English asked for: verworfen stands for rejected, and that state is then
    // shown in English. The row would fail if display words passed through unchanged.
    QTest::newRow("en from german display") << "verworfen"
                                            << "en"
                                            << "rejected";
    QTest::newRow("de from english upper") << "ACCEPTED"
                                           << "de"
                                           << "angenommen";
    // Unknown text is not echoed. It is shown as the fallback state, in the language asked for.
    QTest::newRow("de unknown") << "ok"
                                << "de" << QStringLiteral("ungeprüft");
    QTest::newRow("en unknown") << "5"
                                << "en"
                                << "unreviewed";
}

// The round trip also holds for unknown input because both sides end at the fallback: "ok"
// displays as ungeprüft, which reads back as unreviewed, and "ok" itself reads as unreviewed.
void TestReviewStatus::to_display()
{
    QFETCH(QString, value);
    QFETCH(QString, lang);
    QFETCH(QString, display);
    QCOMPARE(ReviewStatusStore::review_to_display(value, lang), display);
    // Every display value reads back as the stored value it came from.
    QCOMPARE(ReviewStatusStore::review_from_display(display), ReviewStatusStore::review_from_display(value));
}

// List comparison is by position, so the order is part of the contract. The same index means the
// same state in both languages, for example index 2 is angenommen and accepted.
void TestReviewStatus::display_values_follow_language()
{
    QCOMPARE(ReviewStatusStore::display_values(QStringLiteral("de")),
             (QList<QString>{QStringLiteral("ungeprüft"), QStringLiteral("geprüft"),
                             QStringLiteral("angenommen"), QStringLiteral("verworfen")}));
    QCOMPARE(ReviewStatusStore::display_values(QStringLiteral("en")),
             (QList<QString>{QStringLiteral("unreviewed"), QStringLiteral("reviewed"),
                             QStringLiteral("accepted"), QStringLiteral("rejected")}));
}

// The create flag is needed because a missing file and a file of zero bytes both carry an empty
// byte array.
void TestReviewStatus::unusable_file_reads_empty_data()
{
    QTest::addColumn<bool>("create");
    QTest::addColumn<QByteArray>("bytes");

    QTest::newRow("missing") << false << QByteArray();
    QTest::newRow("empty file") << true << QByteArray();
    QTest::newRow("invalid json") << true << QByteArray("{\"a\": ");
    // The leading object is valid by itself, but text after it makes the whole file unusable; the
    // entry for a is not salvaged.
    QTest::newRow("trailing garbage") << true << QByteArray("{\"a\": \"reviewed\"} x");
    // From here on the content is valid JSON whose top level is not an object, so there is no
    // mapping to read.
    QTest::newRow("array") << true << QByteArray("[\"reviewed\"]");
    QTest::newRow("string") << true << QByteArray("\"reviewed\"");
    QTest::newRow("null") << true << QByteArray("null");
    QTest::newRow("number") << true << QByteArray("42");
}

void TestReviewStatus::unusable_file_reads_empty()
{
    QFETCH(bool, create);
    QFETCH(QByteArray, bytes);
    TempRoot root;
    if (create)
        root.write(STATUS_FILE, bytes);
    const ReviewStatusStore store(root.path());
    QVERIFY(store.load_review_statuses().isEmpty());
    // Two of the rows contain the key a, one of them with the value reviewed, so asking for a also
    // shows that no partial result was kept.
    QCOMPARE(store.stored_status_for(QStringLiteral("a")), QStringLiteral("unreviewed"));
}

// Loading and status lookup treat values differently. Loading keeps the text as it stands and
// turns other JSON values into their compact JSON text, so {"x": 1} becomes {"x":1} without the
// blank. Only stored_status_for maps the text to a state: Geprüft is loaded unchanged but looked
// up as reviewed, and ok is loaded as ok but looked up as unreviewed.
void TestReviewStatus::values_are_taken_as_text()
{
    TempRoot root;
    root.write(STATUS_FILE, QByteArray("{\"a\": \"Geprüft\", \"b\": 5, \"c\": true, \"d\": null, "
                                       "\"e\": {\"x\": 1}, \"f\": \"ok\"}"));
    const ReviewStatusStore store(root.path());
    const ReviewStatuses expected = {
        {QStringLiteral("a"), QStringLiteral("Geprüft")},   {QStringLiteral("b"), QStringLiteral("5")},
        {QStringLiteral("c"), QStringLiteral("true")},      {QStringLiteral("d"), QStringLiteral("null")},
        {QStringLiteral("e"), QStringLiteral("{\"x\":1}")}, {QStringLiteral("f"), QStringLiteral("ok")},
    };
    QCOMPARE(store.load_review_statuses(), expected);
    QCOMPARE(store.stored_status_for(QStringLiteral("a")), QStringLiteral("reviewed"));
    QCOMPARE(store.stored_status_for(QStringLiteral("f")), QStringLiteral("unreviewed"));
}

// Values ignore case, keys do not. Each failing lookup changes the case of just one part of the
// path, first the folder, then the file name, and gets the state of an entry that does not exist.
void TestReviewStatus::keys_compare_exactly()
{
    TempRoot root;
    root.write(STATUS_FILE, QByteArray("{\"/Codex/AGENTS.md\": \"accepted\"}"));
    const ReviewStatusStore store(root.path());
    QCOMPARE(store.stored_status_for(QStringLiteral("/Codex/AGENTS.md")), QStringLiteral("accepted"));
    QCOMPARE(store.stored_status_for(QStringLiteral("/codex/AGENTS.md")), QStringLiteral("unreviewed"));
    QCOMPARE(store.stored_status_for(QStringLiteral("/Codex/agents.md")), QStringLiteral("unreviewed"));
}

// The seeded keys are deliberately not in alphabetical order, so sorting on write would show.
// Changing a leaves it in second place, and new goes to the end. The second call has to build on
// what the first one wrote, or one of the two changes would be lost.
void TestReviewStatus::set_keeps_order_and_appends()
{
    TempRoot root;
    root.write(STATUS_FILE,
               QByteArray("{\"z\": \"rejected\", \"a\": \"ok\", \"m\": 7, \"k\": \"reviewed\"}"));
    const ReviewStatusStore store(root.path());
    QVERIFY(store.set_review_status(QStringLiteral("a"), QStringLiteral("Angenommen")).ok());
    QVERIFY(store.set_review_status(QStringLiteral("new"), QStringLiteral("verworfen")).ok());
    // Entries that were not set are rewritten as well: m was the number 7 and comes back as the
    // text "7".
    const QString expected = QStringLiteral("{\n"
                                            "  \"z\": \"rejected\",\n"
                                            "  \"a\": \"accepted\",\n"
                                            "  \"m\": \"7\",\n"
                                            "  \"k\": \"reviewed\",\n"
                                            "  \"new\": \"rejected\"\n"
                                            "}");
    QCOMPARE(root.read(STATUS_FILE), native_bytes(expected));
}

void TestReviewStatus::set_writes_exact_layout()
{
    TempRoot root;
    const ReviewStatusStore store(root.path());
    QCOMPARE(store.file_path(), root_paths(root.path()).review_status_file);
    // Building the store and asking for its path must leave the disk untouched. The folders appear
    // with the first write.
    QVERIFY(!root.exists(QStringLiteral("versionierung")));

    const QString windows_key = QStringLiteral("E:\\codex\\Prüfprojekt\\AGENTS.md");
    QVERIFY(store.set_review_status(windows_key, QStringLiteral("geprüft")).ok());
    // An unknown word is not refused: the call succeeds and stores unreviewed.
    QVERIFY(store.set_review_status(QStringLiteral("/x/\"q\".md"), QStringLiteral("UNKNOWN")).ok());
    const QString expected = QStringLiteral("{\n"
                                            "  \"E:\\\\codex\\\\Prüfprojekt\\\\AGENTS.md\": \"reviewed\",\n"
                                            "  \"/x/\\\"q\\\".md\": \"unreviewed\"\n"
                                            "}");
    QCOMPARE(root.read(STATUS_FILE), native_bytes(expected));
    // Looking up the key with its single backslashes shows that the escaping is undone on reading.
    QCOMPARE(store.stored_status_for(windows_key), QStringLiteral("reviewed"));
}

// An empty mapping is written as exactly two bytes with no line break inside, so no line end needs
// converting here.
void TestReviewStatus::empty_mapping_writes_braces()
{
    TempRoot root;
    const ReviewStatusStore store(root.path());
    store.save_review_statuses({});
    QCOMPARE(root.read(STATUS_FILE), QByteArray("{}"));
}

// A file that cannot be parsed reads as an empty mapping, and the next write starts from that. The
// old bytes are replaced and not merged.
void TestReviewStatus::set_after_malformed_file_keeps_only_new_entry()
{
    TempRoot root;
    root.write(STATUS_FILE, QByteArray("[1, 2"));
    const ReviewStatusStore store(root.path());
    QVERIFY(store.set_review_status(QStringLiteral("k"), QStringLiteral("accepted")).ok());
    QCOMPARE(root.read(STATUS_FILE), native_bytes(QStringLiteral("{\n  \"k\": \"accepted\"\n}")));
}

void TestReviewStatus::write_failure_returns_error_text_data()
{
    QTest::addColumn<QString>("blocker");
    // A plain file where the correction folder should be, or a folder in place of the file.
    QTest::newRow("correction folder is a file") << QStringLiteral("versionierung/leitkerne-korrekturen");
    QTest::newRow("status file is a folder") << STATUS_FILE;
}

// A failed write has to arrive as a Result with a text, not as an exception. Reading in the same
// blocked state still gives an empty mapping in both rows.
void TestReviewStatus::write_failure_returns_error_text()
{
    QFETCH(QString, blocker);
    TempRoot root;
    if (blocker == STATUS_FILE) {
        root.mkdir(STATUS_FILE);
        // With a file inside, the folder is not empty, so a plain directory removal cannot clear
        // it out of the way of the write.
        root.write(STATUS_FILE + QStringLiteral("/inside"), QByteArray("x"));
    } else {
        root.write(blocker, QByteArray("not a folder"));
    }
    const ReviewStatusStore store(root.path());
    const Result<void> stored = store.set_review_status(QStringLiteral("k"), QStringLiteral("reviewed"));
    QVERIFY(!stored.ok());
    QVERIFY(!stored.error().isEmpty());
    QVERIFY(store.load_review_statuses().isEmpty());
}

// Runs without an application object, so the code under test must not depend on one.
QTEST_APPLESS_MAIN(TestReviewStatus)
#include "tst_review_status.moc"
