/*
 * Tests how an instruction file is compared with the perfect text made from it. The path under
 * test runs from text to units in markdown_compare_units, to pairs in align_units, to a status,
 * kind and check per row in contrast_row, and to counts and a light in contrast_metrics. Table
 * tests pin these steps one by one, and reference vectors read from a JSON file pin them together.
 * Randomised tests with fixed seeds hold the quicker ways through the library against plain ones,
 * above all against plain_alignment. The test slots share no state, so they can run alone or in
 * another order.
 */
#include "app/json_io.h"
#include "catalogue/catalogue.h"
#include "contrast/alignment.h"
#include "contrast/contrast.h"
#include "contrast/perfect.h"
#include "contrast/token_scan.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

#include <algorithm>

using namespace leitkern;

namespace QTest {
// QCOMPARE calls this to print a row when a comparison fails and releases the result with
// delete[]. The text must therefore be a heap copy, which qstrdup makes from the temporary byte
// array before that goes away.
template <> char* toString(const ContrastRow& row)
{
    // The texts go in through one arg call, which fills the places in a single pass. Chained calls
    // would search the texts already put in as well, so a row whose left text holds %2 would have
    // its right text written into the middle of it.
    return qstrdup(QStringLiteral("{left=%1 right=%2 status=%3 kind=%4 check=%5 lines=%6/%7}")
                       .arg(row.left, row.right, to_text(row.status), to_text(row.kind), to_text(row.check),
                            row.left_line, row.right_line)
                       .toUtf8()
                       .constData());
}
// The calls can be chained here, unlike for a row, because the values put in are numbers and the
// text of a light, which hold no place marks of their own. The result is again a qstrdup copy that
// the test library releases.
template <> char* toString(const ContrastMetrics& m)
{
    return qstrdup(QStringLiteral("{original=%1 covered=%2 coverage=%3 left_only=%4 right_only=%5 "
                                  "code_rows=%6 critical=%7 ampel=%8}")
                       .arg(m.original)
                       .arg(m.covered)
                       .arg(m.coverage)
                       .arg(m.left_only)
                       .arg(m.right_only)
                       .arg(m.code_rows)
                       .arg(m.critical)
                       .arg(to_text(m.ampel))
                       .toUtf8()
                       .constData());
}
}  // namespace QTest

namespace {

// Path, title, project and group stay the same for the tests that use this, since the perfect text
// opens with a preamble made for the record. Expected right line numbers such as 14 rest on that
// preamble's length, so a line break in one of these names would shift them.
InstructionRecord record_with(const QString& text)
{
    InstructionRecord record;
    record.path = QStringLiteral("E:\\codex\\demo\\AGENTS.md");
    record.title = QStringLiteral("AGENTS.md");
    record.project = QStringLiteral("demo");
    record.group = QStringLiteral("Projekt-AGENTS");
    record.text = text;
    return record;
}

ordered_json load_vectors()
{
    QFile file(QStringLiteral(LEITKERN_TEST_DATA "/contrast_vectors.json"));
    // A file that can't be opened gives a null value instead of an exception. The data slots then
    // find no "lines" or "texts" in it and fail through QVERIFY before they reach for an entry.
    if (!file.open(QIODevice::ReadOnly))
        return ordered_json();
    // Malformed JSON is not caught here: parse throws, and the exception leaves the data slot that
    // asked for the vectors.
    return ordered_json::parse(file.readAll().toStdString());
}

// The order of a QSet is unspecified and can change from run to run, so a set is compared as a
// sorted list. Expected lists must be sorted the same way, which string_list and the
// critical_tokens slot do.
QStringList sorted(const QSet<QString>& set)
{
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

QStringList string_list(const ordered_json& array)
{
    QStringList list;
    for (const auto& item : array)
        list << from_std(item.get<std::string>());
    // Sorting with the same QString order as in sorted() makes the two lists comparable whatever
    // order the JSON file uses.
    list.sort();
    return list;
}

// Only the rows whose left side comes from the file.
QList<ContrastRow> rows_with_left(const QList<ContrastRow>& rows)
{
    QList<ContrastRow> out;
    std::copy_if(rows.begin(), rows.end(), std::back_inserter(out),
                 [](const ContrastRow& row) { return !row.left.isEmpty(); });
    return out;
}

// Builds a unit whose key and tokens are set by hand, so a test controls both inputs of the
// similarity without passing through the key rules. The text equals the key, and the span is one
// line, so line_span gives just that number and a row can be told by it.
CompareUnit bare_unit(const QString& key, const QSet<QString>& tokens = {}, int line = 1)
{
    CompareUnit unit;
    unit.text = key;
    unit.key = key;
    unit.tokens = tokens;
    unit.line = line;
    unit.line_end = line;
    unit.kind = UnitKind::Rule;
    return unit;
}

// Gives count tokens starting at from, so overlaps can be worked out by hand: prefix t, from 4 and
// count 21 give t4 to t24.
QSet<QString> numbered_tokens(const QString& prefix, int from, int count)
{
    QSet<QString> tokens;
    for (int k = from; k < from + count; ++k)
        tokens.insert(prefix + QString::number(k));
    return tokens;
}

// A file of lines made of list and heading marks and the pieces of text whose keys,
// cleaning and critical tokens need care; now and then a line comes again.
QString random_rule_file(QRandomGenerator& random)
{
    const QStringList marks{u""_qs,          u"- "_qs,    u"* "_qs,    u"1. "_qs,   u"12) "_qs, u"## "_qs,
                            u"#######  "_qs, u"- ## "_qs, u"1. # "_qs, u"\t-\t"_qs, u"-"_qs,    u"  "_qs};
    const QStringList parts{u"Regel"_qs,
                            u"#"_qs,
                            u"-"_qs,
                            u"*"_qs,
                            u"[a](b)"_qs,
                            u"[1. a](b)"_qs,
                            u"&amp;"_qs,
                            u"&#49;. a"_qs,
                            u"`x`"_qs,
                            u"**"_qs,
                            u"__"_qs,
                            u"1."_qs,
                            u"7"_qs,
                            u"\u03A3"_qs,
                            u"\u0130"_qs,
                            u" "_qs,
                            u"\u0663"_qs,
                            u"Formatvorlage Code Original"_qs,
                            u"a.md"_qs,
                            u"\u00A0"_qs,
                            u"```"_qs,
                            u"\U0001F600"_qs,
                            u"`"_qs,
                            u"``"_qs,
                            u"_"_qs,
                            u"\u03A3a"_qs,
                            u"x*"_qs,
                            u"a*__*b"_qs,
                            u"Format`vorlage` Code Original"_qs,
                            u"format__vorlage code original"_qs};
    QStringList lines;
    // bounded leaves out its upper end, so a file has 1 to 11 lines.
    for (int k = int(random.bounded(1, 12)); k > 0; --k) {
        // About one line in six repeats an earlier one, drawn from the lines so far, repeats
        // included. Equal lines give several candidates of the same score, where the rule that the
        // earliest wins decides the pairing.
        if (!lines.isEmpty() && random.bounded(6) == 0) {
            lines << lines[random.bounded(lines.size())];
            continue;
        }
        QString line = marks[random.bounded(qsizetype(marks.size()))];
        // Between 0 and 4 pieces follow the mark, so a line may be a bare mark or wholly empty.
        // Nothing separates the pieces, which lets neighbours join into a new mark, fence or word.
        for (int p = int(random.bounded(0, 5)); p > 0; --p)
            line += parts[random.bounded(qsizetype(parts.size()))];
        lines << line;
    }
    return lines.join(u'\n');
}

// The alignment written as plainly as the rule reads, without any skipping.
QList<ContrastRow> plain_alignment(const QList<CompareUnit>& left, const QList<CompareUnit>& right)
{
    QList<ContrastRow> rows;
    // Right units before next are used up or passed over. It moves forward only, so pairs can't
    // cross and the rows keep the order of both sides.
    qsizetype next = 0;
    for (const CompareUnit& unit : left) {
        // With no candidate above zero best stays -1, and the check for it further down keeps
        // right[best] from being read.
        qsizetype best = -1;
        double best_score = 0.0;
        for (qsizetype i = next; i < right.size(); ++i) {
            const double score = semantic_similarity(unit, right[i]);
            // The strict comparison keeps the earliest of equal scores. With >= the last one would
            // win, and the right units passed over on the way to it would be lost to later left
            // units.
            if (score > best_score) {
                best_score = score;
                best = i;
            }
            // The stop comes after the score has been taken over, so the near match itself can be
            // chosen. Later candidates are not looked at, even if one of them is identical.
            if (score >= STOP_THRESHOLD)
                break;
        }
        if (best >= 0 && best_score >= PAIR_THRESHOLD) {
            // Right units passed over are written before the pair, which keeps the right side in
            // reading order. With next at 0 and best at 2, two right-only rows come first, then
            // the pair.
            for (qsizetype i = next; i < best; ++i)
                rows << contrast_row(nullptr, &right[i]);
            rows << contrast_row(&unit, &right[best]);
            next = best + 1;
        } else {
            // A left unit without a partner leaves next where it is, so the following left unit
            // may still pair with the same right units.
            rows << contrast_row(&unit, nullptr);
        }
    }
    // Whatever stands behind the last pair is extra text of the right side. With an empty left
    // side this loop alone makes the rows.
    for (qsizetype i = next; i < right.size(); ++i)
        rows << contrast_row(nullptr, &right[i]);
    return rows;
}

}  // namespace

// The test library runs the private slots in the order they are declared and feeds a slot from the
// one of the same name with _data, once per row. Several slots bear the name of the library
// function they test. Inside the class that name finds the slot first, so calls to those functions
// must be written with leitkern:: in front.
class TestContrast : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void value_texts_data();
    void value_texts();
    void byte_order_marks_are_kept_data();
    void byte_order_marks_are_kept();
    void reference_lines_data();
    void reference_lines();
    void reference_texts_data();
    void reference_texts();
    void semantic_key_data();
    void semantic_key();
    void critical_tokens_data();
    void critical_tokens();
    void units_data();
    void units();
    void line_span_data();
    void line_span();
    void row_check_data();
    void row_check();
    void marks_never_change_the_check();
    void row_kind_and_status();
    void file_scenarios_data();
    void file_scenarios();
    void empty_file();
    void pairing_threshold_data();
    void pairing_threshold();
    void first_near_match_stops_the_search();
    void equal_scores_keep_the_earliest();
    void far_pairing_skips_right_units();
    void metrics_data();
    void metrics();
    void skipping_never_changes_rows();
    void perfect_lines_keep_their_keys();
    void files_against_their_perfect_text_keep_their_rows();
    void keys_of_latin1_lines_agree();
    void cleaned_lines_keep_their_checks();
    void formatvorlage_is_found_anywhere();
};

