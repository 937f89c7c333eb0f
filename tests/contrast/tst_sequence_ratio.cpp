/*
 * Checks a similarity measure for two strings against reference vectors, cases counted by hand and
 * the longest common subsequence as an upper bound. Text is converted to UTF-32 first, then
 * sequence_matches counts the characters in matching blocks, while sequence_ratio takes the
 * QStrings directly. The right side can be prepared once and then compared with several left
 * sides.
 */
#include "app/json_io.h"
#include "contrast/sequence_ratio.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <vector>

using namespace leitkern;

// Reference vectors come from Python's difflib (scripts/gen_ratio_vectors.py), an
// independent implementation of the same matching with the same popular-character rule.
class TestSequenceRatio : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void matches_reference_data();
    void matches_reference();
    void ratio_by_hand_data();
    void ratio_by_hand();
    void asymmetric_for_long_right_keys();
    void prepared_right_is_reusable();
    void common_subsequence_bounds_matches();
};

void TestSequenceRatio::matches_reference_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<qsizetype>("matches");
    QTest::addColumn<qsizetype>("total");
    QTest::addColumn<double>("ratio");

    QFile file(QStringLiteral(LEITKERN_TEST_DATA "/ratio_vectors.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const ordered_json vectors = ordered_json::parse(file.readAll().toStdString());
    // An empty array would add no rows, and the comparison would then check nothing.
    QVERIFY(vectors.is_array() && !vectors.empty());
    for (const auto& v : vectors) {
        const std::string name = v.at("name").get<std::string>();
        // newRow copies the tag, so name may end with this turn of the loop.
        QTest::newRow(name.c_str()) << from_std(v.at("left").get<std::string>())
                                    << from_std(v.at("right").get<std::string>())
                                    << qsizetype(v.at("matches").get<std::int64_t>())
                                    << qsizetype(v.at("total").get<std::int64_t>())
                                    << v.at("ratio").get<double>();
    }
}

void TestSequenceRatio::matches_reference()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(qsizetype, matches);
    QFETCH(qsizetype, total);
    QFETCH(double, ratio);

    const std::u32string a = to_u32(left);
    const std::u32string b = to_u32(right);
    // Lengths are counted in code points. Checking the total first shows a difference in text
    // conversion before it can appear as a wrong match count.
    QCOMPARE(qsizetype(a.size() + b.size()), total);
    QCOMPARE(sequence_matches(a, b), matches);
    const double got = sequence_ratio(left, right);
    // QCOMPARE on doubles allows a small tolerance. Comparing the bit patterns demands exactly the
    // reference value.
    QCOMPARE(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(ratio));
}

void TestSequenceRatio::ratio_by_hand_data()
{
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<qsizetype>("matches");

    QTest::newRow("both empty") << QString() << QString() << qsizetype(0);
    // The block ab matches first, then cd to the right of the x: 2 + 2 = 4.
    QTest::newRow("block then rest on the right") << u"abxcd"_qs << u"abcd"_qs << qsizetype(4);
    // Both ab and cd occur on each side but in opposite order. Once one block is taken, the other
    // lies before it on one side and after it on the other, so 2 and not 4.
    QTest::newRow("crossing blocks count once") << u"abcd"_qs << u"cdab"_qs << qsizetype(2);
    // The emoji takes two UTF-16 units, so counting QString units would give 2.
    QTest::newRow("emoji is one character") << u"x😀y"_qs << u"😀"_qs << qsizetype(1);
    // Only ö is shared. Counted as UTF-8 bytes it would give at least 2.
    QTest::newRow("umlauts are characters, not bytes") << u"äöü"_qs << u"aöu"_qs << qsizetype(1);
}

void TestSequenceRatio::ratio_by_hand()
{
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(qsizetype, matches);
    QCOMPARE(sequence_matches(to_u32(left), to_u32(right)), matches);
}

void TestSequenceRatio::asymmetric_for_long_right_keys()
{
    // 200 hyphens make the hyphen popular on the right: it can no longer seed a block.
    const QString long_key = QString(200, u'-');
    const QString short_key = QString(50, u'-');
    QCOMPARE(sequence_matches(to_u32(short_key), to_u32(long_key)),
             qsizetype(50));  // empty block extended forward
    // The x now faces a hyphen, so the empty block at the start cannot grow, and no hyphen may
    // seed another one.
    QCOMPARE(sequence_matches(to_u32(u"x" + short_key), to_u32(long_key)), qsizetype(0));
    // With the sides swapped, the right side has only 51 characters. The hyphen is not popular
    // there and seeds a block of 50.
    QCOMPARE(sequence_matches(to_u32(long_key), to_u32(u"x" + short_key)), qsizetype(50));
}

// A comparison must leave the prepared side unchanged. The first left side is therefore repeated
// after a different one and has to give the same count.
void TestSequenceRatio::prepared_right_is_reusable()
{
    const PreparedRight right = prepare_right(to_u32(u"regel prüfen und sichern"_qs));
    const std::u32string a = to_u32(u"regel prüfen"_qs);
    const std::u32string b = to_u32(u"sichern"_qs);
    const qsizetype first = sequence_matches(a, right);
    QCOMPARE(sequence_matches(b, right), qsizetype(7));
    QCOMPARE(sequence_matches(a, right), first);
    QCOMPARE(first, qsizetype(12));
}

namespace {

// Computes the longest common subsequence with a single table row. After each character of a,
// row[j] holds the length for the part of a read so far and the first j characters of b. row[0]
// stays 0, so an empty string on either side gives 0.
qsizetype plain_lcs(const std::u32string& a, const std::u32string& b)
{
    std::vector<qsizetype> row(b.size() + 1, 0);
    for (const char32_t c : a) {
        qsizetype diagonal = 0;
        for (size_t j = 1; j <= b.size(); ++j) {
            // The old value is saved before it is overwritten, because the next column needs it as
            // its diagonal: for "ab" against "ab", the b extends the 1 left by a to 2.
            const qsizetype above = row[j];
            row[j] = c == b[j - 1] ? diagonal + 1 : std::max(row[j], row[j - 1]);
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

// Matching blocks keep their order in both strings, so together they form a common subsequence and
// cannot exceed the longest one. They can fall short of it: x plus 50 hyphens against 200 hyphens
// gives 0 matches but a common subsequence of 50.
void TestSequenceRatio::common_subsequence_bounds_matches()
{
    QFile file(QStringLiteral(LEITKERN_TEST_DATA "/ratio_vectors.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const ordered_json vectors = ordered_json::parse(file.readAll().toStdString());
    for (const auto& v : vectors) {
        const std::u32string a = to_u32(from_std(v.at("left").get<std::string>()));
        const std::u32string b = to_u32(from_std(v.at("right").get<std::string>()));
        const PreparedRight right = prepare_right(b);
        const qsizetype lcs = common_subsequence_length(a, right);
        QCOMPARE(lcs, plain_lcs(a, b));
        QVERIFY(sequence_matches(a, right) <= lcs);
    }
}

QTEST_APPLESS_MAIN(TestSequenceRatio)
#include "tst_sequence_ratio.moc"