// The texts are compared with literals because they are also read back: status_from_text and its
// kin turn them into values again, in the reference vectors among others. A changed text would
// break that way back.
void TestContrast::value_texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("status equal") << to_text(RowStatus::Equal) << u"equal"_qs;
    QTest::newRow("status reworded") << to_text(RowStatus::Reworded) << u"reworded"_qs;
    QTest::newRow("status left-only") << to_text(RowStatus::LeftOnly) << u"left-only"_qs;
    QTest::newRow("status right-only") << to_text(RowStatus::RightOnly) << u"right-only"_qs;
    QTest::newRow("status of a placeholder") << to_text(RowStatus::None) << QString();
    QTest::newRow("kind heading") << to_text(UnitKind::Heading) << u"heading"_qs;
    QTest::newRow("kind rule") << to_text(UnitKind::Rule) << u"rule"_qs;
    QTest::newRow("kind code") << to_text(UnitKind::Code) << u"code"_qs;
    QTest::newRow("kind note") << to_text(UnitKind::Note) << u"note"_qs;
    QTest::newRow("check loss") << to_text(RowCheck::Loss) << u"möglicher Bedeutungsverlust"_qs;
    QTest::newRow("check extra") << to_text(RowCheck::Extra) << u"Zusatzregel"_qs;
    QTest::newRow("check format") << to_text(RowCheck::Format) << u"Format erhalten"_qs;
    QTest::newRow("check critical") << to_text(RowCheck::Critical) << u"kritische Details prüfen"_qs;
    QTest::newRow("check equivalent") << to_text(RowCheck::Equivalent) << u"gleichwertig"_qs;
    QTest::newRow("check review") << to_text(RowCheck::Review) << u"gleichwertig prüfen"_qs;
    QTest::newRow("light red") << to_text(Light::Red) << u"rot"_qs;
    QTest::newRow("light yellow") << to_text(Light::Yellow) << u"gelb"_qs;
    QTest::newRow("light green") << to_text(Light::Green) << u"gruen"_qs;
    // A text that isn't recognised becomes None through value_or, and None has an empty text. The
    // row then fails as a plain mismatch instead of throwing from an empty optional.
    QTest::newRow("text back to status")
        << to_text(status_from_text(u"right-only"_qs).value_or(RowStatus::None)) << u"right-only"_qs;
    QTest::newRow("text back to check")
        << to_text(check_from_text(u"kritische Details prüfen"_qs).value_or(RowCheck::None))
        << u"kritische Details prüfen"_qs;
    // The lookup minds case: "rot" is the text of the red light, while "Rot" gives no value.
    QTest::newRow("unknown light text")
        << (light_from_text(u"Rot"_qs) ? u"known"_qs : u"unknown"_qs) << u"unknown"_qs;
}

void TestContrast::value_texts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void TestContrast::byte_order_marks_are_kept_data()
{
    QTest::addColumn<QString>("text");
    // The check is left out of these rows on purpose of the format: only the status and both texts
    // are compared, so a number lost with its list marker, as in the last row, doesn't show here.
    QTest::addColumn<QStringList>("rows");  // status|left|right

    QTest::newRow("at the start of a bullet's text")
        << u"- \uFEFFabc"_qs << QStringList{u"equal|- \uFEFFabc|- \uFEFFabc"_qs};
    // With the mark in front, the hyphen no longer starts the line, so the line isn't taken for a
    // bullet. The perfect text puts its own bullet before the whole of it and the old hyphen stays
    // as text.
    QTest::newRow("at the start of the line")
        << u"\uFEFF- abc"_qs << QStringList{u"equal|\uFEFF- abc|- \uFEFF- abc"_qs};
    // The perfect text sets a first-level heading at the third level, so the two texts differ in
    // their marks while the status is still equal.
    QTest::newRow("inside a heading") << u"# A\uFEFFB"_qs << QStringList{u"equal|# A\uFEFFB|### A\uFEFFB"_qs};
    QTest::newRow("after a number marker")
        << u"1. \uFEFF12 Tage"_qs << QStringList{u"equal|1. \uFEFF12 Tage|- \uFEFF12 Tage"_qs};
}

void TestContrast::byte_order_marks_are_kept()
{
    QFETCH(QString, text);
    QFETCH(QStringList, rows);
    QStringList got;
    // The preamble's right-only rows are dropped first, so the expected lists hold just the lines
    // of the file.
    for (const ContrastRow& row : rows_with_left(semantic_contrast_rows(record_with(text))))
        got << QStringList{to_text(row.status), row.left, row.right}.join(u'|');
    QCOMPARE(got, rows);
}

void TestContrast::reference_lines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<QStringList>("critical");
    QTest::addColumn<QString>("clean");

    const ordered_json vectors = load_vectors();
    // QVERIFY leaves the slot when it fails, so at() isn't reached on a null value, where it would
    // throw.
    QVERIFY(vectors.contains("lines"));
    int index = 0;
    for (const auto& line : vectors.at("lines")) {
        const QByteArray name = "line " + QByteArray::number(index++);
        QTest::newRow(name.constData())
            << from_std(line.at("text").get<std::string>()) << from_std(line.at("key").get<std::string>())
            << string_list(line.at("tokens")) << string_list(line.at("critical"))
            << from_std(line.at("clean").get<std::string>());
    }
}

// Vectors from scripts/contrast_reference.py, a plain second implementation.
void TestContrast::reference_lines()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QFETCH(QStringList, tokens);
    QFETCH(QStringList, critical);
    QFETCH(QString, clean);
    // One line goes through key, tokens, critical tokens and cleaning in turn. QCOMPARE leaves the
    // slot at the first mismatch, so a wrong key hides what the later three would have said.
    QCOMPARE(leitkern::semantic_key(text), key);
    QCOMPARE(sorted(semantic_tokens(text)), tokens);
    QCOMPARE(sorted(leitkern::critical_tokens(text)), critical);
    QCOMPARE(clean_instruction_text(text), clean);
}

void TestContrast::reference_texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<ContrastRow>>("rows");
    QTest::addColumn<ContrastMetrics>("metrics");

    const ordered_json vectors = load_vectors();
    QVERIFY(vectors.contains("texts"));
    for (const auto& item : vectors.at("texts")) {
        QList<ContrastRow> rows;
        for (const auto& r : item.at("rows")) {
            // The values are given by position and must follow the order of the fields in
            // ContrastRow. An unknown status, kind or check text has no value, and value() then
            // throws rather than letting a misspelt vector pass as something else.
            rows << ContrastRow{from_std(r.at("left")),
                                from_std(r.at("right")),
                                status_from_text(from_std(r.at("status"))).value(),
                                kind_from_text(from_std(r.at("kind"))).value(),
                                check_from_text(from_std(r.at("check"))).value(),
                                from_std(r.at("left_line")),
                                from_std(r.at("right_line"))};
        }
        const auto& m = item.at("metrics");
        const ContrastMetrics metrics{m.at("original"),   m.at("covered"),
                                      m.at("coverage"),   m.at("left_only"),
                                      m.at("right_only"), m.at("code_rows"),
                                      m.at("critical"),   light_from_text(from_std(m.at("ampel"))).value()};
        const std::string name = item.at("name").get<std::string>();
        QTest::newRow(name.c_str()) << from_std(item.at("text").get<std::string>()) << rows << metrics;
    }
}

void TestContrast::reference_texts()
{
    QFETCH(QString, text);
    QFETCH(QList<ContrastRow>, rows);
    QFETCH(ContrastMetrics, metrics);
    const QList<ContrastRow> got = semantic_contrast_rows(record_with(text));
    // The sizes are compared first because the loop reads got by the index of rows. A shorter
    // result would otherwise be read past its end.
    QCOMPARE(got.size(), rows.size());
    // Comparing row by row makes a failure print the two rows that differ, through the toString
    // above.
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(got[i], rows[i]);
    QCOMPARE(contrast_metrics(got), metrics);
}

void TestContrast::semantic_key_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("key");

    // Markers are taken off once and in a fixed order. From "## - 1. Alles" the heading marks go,
    // then the bullet, then the number, which leaves "alles".
    QTest::newRow("markers in the order heading, bullet, number") << u"## - 1. Alles"_qs << u"alles"_qs;
    // Here the order works the other way: when the bullet is looked for, the line starts with a
    // number. Then the number goes, and the hyphen behind it stays as part of the key.
    QTest::newRow("number first keeps the bullet") << u"1. - x"_qs << u"- x"_qs;
    // The list number is looked for while the asterisks still stand in front of it, so it isn't
    // found. The asterisks go later and the key keeps "1.".
    QTest::newRow("bold number is not a number marker") << u"**1.** Schritt"_qs << u"1. schritt"_qs;
    QTest::newRow("links become text and target") << u"[Doku](docs/a.md)"_qs << u"doku docs/a.md"_qs;
    // The reference &#35; becomes a hash sign before markers are looked for, so it is taken off as
    // a heading mark. The ampersand from &amp; is no key character and leaves a gap that shrinks
    // to one blank.
    QTest::newRow("references are resolved first") << u"&#35; Titel &amp; mehr"_qs << u"titel mehr"_qs;
    QTest::newRow("all three words make a code key")
        << u"Code, Formatvorlage und Original"_qs << CODE_BLOCK_KEY;
    QTest::newRow("two of the three words do not") << u"Code und Original"_qs << u"code und original"_qs;
    QTest::newRow("the word at the very end") << u"Original-Code: FORMATVORLAGE"_qs << CODE_BLOCK_KEY;
    // The word counts inside a longer one, too. A search that gave up after the first "format"
    // without going back would miss the one that starts six characters later.
    QTest::newRow("the word after a false start") << u"formatformatvorlageü original code"_qs << CODE_BLOCK_KEY;
    QTest::newRow("a word one letter short") << u"formatvorlag code original"_qs << u"formatvorlag code original"_qs;
    QTest::newRow("equals signs leave nothing") << u"====="_qs << QString();
    QTest::newRow("three asterisks leave nothing") << u"***"_qs << QString();
    QTest::newRow("hyphens are kept") << u"---"_qs << u"---"_qs;
    QTest::newRow("umlauts and sharp s are kept") << u"Größe ÄÖÜ"_qs << u"größe äöü"_qs;
    // Both signs count as key characters when case is ignored. Lower-casing turns the Kelvin sign
    // into a plain k, but leaves the long s as it is.
    QTest::newRow("long s and Kelvin sign fold into the set") << u"ſ \u212a"_qs << u"ſ k"_qs;
    QTest::newRow("dotless i matches only itself") << u"aıb"_qs << u"a b"_qs;
    // The combining dot that lower-casing adds is no key character and becomes a blank, so one
    // letter ends up as "i" and a gap before the x.
    QTest::newRow("dotted capital I lower-cases to i and a combining dot") << u"İx"_qs << u"i x"_qs;
    QTest::newRow("other scripts vanish") << u"Σίσυφος ok"_qs << u"ok"_qs;
    QTest::newRow("code spans and underlines lose their marks") << u"`Wert` und __unter__ A_b"_qs
                                                                << u"wert und unter a b"_qs;
}

void TestContrast::semantic_key()
{
    QFETCH(QString, text);
    QFETCH(QString, key);
    QCOMPARE(leitkern::semantic_key(text), key);
    // A line below U+0100 is lowered through a table with its marks noted on the way; an
    // "Ā" at the end (no key character) sends the same line the general way.
    QCOMPARE(leitkern::semantic_key(text + u" Ā"_qs), key);
}

void TestContrast::critical_tokens_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tokens");

    // Tokens are lower-cased and lose a closing full stop, so a path at the end of a sentence
    // matches the same path in the middle of one.
    QTest::newRow("windows path, trailing full stop removed")
        << u"Pfad E:\\Codex\\X."_qs << QStringList{u"e:\\codex\\x"_qs};
    QTest::newRow("environment variable") << u"%LocalAppData%\\x"_qs << QStringList{u"%localappdata%"_qs};
    // A hyphen inside a word starts an option as well, which makes "-ausgabe" a token of
    // "Build-Ausgabe". An odd token does little harm as long as both sides of a row give the same
    // one.
    QTest::newRow("options and hyphenated tails")
        << u"--dry-run und Build-Ausgabe"_qs << QStringList{u"--dry-run"_qs, u"-ausgabe"_qs};
    QTest::newRow("file names need a word boundary after the extension")
        << u"config.JSON x.jsonx"_qs << QStringList{u"config.json"_qs};
    // The 2 follows the letter v directly and so doesn't start a number. The first number begins
    // at 3 and takes one decimal part, which gives "3.4".
    QTest::newRow("numbers with decimal part, version split")
        << u"1,5 und v2.3.4"_qs << QStringList{u"1,5"_qs, u"3.4"_qs};
    QTest::newRow("web address up to a parenthesis")
        << u"(siehe https://example.org/a)"_qs << QStringList{u"https://example.org/a"_qs};
    QTest::newRow("long s folds to s in the scheme") << u"httpſ://q"_qs << QStringList{u"httpſ://q"_qs};
    QTest::newRow("dotless i is no letter A to Z") << u"ı:\\x"_qs << QStringList();
    QTest::newRow("nothing critical") << u"Regel ohne Details"_qs << QStringList();
    // Only a colon before a backslash or a slash can start a path or an address; the first
    // colon of a line need not be that one.
    QTest::newRow("a path and an address after plain colons")
        << u"Hinweis: Wichtig: Log in C:\\tmp, Doku: http://x.de/a"_qs
        << QStringList{u"c:\\tmp"_qs, u"http://x.de/a"_qs};
    QTest::newRow("a colon at the end starts nothing") << u"Pfad C:"_qs << QStringList();
}

void TestContrast::critical_tokens()
{
    QFETCH(QString, text);
    QFETCH(QStringList, tokens);
    // The rows list their tokens in reading order, so they are sorted here to match what sorted()
    // returns.
    tokens.sort();
    QCOMPARE(sorted(leitkern::critical_tokens(text)), tokens);
}

void TestContrast::units_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("summary");  // kind:line-line_end:text

    QTest::newRow("empty file") << QString() << QStringList();
    QTest::newRow("rules and headings, blank lines skipped")
        << u"# T\n\n  - a  \n"_qs << QStringList{u"heading:1-1:# T"_qs, u"rule:3-3:  - a"_qs};
    // The block is one unit from fence to fence. The opening fence loses its indent, the line
    // inside keeps its own, and the blank line inside is kept, as is the line count from 2 to 5.
    QTest::newRow("closed block with its fences")
        << u"a\n  ```sh\n  x  \n\n```\nb"_qs
        << QStringList{u"rule:1-1:a"_qs, u"code:2-5:```sh\n  x\n\n```"_qs, u"rule:6-6:b"_qs};
    QTest::newRow("unclosed block runs to the last line")
        << u"a\n```\nx\n\ny"_qs << QStringList{u"rule:1-1:a"_qs, u"code:2-5:```\nx\n\ny"_qs};
    // A line that starts with three backticks opens a block even when more backticks follow on it,
    // so the next fence closes the block instead of opening another.
    QTest::newRow("fence with text on the same line opens")
        << u"```a```\nx\n```"_qs << QStringList{u"code:1-3:```a```\nx\n```"_qs};
    QTest::newRow("tilde fence is a rule") << u"~~~"_qs << QStringList{u"rule:1-1:~~~"_qs};
}

void TestContrast::units()
{
    QFETCH(QString, text);
    QFETCH(QStringList, summary);
    QStringList got;
    for (const CompareUnit& unit : markdown_compare_units(text)) {
        got << to_text(unit.kind) + u':' + QString::number(unit.line) + u'-' +
                   QString::number(unit.line_end) + u':' + unit.text;
        if (unit.kind == UnitKind::Code) {
            // A code unit doesn't get its key from its text. With one key and one set of tokens
            // shared by the blocks, two of them can pair whatever they contain, and the difference
            // in content shows up in the status alone.
            QCOMPARE(unit.key, CODE_BLOCK_KEY);
            // The outer parentheses keep the comma inside the braces from splitting the macro's
            // arguments.
            QCOMPARE(unit.tokens, (QSet<QString>{u"code"_qs, u"format"_qs}));
        }
    }
    QCOMPARE(got, summary);
}

void TestContrast::line_span_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("line_end");
    QTest::addColumn<QString>("span");
    QTest::newRow("single line") << 4 << 4 << u"4"_qs;
    QTest::newRow("block") << 5 << 9 << u"5-9"_qs;
    // An end that lies before the start counts as no end, so just the first line is shown.
    QTest::newRow("missing end") << 7 << 0 << u"7"_qs;
    QTest::newRow("no line") << 0 << 3 << QString();
}

void TestContrast::line_span()
{
    QFETCH(int, line);
    QFETCH(int, line_end);
    QFETCH(QString, span);
    CompareUnit unit;
    unit.line = line;
    unit.line_end = line_end;
    QCOMPARE(leitkern::line_span(unit), span);
}

// The rows follow the order in which the check is decided: a missing side first, then code, then
// lost critical tokens, and last the status, where equal gives Equivalent and reworded gives
// Review. Moving a step changes results: a left-only code block, for one, must stay a loss and not
// become kept format.
void TestContrast::row_check_data()
{
    QTest::addColumn<RowStatus>("status");
    QTest::addColumn<UnitKind>("kind");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    QTest::addColumn<RowCheck>("check");

    QTest::newRow("left-only first") << RowStatus::LeftOnly << UnitKind::Code << u"1"_qs << QString()
                                     << RowCheck::Loss;
    QTest::newRow("right-only") << RowStatus::RightOnly << UnitKind::Rule << QString() << u"1"_qs
                                << RowCheck::Extra;
    QTest::newRow("code before critical details")
        << RowStatus::Reworded << UnitKind::Code << u"a 1"_qs << u"b"_qs << RowCheck::Format;
    // An equal status doesn't rule out a critical check. The number 12 stands on the left and not
    // on the right, and that decides before the status is asked.
    QTest::newRow("lost number") << RowStatus::Equal << UnitKind::Rule << u"12 Tage"_qs << u"Tage"_qs
                                 << RowCheck::Critical;
    // The tokens are compared in one direction: what the left has must be on the right. A detail
    // that only the right has is no loss.
    QTest::newRow("added detail is fine")
        << RowStatus::Reworded << UnitKind::Rule << u"Tage"_qs << u"12 Tage"_qs << RowCheck::Review;
    QTest::newRow("equal") << RowStatus::Equal << UnitKind::Heading << u"a.md"_qs << u"A.MD"_qs
                           << RowCheck::Equivalent;
    QTest::newRow("other bullet, same details")
        << RowStatus::Equal << UnitKind::Rule << u"\t* Siehe a.md, 12 Tage"_qs << u"- Siehe a.md, 12 Tage"_qs
        << RowCheck::Equivalent;
    QTest::newRow("heading marks") << RowStatus::Equal << UnitKind::Heading << u"## Version 2"_qs
                                   << u"### Version 2"_qs << RowCheck::Equivalent;
    QTest::newRow("a list number is a detail")
        << RowStatus::Equal << UnitKind::Rule << u"1. Tage"_qs << u"- Tage"_qs << RowCheck::Critical;
    // The list number goes with its marker, but the same digit stands in the text, so the token 3
    // is still found on the right.
    QTest::newRow("the list number in the text") << RowStatus::Equal << UnitKind::Rule << u"  3) Schritt 3"_qs
                                                 << u"- Schritt 3"_qs << RowCheck::Equivalent;
    // The right side has the digits but not the token: "10.000" is one number, and the 1 from the
    // list marker isn't part of the right side's set.
    QTest::newRow("the list number's digits in a longer number")
        << RowStatus::Equal << UnitKind::Rule << u"1.\tbei 10.000 Zeilen"_qs << u"- bei 10.000 Zeilen"_qs
        << RowCheck::Critical;
    QTest::newRow("a list number with code backticks")
        << RowStatus::Equal << UnitKind::Rule << u"12. `a.md` lesen"_qs << u"- a.md lesen"_qs
        << RowCheck::Critical;
    // The left gives the tokens 1 and 2, the right the single token 12. Leaving out characters
    // between two numbers is therefore not neutral, even if they are only punctuation and blanks.
    QTest::newRow("punctuation alone between numbers keeps them apart")
        << RowStatus::Reworded << UnitKind::Rule << u"1 ; 2"_qs << u"12"_qs << RowCheck::Critical;
    QTest::newRow("a code span closed before the full stop")
        << RowStatus::Equal << UnitKind::Rule << u"- Tag `v3.4.9`."_qs << u"- Tag v3.4.9."_qs
        << RowCheck::Equivalent;
    QTest::newRow("a path in a code span, emphasis beside it")
        << RowStatus::Equal << UnitKind::Rule << u"- In `E:\\a\\b.json` und den __Schl\u00FCssel__ lassen"_qs
        << u"- In E:\\a\\b.json und den Schl\u00FCssel lassen"_qs << RowCheck::Equivalent;
    // A path needs a character after the backslash. On the left the full stop is that character
    // and a token arises; on the right the backtick ends the path before it starts, so the left
    // token has no match.
    QTest::newRow("a full stop that makes a path")
        << RowStatus::Equal << UnitKind::Rule << u"- Laufwerk C:\\."_qs << u"- Laufwerk `C:\\`."_qs
        << RowCheck::Critical;
    QTest::newRow("a full stop that makes a web address")
        << RowStatus::Equal << UnitKind::Rule << u"- Siehe http://."_qs << u"- Siehe `http://`."_qs
        << RowCheck::Critical;
    // The backticks stand inside the address here, so taking them out changes the token itself and
    // not just what surrounds it.
    QTest::newRow("a code span inside a web address")
        << RowStatus::Equal << UnitKind::Rule << u"- Siehe http://h/`a`"_qs << u"- Siehe http://h/a"_qs
        << RowCheck::Critical;
    QTest::newRow("an option after the bullet")
        << RowStatus::Reworded << UnitKind::Rule << u"- -x"_qs << u"-x"_qs << RowCheck::Review;
    // Without a blank, both hyphens belong to the option and the token is "--x". The right side
    // gives "-x", which is a different token.
    QTest::newRow("a bullet glued to an option")
        << RowStatus::Reworded << UnitKind::Rule << u"--x"_qs << u"- -x"_qs << RowCheck::Critical;
}

void TestContrast::row_check()
{
    QFETCH(RowStatus, status);
    QFETCH(UnitKind, kind);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QFETCH(RowCheck, check);
    QCOMPARE(leitkern::row_check(status, kind, left, right), check);
}

void TestContrast::marks_never_change_the_check()
{
    // Texts that differ only in their leading marks, code backticks, asterisks or
    // whitespace are judged without their critical tokens where that is sound; the
    // judgement must be that of the tokens themselves. Marks, the characters every token
    // pattern starts with and those that end one, glued in all orders; the right text
    // drops or swaps some of the characters that may go without a look.
    QRandomGenerator random(20261216);
    const QStringList parts{u"-"_qs,     u"#"_qs,    u"+"_qs,   u">"_qs,      u"1"_qs,   u"1."_qs,
                            u"x"_qs,     u"a.md"_qs, u"%A%"_qs, u"C:"_qs,     u"\\x"_qs, u"--o"_qs,
                            u"http:"_qs, u"//h"_qs,  u"2,5"_qs, u"\u0663"_qs, u"_"_qs,   u":"_qs,
                            u"/"_qs,     u")"_qs,    u"'"_qs,   u"2"_qs,      u"5"_qs,   u"\U0001D400"_qs,
                            u"%"_qs,     u"B"_qs};
    // Besides those, characters that may be treated as blanks only where no Windows path
    // can match, and some that never may, so that treating them so would show.
    const QStringList loose{
        u"*"_qs,  u"**"_qs, u"`"_qs, u" "_qs, u"\t"_qs,         u"\u00A0"_qs, u"("_qs,     u")"_qs,
        u"\""_qs, u"'"_qs,  u"!"_qs, u";"_qs, u"\u201E"_qs,     u"\u2013"_qs, u"#"_qs,     u":"_qs,
        u","_qs,  u"."_qs,  u"%"_qs, u"-"_qs, u"\U0001D400"_qs, u"\u00E4"_qs, u"\u00D7"_qs};
    // Whole web addresses and Windows paths (and their starts alone, which a character more
    // makes whole) with the punctuation and quotes around them, and words that hold no
    // token next to ones that do.
    const QStringList addressed{u"http://h"_qs, u"C:\\x"_qs, u"http://"_qs, u"C:\\"_qs, u"1"_qs,
                                u"2"_qs,        u"a"_qs,     u"a.md"_qs,    u"-o"_qs,   u"%A%"_qs};
    const QStringList around{u" "_qs, u"`"_qs,  u";"_qs, u":"_qs,  u"."_qs, u","_qs,
                             u"*"_qs, u"**"_qs, u"_"_qs, u"\""_qs, u"'"_qs, u")"_qs};
    const auto pick = [&](const QStringList& list) { return list[random.bounded(qsizetype(list.size()))]; };
    // Odd rounds draw from the pieces with addresses and paths, even ones from the general lists,
    // so both groups get 40000 texts. The fixed seed repeats the same texts in each run, which
    // lets a failure be reproduced.
    for (int round = 0; round < 80000; ++round) {
        const bool addresses = round % 2 == 1;
        const QStringList& whole = addresses ? addressed : parts;
        const QStringList& between = addresses ? around : loose;
        QString left;
        QString right;
        for (int k = int(random.bounded(0, 9)); k > 0; --k) {
            // In about half of the steps both sides get the same piece, so many tokens survive. If
            // the sides were drawn apart, nearly every round would be critical and the other
            // result would hardly be tested.
            if (random.bounded(2) == 0) {
                const QString part = pick(whole);
                left += part;
                right += part;
                continue;
            }
            left += pick(between);
            // The right side gets another piece, nothing, or the last code unit of the left. The
            // last case makes "**" into a single asterisk, and from a character beyond the basic
            // plane it leaves just the low surrogate. The pieces are not empty, so back() has
            // something to read.
            switch (random.bounded(3)) {
            case 0:
                right += pick(between);
                break;
            case 1:
                break;
            default:
                right += left.back();
            }
        }
        // A list number before the left text (or digits that only look like one), which the
        // right may lose for a bullet; its digits may stand in the rest as a token of their
        // own or inside a longer one.
        if (random.bounded(3) == 0) {
            static const QStringList numbers{u"1"_qs, u"2"_qs, u"5"_qs, u"12"_qs, u"01"_qs};
            static const QStringList ends{u". "_qs, u") "_qs, u".\t"_qs, u". \u00A0"_qs,
                                          u"."_qs,  u": "_qs, u"a "_qs,  u"_ "_qs};
            static const QStringList bullets{u"- "_qs, u""_qs, u"* "_qs};
            // An indent of 0 to 2 blanks, a number and an ending go in front. Some endings, such
            // as a full stop without a blank or "a ", make no list marker, so those digits must be
            // judged as ordinary text.
            left = QString(random.bounded(3), u' ') + pick(numbers) + pick(ends) + left;
            right = pick(bullets) + right;
        }
        const QSet<QString> left_tokens = leitkern::critical_tokens(left);
        const QSet<QString> right_tokens = leitkern::critical_tokens(right);
        // This is the plain definition of the check: each left token must occur on the right. A
        // left text without tokens passes, since all_of over an empty set is true.
        const bool kept = std::all_of(left_tokens.begin(), left_tokens.end(),
                                      [&](const QString& token) { return right_tokens.contains(token); });
        // The status is passed as reworded and the kind as rule, which leaves lost tokens as the
        // one thing that can change the answer. An equal status would give Equivalent in place of
        // Review.
        QCOMPARE(leitkern::row_check(RowStatus::Reworded, UnitKind::Rule, left, right),
                 kept ? RowCheck::Review : RowCheck::Critical);
    }
}

void TestContrast::row_kind_and_status()
{
    const QList<CompareUnit> units =
        markdown_compare_units(u"# Kopf\nCode, Formatvorlage und Original\n```\nx\n```"_qs);
    QCOMPARE(units.size(), 3);
    const ContrastRow heading_only = contrast_row(&units[0], nullptr);
    QCOMPARE(heading_only.kind, UnitKind::Heading);
    QCOMPARE(heading_only.status, RowStatus::LeftOnly);
    QCOMPARE(heading_only.right_line, QString());
    // A rule line whose key is the code key makes the row a code row.
    const ContrastRow rule_with_code_words = contrast_row(&units[1], &units[0]);
    QCOMPARE(rule_with_code_words.kind, UnitKind::Code);
    QCOMPARE(rule_with_code_words.check, RowCheck::Format);
    const ContrastRow right_code = contrast_row(nullptr, &units[2]);
    QCOMPARE(right_code.kind, UnitKind::Code);
    QCOMPARE(right_code.right_line, u"3-5"_qs);
    // Code blocks are equal only when their whole texts give the same key.
    QCOMPARE(semantic_status(units[2].text, u"```\ny\n```"_qs), RowStatus::Reworded);
    // The semantic key lowers case and collapses whitespace, so an indented capital X inside the
    // fences counts as the same content.
    QCOMPARE(semantic_status(units[2].text, u"```\n  X\n```"_qs), RowStatus::Equal);
    // Its key equals the code key, so it pairs with any block at similarity 1.0.
    QCOMPARE(semantic_similarity(units[1], units[2]), 1.0);
    const QList<ContrastRow> rows = align_units({units[1]}, {units[2]});
    QCOMPARE(rows.size(), 1);
    // Pairing and status use different keys. The units pair through their own keys, which match,
    // while the status takes the keys of the two whole texts: the code key for the rule, and just
    // its content for the block.
    QCOMPARE(rows[0].status, RowStatus::Reworded);
    QCOMPARE(rows[0].check, RowCheck::Format);
}

void TestContrast::file_scenarios_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("left_rows");  // status|kind|check|left_line|right_line
    QTest::addColumn<Light>("ampel");

    // The perfect text's body starts at line 14, after the thirteen preamble lines.
    QTest::newRow("numbered item loses its number and turns the light red")
        << u"1. Erster Schritt"_qs << QStringList{u"equal|rule|kritische Details prüfen|1|14"_qs}
        << Light::Red;
    QTest::newRow("lines of equals signs and asterisks find no partner")
        << u"=====\n***\n- Regel eins"_qs
        << QStringList{u"left-only|rule|möglicher Bedeutungsverlust|1|"_qs,
                       u"left-only|rule|möglicher Bedeutungsverlust|2|"_qs,
                       u"equal|rule|gleichwertig|3|16"_qs}
        << Light::Red;
    QTest::newRow("a rule of hyphens pairs with its bullet")
        << u"---\n- Regel"_qs
        << QStringList{u"equal|rule|gleichwertig|1|14"_qs, u"equal|rule|gleichwertig|2|15"_qs}
        << Light::Yellow;
    // The copy of the block starts at 16 rather than 15, as one line comes between it and the
    // bullet at 14. None comes after it, so the last bullet is at 19.
    QTest::newRow("code blocks pair with their copies")
        << u"- a\n```ps1\nGet-Item E:\\x\n```\n- b"_qs
        << QStringList{u"equal|rule|gleichwertig|1|14"_qs, u"equal|code|Format erhalten|2-4|16-18"_qs,
                       u"equal|rule|gleichwertig|5|19"_qs}
        << Light::Yellow;
    QTest::newRow("a rule holding the three code words is a code row")
        << u"Code, Formatvorlage und Original beachten\n```\nx\n```"_qs
        << QStringList{u"equal|code|Format erhalten|1|14"_qs, u"equal|code|Format erhalten|2-4|16-18"_qs}
        << Light::Yellow;
    QTest::newRow("unclosed block swallows the closing section")
        << u"- a\n```\nx\n\ny"_qs
        << QStringList{u"equal|rule|gleichwertig|1|14"_qs, u"reworded|code|Format erhalten|2-5|16-24"_qs}
        << Light::Yellow;
}

void TestContrast::file_scenarios()
{
    QFETCH(QString, text);
    QFETCH(QStringList, left_rows);
    QFETCH(Light, ampel);
    const QList<ContrastRow> rows = semantic_contrast_rows(record_with(text));
    QStringList got;
    for (const ContrastRow& row : rows_with_left(rows))
        got << QStringList{to_text(row.status), to_text(row.kind), to_text(row.check), row.left_line,
                           row.right_line}
                   .join(u'|');
    QCOMPARE(got, left_rows);
    // The light is taken from all the rows, not from the filtered ones. The right-only rows of the
    // preamble are what makes a file without losses yellow instead of green.
    QCOMPARE(contrast_metrics(rows).ampel, ampel);
}

void TestContrast::empty_file()
{
    const InstructionRecord record = record_with(QString());
    const QList<ContrastRow> rows = semantic_contrast_rows(record);
    const QList<CompareUnit> right = markdown_compare_units(perfect_instruction_text(record));
    // With nothing on the left, each unit of the perfect text must turn up once as a right-only
    // row, in its own order.
    QCOMPARE(rows.size(), right.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        QCOMPARE(rows[i].status, RowStatus::RightOnly);
        QCOMPARE(rows[i].check, RowCheck::Extra);
        QCOMPARE(rows[i].right, right[i].text);
        QCOMPARE(rows[i].left_line, QString());
    }
    const ContrastMetrics metrics = contrast_metrics(rows);
    QCOMPARE(metrics.original, 0);
    // Coverage would divide by zero original units here and is defined as 100. The light is still
    // yellow because of the extra rows.
    QCOMPARE(metrics.coverage, 100);
    QCOMPARE(metrics.ampel, Light::Yellow);
    QVERIFY(align_units({}, {}).isEmpty());
}

// Two ways of scoring are tested just at and just below the threshold, with the other way held at
// zero or low. In the first row t0 to t21 and t4 to t24 share 18 tokens out of 25 distinct ones,
// which is 0.72.
void TestContrast::pairing_threshold_data()
{
    QTest::addColumn<CompareUnit>("left");
    QTest::addColumn<CompareUnit>("right");
    QTest::addColumn<bool>("paired");

    // Jaccard 18/25 = 0.72 and 71/100 = 0.71; keys with no common character.
    QTest::newRow("token overlap 0.72 pairs") << bare_unit(u"x"_qs, numbered_tokens(u"t"_qs, 0, 22))
                                              << bare_unit(u"y"_qs, numbered_tokens(u"t"_qs, 4, 21)) << true;
    // The sets t0 to t84 and t14 to t99 share t14 to t84, which is 71 out of 100 distinct tokens.
    QTest::newRow("token overlap 0.71 does not")
        << bare_unit(u"x"_qs, numbered_tokens(u"t"_qs, 0, 85))
        << bare_unit(u"y"_qs, numbered_tokens(u"t"_qs, 14, 86)) << false;
    // Sequence ratio 2 * 18 / 50 = 0.72 and 2 * 71 / 200 = 0.71.
    QTest::newRow("sequence ratio 0.72 pairs")
        << bare_unit(u"abcdefghijklmnopqr"_qs + QString(7, u'x'))
        << bare_unit(u"abcdefghijklmnopqr"_qs + QString(7, u'y')) << true;
    // Both keys have 100 characters and share the run of 71 at the start. The ratio counts it on
    // both sides, 142 out of 200.
    QTest::newRow("sequence ratio 0.71 does not")
        << bare_unit(QString(71, u'a') + QString(29, u'x'))
        << bare_unit(QString(71, u'a') + QString(29, u'y')) << false;
}

void TestContrast::pairing_threshold()
{
    QFETCH(CompareUnit, left);
    QFETCH(CompareUnit, right);
    QFETCH(bool, paired);
    const double similarity = semantic_similarity(left, right);
    // The scores are compared exactly on purpose. A score even slightly below 0.72 would test
    // something other than the border itself, where the pairing rule uses >=.
    QVERIFY(similarity == 0.72 || similarity == 0.71);
    const QList<ContrastRow> rows = align_units({left}, {right});
    // Without a pair both units stay as rows of their own, the left one first, because the
    // leftover right units are written after the last left unit.
    QCOMPARE(rows.size(), paired ? 1 : 2);
    QCOMPARE(rows.first().status, paired ? RowStatus::Reworded : RowStatus::LeftOnly);
    QCOMPARE(rows, plain_alignment({left}, {right}));
}

void TestContrast::first_near_match_stops_the_search()
{
    // 0.98 is reached by the first candidate although the second would be identical.
    const QString key = QString(49, u'a') + u'b';
    // The keys share 49 of their 50 characters, so the ratio is 2 * 49 / 100 = 0.98.
    const CompareUnit left = bare_unit(key);
    const QList<CompareUnit> right{bare_unit(QString(49, u'a') + u'c', {}, 1), bare_unit(key, {}, 2)};
    QVERIFY(semantic_similarity(left, right[0]) >= STOP_THRESHOLD);
    const QList<ContrastRow> rows = align_units({left}, right);
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].right_line, u"1"_qs);
    // The identical unit ends up as an extra row, which shows that the search did not go on to it.
    QCOMPARE(rows[1].status, RowStatus::RightOnly);
}

void TestContrast::equal_scores_keep_the_earliest()
{
    // Both candidates share the first eight of ten characters, which gives 2 * 8 / 20 = 0.8 for
    // each. That is enough to pair but too little to stop the search, so the second is scored as
    // well and must not replace the first.
    const CompareUnit left = bare_unit(u"abcdefghij"_qs);
    const QList<CompareUnit> right{bare_unit(u"abcdefghXY"_qs, {}, 1), bare_unit(u"abcdefghZW"_qs, {}, 2)};
    QCOMPARE(semantic_similarity(left, right[0]), semantic_similarity(left, right[1]));
    const QList<ContrastRow> rows = align_units({left}, right);
    QCOMPARE(rows[0].right_line, u"1"_qs);
}

void TestContrast::far_pairing_skips_right_units()
{
    const QList<CompareUnit> left{bare_unit(u"zzzz"_qs, {}, 1), bare_unit(u"aaaa"_qs, {}, 2)};
    const QList<CompareUnit> right{bare_unit(u"aaaa"_qs, {}, 1), bare_unit(u"qqqq"_qs, {}, 2),
                                   bare_unit(u"zzzz"_qs, {}, 3)};
    // The first left unit finds its match at the third place, and the two right units before it
    // become right-only rows. Nothing is left on the right then, so "aaaa" gets no partner
    // although the same text stood at the first place.
    const QList<ContrastRow> rows = align_units(left, right);
    QStringList got;
    for (const ContrastRow& row : rows)
        got << to_text(row.status) + u':' + row.left_line + u'/' + row.right_line;
    QCOMPARE(got,
             (QStringList{u"right-only:/1"_qs, u"right-only:/2"_qs, u"equal:1/3"_qs, u"left-only:2/"_qs}));
}

void TestContrast::metrics_data()
{
    QTest::addColumn<QList<ContrastRow>>("rows");
    // The expected values go by position: original, covered, coverage, left_only, right_only,
    // code_rows, critical and the light.
    QTest::addColumn<ContrastMetrics>("metrics");

    const ContrastRow pair{u"a"_qs, u"b"_qs, RowStatus::Reworded, UnitKind::Rule, RowCheck::Review,
                           u"1"_qs, u"1"_qs};
    const ContrastRow lost{u"a"_qs, {}, RowStatus::LeftOnly, UnitKind::Rule, RowCheck::Loss, u"1"_qs, {}};
    const ContrastRow extra{{}, u"b"_qs, RowStatus::RightOnly, UnitKind::Code, RowCheck::Extra, {}, u"1"_qs};
    const ContrastRow critical{u"a 1"_qs, u"b"_qs, RowStatus::Reworded, UnitKind::Rule, RowCheck::Critical,
                               u"1"_qs,   u"1"_qs};
    // The side-by-side view passes a placeholder row without kind and check.
    const ContrastRow placeholder{{}, u"Hinweis"_qs, {}, {}, {}, {}, {}};

    QTest::newRow("no rows") << QList<ContrastRow>() << ContrastMetrics{0, 0, 100, 0, 0, 0, 0, Light::Green};
    QTest::newRow("everything paired is green")
        << QList<ContrastRow>{pair, pair} << ContrastMetrics{2, 2, 100, 0, 0, 0, 0, Light::Green};
    // The extra row is of kind code, so a row counts among the code rows even if it has only a
    // right side.
    QTest::newRow("right-only turns yellow")
        << QList<ContrastRow>{pair, extra} << ContrastMetrics{1, 1, 100, 0, 1, 1, 0, Light::Yellow};
    QTest::newRow("critical turns red")
        << QList<ContrastRow>{critical, extra} << ContrastMetrics{1, 1, 100, 0, 1, 1, 1, Light::Red};
    // Halves are rounded to the even neighbour: 1 of 8 is 12.5 and becomes 12, while 3 of 8 in the
    // next row is 37.5 and becomes 38. The seven losses also count as critical, not just rows with
    // the critical check.
    QTest::newRow("coverage 12.5 rounds to 12") << (QList<ContrastRow>{pair} + QList<ContrastRow>(7, lost))
                                                << ContrastMetrics{8, 1, 12, 7, 0, 0, 7, Light::Red};
    QTest::newRow("coverage 37.5 rounds to 38") << (QList<ContrastRow>(3, pair) + QList<ContrastRow>(5, lost))
                                                << ContrastMetrics{8, 3, 38, 5, 0, 0, 5, Light::Red};
    QTest::newRow("coverage 2/3 rounds to 67")
        << QList<ContrastRow>{pair, pair, lost} << ContrastMetrics{3, 2, 67, 1, 0, 0, 1, Light::Red};
    // The row has no status, yet it counts as right-only, since its left text is empty and its
    // right text isn't. Counting by status would miss it.
    QTest::newRow("placeholder row counts by emptiness only")
        << QList<ContrastRow>{placeholder} << ContrastMetrics{0, 0, 100, 0, 1, 0, 0, Light::Yellow};
}

void TestContrast::metrics()
{
    QFETCH(QList<ContrastRow>, rows);
    QFETCH(ContrastMetrics, metrics);
    QCOMPARE(contrast_metrics(rows), metrics);
}

void TestContrast::skipping_never_changes_rows()
{
    // Short words over a small alphabet put many pairs near both thresholds.
    QRandomGenerator random(20260605);
    const QStringList words{u"abc"_qs,  u"abd"_qs, u"bcd"_qs, u"ab"_qs,  u"a"_qs,   u"abcabc"_qs,
                            u"dcba"_qs, u"1."_qs,  u"- "_qs,  u"xyz"_qs, u"äöü"_qs, u"abcd"_qs};
    const auto random_line = [&]() {
        QStringList parts;
        const int count = int(random.bounded(1, 9));
        for (int k = 0; k < count; ++k)
            parts << words[random.bounded(qsizetype(words.size()))];
        return parts.join(u' ');
    };
    // Each side gets 0 to 24 lines drawn apart from the other, so empty sides and very uneven
    // lengths occur. align_units may leave out comparisons that can't matter, and plain_alignment
    // makes them all, so a difference points to something left out wrongly.
    for (int round = 0; round < 300; ++round) {
        QStringList left_lines;
        QStringList right_lines;
        for (int k = int(random.bounded(0, 25)); k > 0; --k)
            left_lines << random_line();
        for (int k = int(random.bounded(0, 25)); k > 0; --k)
            right_lines << random_line();
        const QList<CompareUnit> left = markdown_compare_units(left_lines.join(u'\n'));
        const QList<CompareUnit> right = markdown_compare_units(right_lines.join(u'\n'));
        QCOMPARE(align_units(left, right), plain_alignment(left, right));
    }
    // Keys made of the same characters in other orders pass every bound but the last.
    for (int round = 0; round < 100; ++round) {
        QStringList lines;
        for (int k = int(random.bounded(0, 30)); k > 0; --k) {
            QString digits = u"0011223344556677"_qs;
            // This shuffles the digits in place: position i is swapped with one from 0 to i. The
            // lines thus share length and character counts, and only the order of the characters
            // tells them apart.
            for (qsizetype i = digits.size() - 1; i > 0; --i)
                std::swap(digits[i], digits[random.bounded(i + 1)]);
            lines << (random.bounded(2) ? u"* 1. "_qs + digits + u". xy"_qs : u"- x"_qs + digits + u". y"_qs);
        }
        const QString text = lines.join(u'\n');
        const QList<CompareUnit> left = markdown_compare_units(text);
        const QList<CompareUnit> right = markdown_compare_units(perfect_instruction_text(record_with(text)));
        QCOMPARE(align_units(left, right), plain_alignment(left, right));
    }
}

// The macro defines main without creating an application object, as these tests need no event
// loop. It can stand before the remaining slots, because the class is fully declared and the slots
// below run as well.
QTEST_APPLESS_MAIN(TestContrast)
void TestContrast::perfect_lines_keep_their_keys()
{
    // Both sides are made as the perfect text is written, and the perfect text's units take
    // the keys of the lines they were made of where those keys are known to be theirs; each
    // unit must be the unit a scan of the finished text gives, with the key its own text
    // gives. A line break in a name of the head leaves the text more lines than were written.
    QRandomGenerator random(20261217);
    const QStringList paths{u"E:\\codex\\demo\\AGENTS.md"_qs, u"E:\\codex\\de\nmo\\AGENTS.md"_qs,
                            u"E:\\codex\\\u2028\\AGENTS.md"_qs};
    // Files of many short lines (and headings) outgrow the room the perfect text starts
    // with, so the text moves while its units are made.
    QStringList fixed{QStringList(3000, u"a"_qs).join(u'\n'), QStringList(900, u"#b"_qs).join(u'\n'),
                      QStringList(700, u"x\n```\ny\n```"_qs).join(u'\n') + u"\n```\nopen"_qs,
                      QStringList(600, u"a"_qs).join(u'\n') + u"\n```\n"_qs +
                          QStringList(1000, u"y"_qs).join(u'\n') + u"\n```"_qs};
    // Headings and lines that are their own rule line keep their key whatever follows the
    // marks.
    fixed << u"## 1. Grundsätze\n# - x\n###### 7) y\n## &#35; x\n## Formatvorlage Code Original"_qs
          << u"- *Keinesfalls* x\n- &amp; x\n- [a](b) c\n- 2023-06-06 x\n- ---\n- \u03A3A \u0130"_qs;
    // The fixed texts come first, one per round, and 6000 random files follow.
    for (int round = 0; round < 6000 + int(fixed.size()); ++round) {
        InstructionRecord record;
        record.text = round < fixed.size() ? fixed[round] : random_rule_file(random);
        record.title = round % 50 == 7 ? u"T\rU"_qs : u"T"_qs;
        // A few rounds get a path with a line feed or U+2028 in it. Rounds 3 and 5 still fall
        // among the fixed texts, so one of the long files and the list of bullets are also tested
        // with such a path.
        record.path = paths[round % 40 == 3 ? 1 : round % 40 == 5 ? 2 : 0];
        // The units hold views into record.text and perfect, so both are declared before the sides
        // and outlive them.
        QString perfect;
        align::Side left;
        align::Side right;
        align::scan_record_sides(record, perfect, left, right);
        // The scan may leave keys unmade until they are needed. They are made here because the
        // loop below reads the key of each unit.
        align::make_pending_keys(left, right);
        QCOMPARE(perfect, perfect_instruction_text(record));
        align::Side left_made;
        align::Side right_made;
        // The other pair of sides is scanned from the finished texts and serves as the measure, as
        // it takes over nothing from the way the perfect text was written.
        align::scan_units(record.text, left_made);
        align::scan_units(perfect, right_made);
        for (const auto& [side, made] : {std::pair{&left, &left_made}, std::pair{&right, &right_made}}) {
            QCOMPARE(side->units.size(), made->units.size());
            for (size_t k = 0; k < made->units.size(); ++k) {
                const align::Unit& unit = side->units[k];
                const align::Unit& expected = made->units[k];
                // A key is asked for through the side that its unit belongs to, so units of two
                // sides are compared by the content of their keys.
                QVERIFY2(unit.text == expected.text && side->key(unit) == made->key(expected) &&
                             unit.line == expected.line && unit.line_end == expected.line_end &&
                             unit.kind == expected.kind && unit.code_block == expected.code_block,
                         qPrintable(record.text + u"\n@ "_qs + expected.text.toString()));
                // A unit's text is a view into the finished text, not into one it outgrew.
                if (side == &right && !unit.code_block)
                    QVERIFY(unit.text.utf16() >= QStringView(perfect).utf16() &&
                            unit.text.utf16() + unit.text.size() <=
                                QStringView(perfect).utf16() + perfect.size());
            }
        }
    }
}

void TestContrast::files_against_their_perfect_text_keep_their_rows()
{
    // A file against its perfect text pairs most lines with their perfect lines without
    // making their keys; the rows must be those of the plain alignment of all units.
    QRandomGenerator random(20261220);
    // Lines beyond U+0100 whose keys wait until a search needs them (a file's first line
    // is paired by one), among them dotted capital I, which lowers to two characters.
    const QString dotted = u"- "_qs + QString(300, QChar(0x0130)) + u" a"_qs;
    const QStringList fixed{dotted, dotted + u"\n"_qs + dotted, u"- \u2013 a \u201Eb\u201C"_qs};
    for (int round = 0; round < 4000 + int(fixed.size()); ++round) {
        InstructionRecord record =
            record_with(round < fixed.size() ? fixed[round] : random_rule_file(random));
        const QList<CompareUnit> left = markdown_compare_units(record.text);
        const QList<CompareUnit> right = markdown_compare_units(perfect_instruction_text(record));
        QList<ContrastRow> expected = plain_alignment(left, right);
        const QList<ContrastRow> rows = semantic_contrast_rows(record);
        // If the plain alignment has no rows at all, semantic_contrast_rows must still return
        // exactly one, so the two lists can't be compared directly in that case.
        if (expected.isEmpty())
            QCOMPARE(rows.size(), 1);
        else
            QVERIFY2(rows == expected, qPrintable(record.text));
        // The metrics can also be had straight from the record, and they must match those counted
        // from the finished rows.
        QCOMPARE(semantic_contrast_metrics(record), contrast_metrics(rows));
    }
}

void TestContrast::keys_of_latin1_lines_agree()
{
    // Lines below U+0100 are lowered and collapsed many characters a step; a line that
    // says nothing of its characters takes the general way. Both must give the same key.
    QRandomGenerator random(20261219);
    // Three characters in four come from this list of marks, blanks, and letters with and without
    // a lower-case form. The rest are drawn from 1 to 255, so the full range below U+0100 that the
    // table covers gets its turn.
    const QString common = u"aZ09 -./:\\%@+_*`[]()ÄÖÜäöüßÀÞ\u00D7\u00F7\u00FF\u00B5\u00A0\t#&"_qs;
    for (int round = 0; round < 20000; ++round) {
        QString line;
        for (int k = int(random.bounded(0, 40)); k > 0; --k) {
            line += random.bounded(4) == 0 ? QChar(char16_t(random.bounded(1, 256)))
                                           : common[random.bounded(common.size())];
        }
        const bool ampersand = line.contains(u'&');
        std::u32string fast;
        std::u32string general;
        // The two calls differ in the first flag alone, which vouches that the line stays below
        // U+0100. The second flag tells whether an ampersand occurs and must be true to the line
        // both times, since references are resolved on the strength of it.
        scan::append_key(line, text_core::LineSurvey{true, ampersand}, fast);
        scan::append_key(line, text_core::LineSurvey{false, ampersand}, general);
        QVERIFY2(fast == general, qPrintable(line));
    }
}

void TestContrast::cleaned_lines_keep_their_checks()
{
    // A perfect line that cleaning took code backticks, asterisks or whitespace out of is
    // checked from the places taken out; the rows must be those of the plain alignment,
    // which compares the critical tokens of both texts. The pieces favour what decides
    // there: words meeting, paths, addresses, dots and commas after a mark.
    QRandomGenerator random(20261216);
    const QStringList marks{u""_qs, u"- "_qs, u"* "_qs, u"## "_qs, u"1. "_qs, u"  - "_qs, u"- # "_qs};
    const QStringList parts{
        u"`"_qs,      u"*"_qs,     u"**"_qs,       u"_"_qs,       u":"_qs,     u"\\"_qs, u"/"_qs,
        u"."_qs,      u","_qs,     u" "_qs,        u"  "_qs,      u"\t"_qs,    u"a"_qs,  u"Wort"_qs,
        u"1"_qs,      u"-"_qs,     u"#"_qs,        u"\""_qs,      u"'"_qs,     u"%"_qs,  u"\u00E4"_qs,
        u"\u2013"_qs, u"E:\\x"_qs, u"http://a"_qs, u"`E:\\y`"_qs, u"`a.md`"_qs};
    for (int round = 0; round < 20000; ++round) {
        QStringList lines;
        for (int k = int(random.bounded(1, 4)); k > 0; --k) {
            // A line has one mark and 1 to 9 pieces. Most pieces are single characters, so a
            // backtick or asterisk often stands right between two others that meet once it is
            // taken out.
            QString line = marks[random.bounded(qsizetype(marks.size()))];
            for (int p = int(random.bounded(1, 10)); p > 0; --p)
                line += parts[random.bounded(qsizetype(parts.size()))];
            lines << line;
        }
        const InstructionRecord record = record_with(lines.join(u'\n'));
        const QList<CompareUnit> left = markdown_compare_units(record.text);
        // These units come from the finished perfect text, so the expected checks compare whole
        // token sets and know nothing of the places where marks were removed.
        const QList<CompareUnit> right = markdown_compare_units(perfect_instruction_text(record));
        const QList<ContrastRow> expected = plain_alignment(left, right);
        const QList<ContrastRow> rows = semantic_contrast_rows(record);
        if (!expected.isEmpty())
            QVERIFY2(rows == expected, qPrintable(record.text));
    }
}

void TestContrast::formatvorlage_is_found_anywhere()
{
    // Found eight places a step and in the tail, in any ASCII case, and only whole.
    const QStringList words{u"formatvorlage"_qs,   u"FormatVorlage"_qs,  u"FORMATVORLAGE"_qs,
                            u"formatvorlag"_qs,    u"format vorlage"_qs, u"formatforlage"_qs,
                            u"fffformatvorlage"_qs};
    for (const QString& word : words) {
        // Up to 19 characters in front move the start of the word through each position of an
        // eight-wide step, and past the first two steps. The 0 to 9 behind it decide whether its
        // end falls into a full step or into the tail.
        for (int before = 0; before < 20; ++before) {
            for (int after = 0; after < 10; ++after) {
                // The filling repeats letters of the word itself. Each f in front looks like a
                // beginning and each v behind like a continuation, so a search that checks too few
                // letters would be caught.
                const QString text = QString(before, u'f') + word + QString(after, u'v');
                // The case-insensitive search of QString gives the expected answer, which also
                // covers fillings that change nothing, such as those around the word that is one
                // letter short.
                const bool expected = text.contains(u"formatvorlage"_qs, Qt::CaseInsensitive);
                QVERIFY2(scan::holds_formatvorlage(text) == expected, qPrintable(text));
            }
        }
    }
}

#include "tst_contrast.moc"
