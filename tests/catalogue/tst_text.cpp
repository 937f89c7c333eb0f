/*
 * Checks how text is decoded, split into lines, classified, lowered, unescaped, normalized and
 * turned into slugs, both through the plain functions and through the faster ones in text_core.
 * Most tests come in pairs: a slot ending in _data fills a table of inputs and expected results,
 * and the slot of the same name without that ending runs once for each row. The remaining slots
 * compare a fast path with a simple reference, either a loop written out in the test or the same
 * work done on code points. The tests share no state: random input comes from generators with
 * fixed seeds, and files live in a TempRoot local to the test.
 */
#include "support/printers.h"
#include "support/temp_root.h"

#include "app/file_error.h"
#include "app/platform.h"
#include "catalogue/text.h"
#include "catalogue/text_core.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTest>

using namespace leitkern;

namespace {

// Builds an expected row for meaningful_lines: the line number counted from 1, the line as
// trimmed, and its normal form.
MeaningfulLine ml(int number, const QString& text, const QString& normalized)
{
    return MeaningfulLine{number, text, normalized};
}

// Needed for characters above U+FFFF, which a single QChar cannot hold: cp(0x1D400) gives the two
// units 0xD835 0xDC00. Tests use it where such a character is easier to name by number than to
// show in a literal.
QString cp(char32_t c)
{
    QString s;
    append_code_point(s, c);
    return s;
}

}  // namespace

// Qt Test finds the private slots through the meta-object, so a new test only has to be declared
// here. A _data slot must keep the name of its test, or the test runs without its rows and QFETCH
// finds no values.
class TestText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows fix the order of attempts: valid UTF-8 is read as such; otherwise the whole text is
    // read as code page 1252; if a byte has no character there either, it is read as UTF-8 with
    // U+FFFD for the broken parts. Rows that aim at the last way therefore carry a 0x81 or another
    // such byte.
    void decode_text_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("plain ascii") << QByteArray("Regel eins") << u"Regel eins"_qs;
        // The literal is cut after the last escape because a hex escape takes in every hex digit
        // that follows: "\xBCfung" would read the f as part of the number. Other literals below
        // are cut for the same reason.
        QTest::newRow("utf8 umlaut") << QByteArray("Pr\xC3\xBC"
                                                   "fung")
                                     << u"Prüfung"_qs;
        QTest::newRow("utf8 astral") << QByteArray("a\xF0\x9F\x98\x80z") << u"a😀z"_qs;
        QTest::newRow("bom stripped") << QByteArray("\xEF\xBB\xBFHallo") << u"Hallo"_qs;
        // The mark is removed once, at the very start. The second one is ordinary text and stays
        // as U+FEFF.
        QTest::newRow("only the first bom stripped")
            << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << u"\uFEFFx"_qs;
        QTest::newRow("cp1252 umlaut") << QByteArray("Pr\xFC"
                                                     "fung")
                                       << u"Prüfung"_qs;
        QTest::newRow("cp1252 euro and quotes") << QByteArray("\x80 \x93x\x94 \x9F") << u"€ “x” Ÿ"_qs;
        // One bad byte decides for the whole text. C3 BC alone would be ü in UTF-8, but the FC
        // after it is invalid there, so all three bytes are read as code page 1252: Ã, ¼, ü.
        QTest::newRow("valid utf8 bytes in a cp1252 file") << QByteArray("\xC3\xBC\xFC") << u"Ã¼ü"_qs;
        QTest::newRow("cp1252 with crlf") << QByteArray("Pr\xFC\r\nx") << u"Prü\nx"_qs;
        // These five bytes have no character in code page 1252, and between two ASCII letters they
        // are not valid UTF-8 either, so both earlier attempts fail.
        for (const char undefined : {'\x81', '\x8D', '\x8F', '\x90', '\x9D'}) {
            // The cast to uchar comes first because char may be signed; 0x81 would otherwise widen
            // to 0xFFFFFF81 and spoil the row's name.
            QTest::addRow("byte %02X falls to replacement", unsigned(uchar(undefined)))
                << (QByteArray("a") + undefined + "b") << u"a\uFFFDb"_qs;
        }
        // Only the first two ways drop a byte order mark or never meet one; with replacements it
        // stays in the text as U+FEFF.
        QTest::newRow("replacement keeps the bom") << QByteArray("\xEF\xBB\xBF"
                                                                 "a\x81")
                                                   << u"\uFEFFa\uFFFD"_qs;
        QTest::newRow("replacement keeps valid utf8")
            << QByteArray("\xC3\xBC\x81\xF0\x9F\x98\x80") << u"ü\uFFFD😀"_qs;
        // FC alone would have made this ü by code page 1252. The 81 rules that out for the whole
        // text, so FC is judged as UTF-8, where it is invalid and becomes a replacement of its
        // own.
        QTest::newRow("cp1252 umlaut beside 81 is one replacement each")
            << QByteArray("Pr\xFC\x81") << u"Pr\uFFFD\uFFFD"_qs;
        // E2 82 is a correct start of a three-byte sequence that breaks off at b, so the two bytes
        // give one U+FFFD together and b survives. The final 81 gives the second one and also
        // keeps the text from being read as code page 1252.
        QTest::newRow("truncated three-byte sequence is one subpart") << QByteArray("a\xE2\x82"
                                                                                    "b\x81")
                                                                      << u"a\uFFFDb\uFFFD"_qs;
        QTest::newRow("truncated four-byte sequence is one subpart")
            << QByteArray("\xF0\x9F\x98x\x81") << u"\uFFFDx\uFFFD"_qs;
        QTest::newRow("truncated sequence at the end") << QByteArray("\x81\xE2\x82") << u"\uFFFD\uFFFD"_qs;
        // Here nothing groups: C0 can never start a valid sequence, so it is replaced alone, and
        // 80 and 81 are then stray trail bytes. Three bytes give three replacements.
        QTest::newRow("overlong two-byte lead") << QByteArray("\xC0\x80\x81") << u"\uFFFD\uFFFD\uFFFD"_qs;
        QTest::newRow("overlong three-byte form")
            << QByteArray("\xE0\x80\xAF\x81") << u"\uFFFD\uFFFD\uFFFD\uFFFD"_qs;
        // After ED only 80 to 9F may follow, since A0 and above would encode a surrogate. ED is
        // thus already broken at A0, and the three bytes give three replacements instead of one;
        // the 81 adds the fourth.
        QTest::newRow("encoded surrogate")
            << QByteArray("\xED\xA0\x80\x81") << u"\uFFFD\uFFFD\uFFFD\uFFFD"_qs;
        // F4 may be followed by 8F at most, as 90 would pass U+10FFFF. None of the four bytes can
        // be grouped, so with the 81 there are five replacements.
        QTest::newRow("beyond U+10FFFF")
            << QByteArray("\xF4\x90\x80\x80\x81") << u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"_qs;
        QTest::newRow("invalid lead bytes") << QByteArray("\xF5\xFF\x81") << u"\uFFFD\uFFFD\uFFFD"_qs;
        QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << u"a\nb\n"_qs;
        QTest::newRow("lone cr") << QByteArray("a\rb\r") << u"a\nb\n"_qs;
        // The first "\r" stands alone and the second belongs to the "\n", so there are two breaks,
        // neither one nor three.
        QTest::newRow("cr before crlf") << QByteArray("a\r\r\nb") << u"a\n\nb"_qs;
        QTest::newRow("lf before cr") << QByteArray("a\n\rb") << u"a\n\nb"_qs;
        // Decoding unifies only "\r\n" and "\r". Vertical tab, form feed and U+0085 (C2 85 in
        // UTF-8) pass through, although split_lines breaks at them later.
        QTest::newRow("other breaks untouched") << QByteArray("a\x0B"
                                                              "b\x0C"
                                                              "c\xC2\x85"
                                                              "d")
                                                << u"a\u000Bb\u000Cc\u0085d"_qs;
    }

    void decode_text()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, expected);
        // The namespace must be written out: inside the class the slot decode_text hides the
        // function of the same name. The same holds for the other tests named after what they
        // call.
        QCOMPARE(leitkern::decode_text(bytes), expected);
    }

    void decoding_in_blocks_matches_decoding_piece_by_piece()
    {
        // The decoder takes ASCII sixteen bytes at a time and unifies line ends as it goes;
        // texts pieced together at random put every kind of piece at every place of a block
        // (a "\r" as its last byte and the "\n" in the next one, say). Each piece decodes
        // on its own, so the expected text is the pieces' texts with the line ends unified.
        struct Piece {
            // A piece's text still has its own line ends. They cannot be unified here, because a
            // piece "\r" followed by a piece "\n" makes one break, not two.
            QByteArray bytes;
            QString text;
        };
        const QList<Piece> valid_pieces = {
            {"a", u"a"_qs},   {"Regel ", u"Regel "_qs}, {"\r", u"\r"_qs},
            {"\n", u"\n"_qs}, {"\r\n", u"\r\n"_qs},   {"\xC3\xA4", u"ä"_qs},
            {"\xE2\x82\xAC", u"€"_qs}, {"\xF0\x9F\x98\x80", u"😀"_qs}, {"0123456789abcdef", u"0123456789abcdef"_qs},
        };
        // 0x81 has no character in code page 1252, so a text that starts with it is read as
        // UTF-8 with replacements. It is a trail byte, so it is not a piece: it would end a
        // cut sequence.
        const QList<Piece> broken_pieces = {
            {"\xC3", u"\uFFFD"_qs}, {"\xE2\x82", u"\uFFFD"_qs},
            {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"_qs}, {"\xFF", u"\uFFFD"_qs},
        };
        // The fixed seed makes every run build the same texts, so a failure can be repeated.
        QRandomGenerator random(20261216);
        for (int round = 0; round < 3000; ++round) {
            // Odd rounds start with 0x81 and may draw broken pieces; even rounds hold valid UTF-8
            // only. The leading byte settles how the text is read, even if no broken piece happens
            // to be drawn.
            const bool broken = round % 2 == 1;
            QByteArray bytes = broken ? QByteArray("\x81") : QByteArray();
            QString expected = broken ? u"\uFFFD"_qs : QString();
            const int count = int(random.bounded(1, 40));
            for (int k = 0; k < count; ++k) {
                // The draw from the broken pieces happens about one time in four. Every piece of
                // either list starts with ASCII, a lead byte or FF, so it can never complete a
                // sequence that the piece before it left open.
                const QList<Piece>& pool = broken && random.bounded(4) == 0 ? broken_pieces : valid_pieces;
                const Piece& piece = pool[int(random.bounded(qsizetype(pool.size())))];
                bytes += piece.bytes;
                expected += piece.text;
            }
            // The pair must go first. Replacing "\r" first would turn "\r\n" into "\n\n" and count
            // one break twice.
            expected.replace(u"\r\n"_qs, u"\n"_qs);
            expected.replace(u'\r', u'\n');
            QCOMPARE(leitkern::decode_text(bytes), expected);
        }
    }

    void latin1_classes_are_the_unicode_classes()
    {
        // Words and digits below U+0100 come from a table; beyond ASCII it must say what
        // Qt's character tables say.
        for (char32_t c = 0; c < 0x100; ++c) {
            // ASCII needs its own rule because the underscore counts as a word character here,
            // while QChar::isLetterOrNumber says no to it.
            const bool ascii_word = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
            QCOMPARE(leitkern::text_core::word(c), c < 0x80 ? ascii_word : QChar::isLetterOrNumber(c));
            QCOMPARE(leitkern::text_core::digit(c), QChar::category(c) == QChar::Number_DecimalDigit);
        }
    }

    void surveyed_lines_are_the_lines()
    {
        // Lines are found eight units at a time with their survey gathered on the way;
        // random texts over every line break, the units near them (tab, U+001F, U+2027,
        // U+202A) and both sides of U+0100 must give the lines and surveys found one unit
        // at a time.
        const QList<char16_t> alphabet{u'a',   u'b',   u' ',   u'&',   u'\t',  0x00FF, 0x0100, 0x2192, 0x001F,
                                       u'\n',  u'\r',  0x000B, 0x000C, 0x001C, 0x001D, 0x001E, 0x0085, 0x2027,
                                       0x2028, 0x2029, 0x202A, 0xD83D, 0xDE00, u'x',   u'y',   u'z'};
        QRandomGenerator random(4711);
        for (int round = 0; round < 4000; ++round) {
            QString text;
            const int length = int(random.bounded(0, 70));
            for (int i = 0; i < length; ++i) {
                // Plain letters most of the time, so that whole blocks go without a break.
                const qsizetype pick = random.bounded(4) == 0 ? random.bounded(alphabet.size()) : random.bounded(3);
                // The small draw picks among the first three entries, u'a', u'b' and the blank, so
                // their place at the front of the list matters. One draw in four takes from the
                // whole list, breaks and lone surrogates included.
                text += QChar(alphabet[int(pick)]);
            }
            // The lines one unit at a time, with the survey of each.
            QStringList expected_lines;
            QList<leitkern::text_core::LineSurvey> expected_surveys;
            const auto expect = [&](QStringView line) {
                expected_lines << line.toString();
                // Joining all units by OR is enough to tell whether a line stays below U+0100: the
                // result has a bit from 0x100 upwards exactly when some unit has one. An empty
                // line leaves 0 and false, so it counts as Latin-1 without an ampersand.
                char16_t seen = 0;
                bool ampersand = false;
                for (const QChar c : line) {
                    seen |= c.unicode();
                    ampersand |= c == u'&';
                }
                expected_surveys.append({seen < 0x100, ampersand});
            };
            qsizetype start = 0;
            for (qsizetype i = 0; i < text.size(); ++i) {
                if (!leitkern::text_core::line_break(text[i].unicode()))
                    continue;
                expect(QStringView(text).sliced(start, i - start));
                // The "\n" of a pair is stepped over, so that start lands behind both units.
                // Otherwise it would be met as a break of its own and add an empty line.
                if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                    ++i;
                start = i + 1;
            }
            // Text after the last break is a line, but a break at the very end starts none: "a\n"
            // gives one line, and an empty text gives none.
            if (start < text.size())
                expect(QStringView(text).sliced(start));
            QStringList lines;
            QList<leitkern::text_core::LineSurvey> surveys;
            leitkern::text_core::for_each_surveyed_line(text, [&](QStringView line, leitkern::text_core::LineSurvey survey) {
                lines << line.toString();
                surveys << survey;
            });
            QCOMPARE(lines, expected_lines);
            // Comparing the lines first keeps the indexing in range: QCOMPARE leaves the test on a
            // mismatch, and each list of surveys grows together with its list of lines.
            for (qsizetype k = 0; k < lines.size(); ++k) {
                QCOMPARE(surveys[k].latin1, expected_surveys[k].latin1);
                QCOMPARE(surveys[k].ampersand, expected_surveys[k].ampersand);
            }
        }
    }

    void read_text_from_disk()
    {
        // One file covers both steps of reading: the byte order mark goes and "\r\n" becomes "\n".
        // A file that was never written must raise FileError, so that it cannot be mistaken for an
        // empty text.
        TempRoot root;
        const QString path = root.write(u"AGENTS.md"_qs, QByteArray("\xEF\xBB\xBF# Pr\xC3\xBC"
                                                                    "fung\r\n"));
        QCOMPARE(read_text(path), u"# Prüfung\n"_qs);
        QVERIFY_THROWS_EXCEPTION(FileError, read_text(root.file(u"fehlt.md"_qs)));
    }

    void write_text_round_trip_data()
    {
        // The rows use "\n" as their only line end. Reading unifies breaks, so a text holding "\r"
        // could not come back as it was written.
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("umlauts and astral") << u"# Überschrift\n- Regel 😀\n"_qs;
        QTest::newRow("no final break") << u"eins\nzwei"_qs;
        QTest::newRow("blank lines") << u"\n\nx\n\n"_qs;
    }

    void write_text_round_trip()
    {
        QFETCH(QString, text);
        TempRoot root;
        const QString path = root.file(u"notiz.md"_qs);
        write_text(path, text);
        // The bytes on disk depend on the platform, so the expectation is built with the line end
        // that platform::native_line_end gives. Checking the bytes before reading back matters,
        // because read_text would hide a wrong line end or an added byte order mark.
        QString expected_bytes = text;
        expected_bytes.replace(u'\n', platform::native_line_end());
        QCOMPARE(root.read(u"notiz.md"_qs), expected_bytes.toUtf8());
        QVERIFY(!root.read(u"notiz.md"_qs).startsWith("\xEF\xBB\xBF"));
        QCOMPARE(read_text(path), text);
    }

    void write_text_replaces_and_fails_loudly()
    {
        TempRoot root;
        // The old content is longer than the new one on purpose: if the file were overwritten
        // without being cut, the rest of the old sentence would follow "neu".
        const QString path = root.write(u"alt.md"_qs, QByteArray("eine lange alte Fassung\n"));
        write_text(path, u"neu"_qs);
        QCOMPARE(root.read(u"alt.md"_qs), QByteArray("neu"));
        // The folder "fehlt" does not exist. Writing must report that by FileError and not create
        // the folder or stay silent.
        QVERIFY_THROWS_EXCEPTION(FileError, write_text(root.file(u"fehlt/x.md"_qs), u"x"_qs));
    }

    void split_lines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Compare this with the row of a lone break: no text has no lines, while "\n" ends one
        // empty line. A break closes a line and does not open the next.
        QTest::newRow("empty text has no lines") << QString() << QStringList();
        QTest::newRow("one line without break") << u"a"_qs << QStringList{u"a"_qs};
        QTest::newRow("final break starts no line") << u"a\n"_qs << QStringList{u"a"_qs};
        QTest::newRow("only a break") << u"\n"_qs << QStringList{QString()};
        QTest::newRow("two final breaks") << u"a\n\n"_qs << QStringList{u"a"_qs, QString()};
        QTest::newRow("crlf is one break") << u"a\r\nb\r\n"_qs << QStringList{u"a"_qs, u"b"_qs};
        QTest::newRow("cr before crlf") << u"a\r\r\nb"_qs << QStringList{u"a"_qs, QString(), u"b"_qs};
        QTest::newRow("lf cr is two breaks") << u"a\n\rb"_qs << QStringList{u"a"_qs, QString(), u"b"_qs};
        QTest::newRow("lone cr at the end") << u"a\r"_qs << QStringList{u"a"_qs};
        // The characters at which split_lines breaks, more than the "\n" that decode_text
        // produces. The rows after the loop pin down near misses, such as U+001F, which is
        // whitespace but no break.
        const QList<std::pair<const char*, char16_t>> breaks = {
            {"lf", 0x0A},       {"cr", 0x0D},       {"vertical tab", 0x0B}, {"form feed", 0x0C},
            {"U+001C", 0x1C},   {"U+001D", 0x1D},   {"U+001E", 0x1E},       {"U+0085", 0x85},
            {"U+2028", 0x2028}, {"U+2029", 0x2029},
        };
        for (const auto& [name, c] : breaks)
            QTest::addRow("break at %s", name)
                << (u"a"_qs + QChar(c) + u"b"_qs) << QStringList{u"a"_qs, u"b"_qs};
        QTest::newRow("U+001F is no break") << u"a\u001Fb"_qs << QStringList{u"a\u001Fb"_qs};
        QTest::newRow("tab is no break") << u"a\tb"_qs << QStringList{u"a\tb"_qs};
    }

    void split_lines()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QCOMPARE(leitkern::split_lines(text), expected);
    }

    void character_classes_data()
    {
        // The code point is held as uint so that characters above U+FFFF fit. In the rows every
        // digit is also a word character, and no whitespace is one.
        QTest::addColumn<uint>("c");
        QTest::addColumn<bool>("space");
        QTest::addColumn<bool>("word");
        QTest::addColumn<bool>("digit");
        QTest::newRow("tab") << 0x09u << true << false << false;
        QTest::newRow("carriage return") << 0x0Du << true << false << false;
        QTest::newRow("U+001B is not whitespace") << 0x1Bu << false << false << false;
        QTest::newRow("U+001C") << 0x1Cu << true << false << false;
        QTest::newRow("U+001F") << 0x1Fu << true << false << false;
        QTest::newRow("blank") << 0x20u << true << false << false;
        QTest::newRow("U+0085") << 0x85u << true << false << false;
        QTest::newRow("no-break space") << 0xA0u << true << false << false;
        QTest::newRow("ogham space") << 0x1680u << true << false << false;
        QTest::newRow("hair space") << 0x200Au << true << false << false;
        QTest::newRow("zero width space is not whitespace") << 0x200Bu << false << false << false;
        QTest::newRow("narrow no-break space") << 0x202Fu << true << false << false;
        QTest::newRow("ideographic space") << 0x3000u << true << false << false;
        QTest::newRow("byte order mark") << 0xFEFFu << false << false << false;
        QTest::newRow("mongolian vowel separator") << 0x180Eu << false << false << false;
        QTest::newRow("underscore") << uint('_') << false << true << false;
        QTest::newRow("hyphen") << uint('-') << false << false << false;
        QTest::newRow("ascii digit") << uint('7') << false << true << true;
        QTest::newRow("sharp s") << 0xDFu << false << true << false;
        QTest::newRow("arabic-indic digit") << 0x0661u << false << true << true;
        QTest::newRow("fullwidth digit") << 0xFF11u << false << true << true;
        // Word characters include numbers of any kind, but digits must be decimal digits.
        // Superscript two and the roman numeral are therefore words without being digits.
        QTest::newRow("superscript two is a number, no digit") << 0xB2u << false << true << false;
        QTest::newRow("roman numeral one") << 0x2160u << false << true << false;
        QTest::newRow("astral letter") << 0x1D400u << false << true << false;
        QTest::newRow("astral digit") << 0x1D7CEu << false << true << true;
        // This row explains results further down: lowering İ gives i and U+0307, and since the dot
        // is no word character, normalize_line drops it and slugify turns it into a hyphen.
        QTest::newRow("combining dot is no word character") << 0x0307u << false << false << false;
        QTest::newRow("euro sign") << 0x20ACu << false << false << false;
        QTest::newRow("emoji") << 0x1F600u << false << false << false;
    }

    void character_classes()
    {
        QFETCH(uint, c);
        QFETCH(bool, space);
        QFETCH(bool, word);
        QFETCH(bool, digit);
        QCOMPARE(is_space(c), space);
        QCOMPARE(is_word_char(c), word);
        QCOMPARE(is_digit_char(c), digit);
    }

    void trim_and_count_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("trimmed");
        // The length is that of the untrimmed text, in code points. In the row " 😀a " that is 4
        // (blank, emoji, a, blank), although the string has 5 UTF-16 units and the trimmed text
        // only 2 code points.
        QTest::addColumn<qsizetype>("length");
        QTest::newRow("nothing to trim") << u"abc"_qs << u"abc"_qs << qsizetype(3);
        QTest::newRow("exotic whitespace trimmed")
            << u"\u0085\u001C x \u3000\u00A0"_qs << u"x"_qs << qsizetype(7);
        QTest::newRow("zero width space stays") << u"\u200Bx"_qs << u"\u200Bx"_qs << qsizetype(2);
        QTest::newRow("astral counts once") << u" 😀a "_qs << u"😀a"_qs << qsizetype(4);
        QTest::newRow("only whitespace") << u" \t "_qs << QString() << qsizetype(3);
    }

    void trim_and_count()
    {
        QFETCH(QString, text);
        QFETCH(QString, trimmed);
        QFETCH(qsizetype, length);
        QCOMPARE(trim_space(text), trimmed);
        QCOMPARE(code_point_count(text), length);
    }

    void lower_text_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("ascii and umlauts") << u"ÄÖÜ Straße ABC"_qs << u"äöü straße abc"_qs;
        // Lowering can make a text longer, here by one character, so a caller must not assume that
        // positions in the text stay the same.
        QTest::newRow("dotted capital I becomes two characters") << u"İstanbul"_qs << u"i\u0307stanbul"_qs;
        QTest::newRow("capital sharp s") << u"\u1E9E"_qs << u"ß"_qs;
        QTest::newRow("kelvin sign") << u"\u212A"_qs << u"k"_qs;
        QTest::newRow("astral capital") << cp(0x10400) << cp(0x10428);
        // Capital sigma becomes ς if a cased letter stands before it and none after it, and σ
        // otherwise. Characters that the rule ignores, such as apostrophe, full stop and combining
        // accents, are skipped in both directions: in ΑΣ'Α the search finds the second Α behind
        // the apostrophe, so the sigma is not final.
        QTest::newRow("word-final sigma") << u"ΟΔΟΣ"_qs << u"οδος"_qs;
        QTest::newRow("word-initial sigma") << u"ΣΑ"_qs << u"σα"_qs;
        QTest::newRow("lone sigma") << u"Σ"_qs << u"σ"_qs;
        QTest::newRow("sigma before blank") << u"ΑΣ Β"_qs << u"ας β"_qs;
        QTest::newRow("sigma before full stop") << u"ΑΣ."_qs << u"ας."_qs;
        QTest::newRow("sigma inside a word with apostrophe") << u"ΑΣ'Α"_qs << u"ασ'α"_qs;
        // Skipping also works backwards: the full stop is passed over, Α is found before it and
        // nothing follows, so the sigma is final.
        QTest::newRow("sigma after ignorable full stop") << u"Α.Σ"_qs << u"α.ς"_qs;
        QTest::newRow("sigma with combining accent") << u"ΑΣ\u0301"_qs << u"ας\u0301"_qs;
        QTest::newRow("double sigma") << u"ΑΣΣ"_qs << u"ασς"_qs;
        // A digit is neither cased nor ignored. It ends the search without counting as a letter,
        // so the sigma before it is final.
        QTest::newRow("sigma before digit") << u"ΑΣ1"_qs << u"ας1"_qs;
        // U+1F130 has no lower-case form, yet it counts as cased. A check that asked only whether
        // lowering changes a character would miss it and give σ.
        QTest::newRow("sigma after squared capital without mapping")
            << (cp(0x1F130) + u"Σ"_qs) << (cp(0x1F130) + u"ς"_qs);
    }

    void lower_text()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(leitkern::lower_text(text), expected);
    }

    void lower_text_agrees_with_lowering_code_points()
    {
        // Text without dotted capital I and capital sigma is lowered a character at a time;
        // for every character of the first three planes, beside ASCII and Latin-1 letters,
        // and for lone surrogates, that must be what lowering its code points gives.
        QStringList texts;
        for (char32_t c = 0x100; c < 0x30000; ++c) {
            // Surrogates are left out here because they are no characters of their own; they
            // follow below as single units. İ and Σ are in the range, so the general way is
            // compared as well.
            if (!QChar::isSurrogate(c))
                texts << u"Ab\u00C4"_qs + QString::fromUcs4(&c, 1) + u"Z"_qs;
        }
        // Makes a string of one raw unit, even a surrogate without its partner. The texts put such
        // units at the start, the end and beside real pairs: in D801 D801 DC00 the first is alone
        // and the other two form U+10400, which must still be lowered.
        const auto unit = [](char16_t u) { return QString(QChar(u)); };
        texts << u"a"_qs + unit(0xD800) + u"b"_qs << u"a"_qs + unit(0xDC00) << unit(0xDBFF)
              << u"x"_qs + unit(0xD801) << unit(0xDC01) + cp(0x10400)
              << unit(0xD801) + unit(0xD801) + unit(0xDC00);
        for (const QString& text : texts) {
            // Declared inside the loop because append_lower adds to what the string already holds.
            std::u32string expected;
            leitkern::text_core::append_lower(leitkern::text_core::to_code_points(text), expected);
            QVERIFY2(leitkern::lower_text(text) == leitkern::text_core::from_code_points(expected),
                     qPrintable(text.toUtf8().toHex()));
        }
    }

    void html_unescape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("no reference") << u"a & b"_qs << u"a & b"_qs;
        QTest::newRow("named with semicolon") << u"&lt;&gt;&amp;&copy;"_qs << u"<>&©"_qs;
        QTest::newRow("upper-case name") << u"&AMP;"_qs << u"&"_qs;
        // A set of old names is known without the semicolon. Newer ones such as hellip need it and
        // otherwise stay as written.
        QTest::newRow("legacy name without semicolon") << u"&copy 2026"_qs << u"© 2026"_qs;
        QTest::newRow("legacy name at the end") << u"x &amp"_qs << u"x &"_qs;
        // Without an exact match the longest known name at the start of the run counts, and the
        // rest stays as text: "&notit;" gives ¬ and "it;". In the next row "&notin;" is itself a
        // name, so it wins over the shorter "not".
        QTest::newRow("legacy prefix of a longer run") << u"&ampx &notit;"_qs << u"&x ¬it;"_qs;
        QTest::newRow("longer name wins") << u"&notin;"_qs << u"∉"_qs;
        QTest::newRow("modern name needs semicolon") << u"&hellip &hellip;"_qs << u"&hellip …"_qs;
        QTest::newRow("unknown name stays") << u"&unbekannt;"_qs << u"&unbekannt;"_qs;
        // The text is passed over once. The & that comes out of "&amp;" is not joined with the
        // "lt;" behind it, or text that was escaped twice would lose both layers.
        QTest::newRow("no double decoding") << u"&amp;lt;"_qs << u"&lt;"_qs;
        QTest::newRow("two characters") << u"&NotEqualTilde;"_qs << u"\u2242\u0338"_qs;
        QTest::newRow("astral named") << u"&Afr;"_qs << cp(0x1D504);
        QTest::newRow("ampersand before reference") << u"&&amp;"_qs << u"&&"_qs;
        QTest::newRow("umlauts") << u"Gr&ouml;&szlig;e"_qs << u"Größe"_qs;
        QTest::newRow("decimal") << u"&#65;&#66"_qs << u"AB"_qs;
        QTest::newRow("hexadecimal") << u"&#x41;&#X42g"_qs << u"ABg"_qs;
        QTest::newRow("astral numeric") << u"&#x1F600;"_qs << u"😀"_qs;
        // Numbers from 0x80 to 0x9F are read as code page 1252 where it has a character, so 0x80
        // becomes € and not a control character. 0x81 has none there and stays U+0081.
        QTest::newRow("0x80 is the euro sign") << u"&#x80;&#128;"_qs << u"€€"_qs;
        QTest::newRow("0x9F") << u"&#x9F;"_qs << u"Ÿ"_qs;
        QTest::newRow("unmapped 0x81 kept") << u"&#x81;"_qs << u"\u0081"_qs;
        QTest::newRow("zero") << u"&#0;"_qs << u"\uFFFD"_qs;
        QTest::newRow("surrogate") << u"&#xD800;"_qs << u"\uFFFD"_qs;
        QTest::newRow("beyond the code space") << u"&#x110000;"_qs << u"\uFFFD"_qs;
        // The number does not fit into 64 bits. It must be seen as beyond the code space and not
        // wrap round to some valid character; all its digits and the semicolon are used up, and x
        // remains.
        QTest::newRow("huge number") << u"&#99999999999999999999999;x"_qs << u"\uFFFDx"_qs;
        QTest::newRow("control kept") << u"&#1;"_qs << u"\u0001"_qs;
        QTest::newRow("noncharacter kept") << u"&#xFFFF;"_qs << u"\uFFFF"_qs;
        // A reference without a single digit is none, and its characters are kept exactly as they
        // are.
        QTest::newRow("no digits") << u"&#; &#x; &#xg;"_qs << u"&#; &#x; &#xg;"_qs;
        QTest::newRow("no-break space") << u"a&nbsp;b"_qs << u"a\u00A0b"_qs;
    }

    void html_unescape()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(leitkern::html_unescape(text), expected);
    }

    // The rows fix an order of steps: references are decoded first, letters are lowered,
    // whitespace runs collapse to one blank, and a leading run of marks, digits and blanks goes
    // together with the characters that are not kept. Changing the order changes stored or
    // compared forms, as the rows with two blanks and with İ show.
    void normalize_line_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("bullet with bold and code span") << u"- **Wichtig:** Nutze `AGENTS.md` für Regeln!"_qs
                                                        << u"wichtig: nutze agents.md für regeln"_qs;
        // Two blanks remain because runs are collapsed before the & between them is deleted. They
        // are not collapsed again, so this form differs from that of "Projekt Co.".
        QTest::newRow("ampersand leaves two blanks") << u"Projekt & Co."_qs << u"projekt  co."_qs;
        QTest::newRow("heading with list number") << u"## 1. Einleitung"_qs << u"einleitung"_qs;
        QTest::newRow("only marks") << u"## 1.2:"_qs << QString();
        // The leading run may mix marks, blanks and digits in any order. Digits behind the first
        // other character stay, as the row with 42 shows.
        QTest::newRow("mixed leading run") << u"#*-.: 3 x"_qs << u"x"_qs;
        QTest::newRow("non-ascii digits in leading run") << u"١٢ Regel"_qs << u"regel"_qs;
        QTest::newRow("digits later stay") << u"Regel 42"_qs << u"regel 42"_qs;
        QTest::newRow("whitespace runs collapse") << u"a \t\u00A0\u001F b"_qs << u"a b"_qs;
        QTest::newRow("zero width space deleted") << u"a\u200Bb"_qs << u"ab"_qs;
        QTest::newRow("unclosed backtick") << u"nutze `x"_qs << u"nutze x"_qs;
        QTest::newRow("empty code span") << u"a `` b"_qs << u"a  b"_qs;
        QTest::newRow("allowed punctuation kept")
            << u"C:\\Pfad/Datei.md 50% mail@x.de a-b"_qs << u"c:\\pfad/datei.md 50% mail@x.de a-b"_qs;
        QTest::newRow("other punctuation deleted")
            << u"Regel (wichtig), bitte!"_qs << u"regel wichtig bitte"_qs;
        QTest::newRow("underscore is a word character") << u"snake_case"_qs << u"snake_case"_qs;
        QTest::newRow("named references")
            << u"&Uuml;bersicht f&uuml;r Regeln"_qs << u"übersicht für regeln"_qs;
        // After one round of decoding the text is "&lt;". It is not decoded again; & and ; are
        // deleted as punctuation, which leaves "lt".
        QTest::newRow("decoded ampersand then deleted") << u"&amp;lt;"_qs << u"lt"_qs;
        // Decoding comes before the leading run is removed, so a hyphen written as a reference
        // counts as a mark like a plain one.
        QTest::newRow("decoded hyphen is a bullet") << u"&#x2d; Punkt"_qs << u"punkt"_qs;
        QTest::newRow("decoded no-break space collapses") << u"A&nbsp; B"_qs << u"a b"_qs;
        QTest::newRow("legacy copy deleted as symbol") << u"&copy Firma"_qs << u"firma"_qs;
        // The 5 and its blank go with the leading run and the euro sign goes as a symbol. The
        // blank behind the sign must not be left at the front.
        QTest::newRow("euro reference deleted as symbol") << u"5 &#x80; Preis"_qs << u"preis"_qs;
        QTest::newRow("null reference deleted") << u"x&#0;y"_qs << u"xy"_qs;
        // Lowering must come before the deletion. İ itself is a letter and would be kept; only its
        // lowered form i and U+0307 has a separate dot that can be dropped.
        QTest::newRow("dotted capital I loses its dot") << u"İstanbul"_qs << u"istanbul"_qs;
        QTest::newRow("greek final sigma") << u"ΟΔΟΣ ΚΑΙ"_qs << u"οδος και"_qs;
        QTest::newRow("astral letter kept, emoji deleted")
            << (cp(0x1D400) + u"b 😀 c"_qs) << (cp(0x1D400) + u"b  c"_qs);
        QTest::newRow("capital umlauts lowered") << u"ÄRGER ÜBER ÖL"_qs << u"ärger über öl"_qs;
    }

    void normalize_line()
    {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(leitkern::normalize_line(line), expected);
    }

    void every_way_to_the_normal_form_agrees()
    {
        // Lines below U+0100 take the shortest way (bytes, when marking lines), other lines
        // without surrogates, dotted capital I and capital sigma a shorter one, all others
        // the general one. An astral letter at the end sends a line the general way and
        // only adds itself; a plain "Ā" sends a Latin-1 line the middle way.
        const QString astral = cp(0x1D400);
        // Every unit below U+0100 is tried, then a choice beyond it: letters with unusual
        // lower-case forms, dashes, quotation marks, wide and narrow blanks, digits and characters
        // of no width.
        QList<char16_t> chars;
        for (char16_t c = 0; c < 0x100; ++c)
            chars << c;
        chars << 0x0100 << 0x017F << 0x1E9E << 0x212A << 0x2126 << 0x201E << 0x201C << 0x2013 << 0x2192
              << 0x2000 << 0x2009 << 0x202F << 0x3000 << 0x0391 << 0x03C3 << 0x03C2 << 0x0416 << 0x0345
              << 0x1F88 << 0xFF21 << 0x2160 << 0x24B6 << 0x0660 << 0xFEFF << 0x200B;
        for (const char16_t c : chars) {
            const QString line = u"a"_qs + QChar(c) + u"B `X y` z"_qs;
            const QString normal = leitkern::normalize_line(line);
            // The added letter has no lower-case form and is kept by normalize_line, so the rest
            // of the form must be the same as without it.
            QCOMPARE(leitkern::normalize_line(line + astral), normal + astral);
            std::string latin1;
            std::u32string points;
            // The survey is given by hand and must be true of the line. That is easy here, as c is
            // the only character in it that can be an ampersand or lie beyond Latin-1. The result
            // tells which output to use: true for the bytes in latin1, false for the code points
            // in points.
            const bool as_latin1 = leitkern::text_core::normal_form_latin1_or_points(line, leitkern::text_core::LineSurvey{c < 0x100, c == u'&'}, latin1, points);
            // Quotation marks and dashes beyond Latin-1 vanish from the form, so the bytes hold it.
            const bool dropped_beyond = c == 0x201E || c == 0x201C || c == 0x2013 || c == 0x200B;
            // An ampersand rules out the byte way even in a Latin-1 line, since it may begin a
            // reference.
            QCOMPARE(as_latin1, (c < 0x100 && c != u'&') || dropped_beyond);
            std::u32string made = points;
            if (as_latin1) {
                made.clear();
                for (const char byte : latin1)
                    made += char32_t(static_cast<unsigned char>(byte));
            }
            QVERIFY(made == leitkern::text_core::to_code_points(normal));
            if (c < 0x100)
                QCOMPARE(leitkern::normalize_line(line + u"Ā"_qs), normal + u"ā"_qs);
        }
        // × and ÷ are symbols and vanish, leaving the three blanks around them. The soft hyphen at
        // the end vanishes too, and the blank before it is trimmed.
        QCOMPARE(leitkern::normalize_line(u"ÀÞ µ ÿ × ÷ ß \u00AD"_qs), u"àþ µ ÿ   ß"_qs);
        QCOMPARE(leitkern::normalize_line(u"„ZITAT“ – ΑΒΓ ẞ K"_qs), u"zitat  αβγ ß k"_qs);
    }

    void bytes_and_code_points_give_the_same_normal_form()
    {
        // Latin-1 lines make their normal form as bytes when lines are marked, and as code
        // points elsewhere; both must agree for every character in every neighbourhood.
        QRandomGenerator random(20261218);
        const QString common = u"aZ09 ._-:/`Äöüß\u00C0\u00DE\u00DF\u00D7\u00F7\u00FF"_qs;
        for (int round = 0; round < 20000; ++round) {
            QString line;
            for (int k = int(random.bounded(0, 40)); k > 0; --k) {
                // Three draws in four come from the common characters, so that words, marks and
                // blanks form real neighbourhoods. The rest is any unit from 1 to 255, as the
                // upper bound is exclusive.
                line += random.bounded(4) == 0 ? QChar(char16_t(random.bounded(1, 256)))
                                               : common[random.bounded(common.size())];
            }
            std::string latin1;
            std::u32string points;
            // A line whose form comes as code points, one with an ampersand for example, offers no
            // bytes to compare and is passed over.
            if (!leitkern::text_core::normal_form_latin1_or_points(line, leitkern::text_core::survey(line),
                                                                   latin1, points))
                continue;
            std::u32string widened;
            for (const char byte : latin1)
                widened += char32_t(static_cast<unsigned char>(byte));
            leitkern::text_core::normal_form(line, points);
            QVERIFY2(widened == points, qPrintable(line));
        }
    }

    void every_character_amid_words_gives_the_same_normal_form_as_bytes()
    {
        // Each Latin-1 character and a few beyond (marks the form drops, others it keeps or
        // lowers with context) at every place of a line of words, alone and beside a blank,
        // and every General Punctuation character in one line: the byte way, where taken,
        // agrees with the code points.
        QList<char16_t> chars;
        for (char16_t c = 1; c < 0x100; ++c)
            chars << c;
        chars << 0x2010 << 0x2013 << 0x2014 << 0x2019 << 0x201C << 0x201E << 0x2026 << 0x2009 << 0x2028
              << 0x2160 << 0x212A << 0x0130 << 0x03A3;
        // The words hold the punctuation that the normal form keeps, capitals, and letters beyond
        // ASCII. The places 0 to 19 used below run from before the first letter to just before the
        // k.
        const QString plain = u"Ab c-D.e/F:g_H\\i%J@k äÖ ßÿ Z9 tail of it"_qs;
        // True also means that the byte way was not taken, so such a line passes without a
        // comparison. A change that sends more lines to the code points would thus make this test
        // weaker without failing it.
        const auto agree = [](const QString& line) {
            std::string latin1;
            std::u32string points;
            if (!leitkern::text_core::normal_form_latin1_or_points(line, leitkern::text_core::survey(line),
                                                                   latin1, points))
                return true;
            leitkern::text_core::normal_form(line, points);
            std::u32string widened;
            for (const char byte : latin1)
                widened += char32_t(static_cast<unsigned char>(byte));
            return widened == points;
        };
        for (const char16_t c : chars) {
            for (int at = 0; at < 20; ++at) {
                // The blank on either side makes runs with the blanks already in the line, and
                // with a dropped character between them the two blanks must both stay.
                for (const QString& with :
                     QStringList{QString(QChar(c)), QChar(c) + u" "_qs, u" "_qs + QChar(c)}) {
                    // insert changes the string it is called on, so it works on a copy and plain
                    // stays the same for the next place.
                    const QString line = QString(plain).insert(at, with);
                    QVERIFY2(agree(line), qPrintable(line));
                }
            }
        }
        QString punctuation = u"Text "_qs;
        // The range runs to U+20FF, so currency signs such as U+20AC are in the line too. The two
        // blanks after each w add whitespace runs that have to collapse.
        for (char16_t c = 0x2000; c < 0x2100; ++c)
            punctuation += QChar(c) + u"w  "_qs;
        QVERIFY(agree(punctuation));
    }

    void lowering_a_line_as_it_is_read_matches_lowering_its_code_points()
    {
        // Latin-1 lines are lowered through a table, all others through the code points.
        QString latin1;
        for (char16_t c = 1; c < 0x100; ++c)
            latin1 += QChar(c);
        for (const QString& line : QStringList{latin1, latin1 + u"ΣΑΣ İ"_qs, u"ΟΔΟΣ"_qs + cp(0x1D400)}) {
            std::u32string direct;
            std::u32string by_points;
            // The two calls use different overloads: one reads the line's units directly, the
            // other takes code points. The line with İ also checks that both grow by the added
            // dot.
            leitkern::text_core::append_lower(QStringView(line), direct);
            leitkern::text_core::append_lower(leitkern::text_core::to_code_points(line), by_points);
            QVERIFY(direct == by_points);
        }
        // A lowered Latin-1 character must stay below U+0100, or it could not be kept in the
        // single byte that the byte form has for it.
        for (char32_t c = 0; c < 0x100; ++c)
            QVERIFY(leitkern::text_core::latin1_lower()[c] < 0x100);
    }

    void meaningful_lines_data()
    {
        QTest::addColumn<QString>("text");
        // A line enters if it is a heading, a bullet or has at least 32 characters, and if its
        // normal form has at least 14. Long lines that begin with "Stand:" or "Ausgewertet" are
        // left out unless they are a heading or a bullet. Lines inside code fences never count.
        QTest::addColumn<QList<MeaningfulLine>>("expected");
        QTest::newRow("empty") << QString() << QList<MeaningfulLine>{};
        // 31 characters, 32 bytes in UTF-8.
        QTest::newRow("31 characters ignored")
            << u"Alle Aenderungen werden geprüft"_qs << QList<MeaningfulLine>{};
        // The emoji takes two UTF-16 units, so the string's size is 32 while it has 31 characters.
        // Counting units would let the line in.
        QTest::newRow("31 characters with astral ignored")
            << u"Alle Aenderungen werden gepr😀ft"_qs << QList<MeaningfulLine>{};
        QTest::newRow("32 characters considered")
            << u"Alle Aenderungen werden geprüft!"_qs
            << QList<MeaningfulLine>{
                   ml(1, u"Alle Aenderungen werden geprüft!"_qs, u"alle aenderungen werden geprüft"_qs)};
        QTest::newRow("stand line is not rule-like")
            << u"Stand: 2026-06-05 - alles geprüft und freigegeben"_qs << QList<MeaningfulLine>{};
        QTest::newRow("stand in upper case is not rule-like")
            << u"STAND: 2026-06-05 - alles geprüft und freigegeben"_qs << QList<MeaningfulLine>{};
        // Long s is already lower case and stays as it is, so the line does not begin with
        // "stand". Comparing by case folding would treat it as s and leave the line out.
        QTest::newRow("long s does not lower to s")
            << u"ſtand: 2026-06-05 - alles geprüft und freigegeben"_qs
            << QList<MeaningfulLine>{ml(1, u"ſtand: 2026-06-05 - alles geprüft und freigegeben"_qs,
                                        u"ſtand: 2026-06-05 - alles geprüft und freigegeben"_qs)};
        QTest::newRow("ausgewertet line is not rule-like")
            << u"Ausgewertet wurden 12 Dateien aus 3 Projekten"_qs << QList<MeaningfulLine>{};
        // The normal form begins with "stand:" and the line still enters, so the exclusion looks
        // at the line as written and not at its normal form.
        QTest::newRow("stand as bullet enters")
            << u"- Stand: 2026-06-05 - alles geprüft und freigegeben"_qs
            << QList<MeaningfulLine>{ml(1, u"- Stand: 2026-06-05 - alles geprüft und freigegeben"_qs,
                                        u"stand: 2026-06-05 - alles geprüft und freigegeben"_qs)};
        QTest::newRow("stand as heading enters")
            << u"# Stand der Regeln"_qs
            << QList<MeaningfulLine>{ml(1, u"# Stand der Regeln"_qs, u"stand der regeln"_qs)};
        QTest::newRow("heading too short") << u"## 1. Einleitung"_qs << QList<MeaningfulLine>{};
        QTest::newRow("heading long enough")
            << u"## 2. Einleitung und Zweck"_qs
            << QList<MeaningfulLine>{ml(1, u"## 2. Einleitung und Zweck"_qs, u"einleitung und zweck"_qs)};
        QTest::newRow("normal form of 13 characters too short")
            << u"- abcdefghijklm"_qs << QList<MeaningfulLine>{};
        QTest::newRow("normal form of 14 characters enters")
            << u"- abcdefghijklmn"_qs
            << QList<MeaningfulLine>{ml(1, u"- abcdefghijklmn"_qs, u"abcdefghijklmn"_qs)};
        // Without whitespace after the hyphen this is plain text, and with 17 characters it is too
        // short for that.
        QTest::newRow("bullet needs whitespace after the mark")
            << u"-abcdefghijklmnop"_qs << QList<MeaningfulLine>{};
        QTest::newRow("asterisk bullet with tab")
            << u"*\tSternchen als Punkt"_qs
            << QList<MeaningfulLine>{ml(1, u"*\tSternchen als Punkt"_qs, u"sternchen als punkt"_qs)};
        // The number is 2 because the empty first line is counted. Numbers refer to the lines of
        // the text, not to the lines that were kept.
        QTest::newRow("text is the trimmed line")
            << u"\n   - Eingerückte Regel hier \u3000\n"_qs
            << QList<MeaningfulLine>{ml(2, u"- Eingerückte Regel hier"_qs, u"eingerückte regel hier"_qs)};
        QTest::newRow("fenced lines never appear")
            << u"```\n# Überschrift im Codeblock\n- Aufzählung im Codeblock\n```\n# Überschrift danach"_qs
            << QList<MeaningfulLine>{ml(5, u"# Überschrift danach"_qs, u"überschrift danach"_qs)};
        // A fence may be indented, name a language or have trailing blanks, and still opens or
        // closes the block. Lines inside are hidden but counted, so the heading has number 4.
        QTest::newRow("indented fence with language toggles")
            << u"  ```python\n# Kommentar im Codeblock\n```  \n# Überschrift danach"_qs
            << QList<MeaningfulLine>{ml(4, u"# Überschrift danach"_qs, u"überschrift danach"_qs)};
        QTest::newRow("unclosed fence hides the rest")
            << u"# Überschrift davor\n```\n# Überschrift danach"_qs
            << QList<MeaningfulLine>{ml(1, u"# Überschrift davor"_qs, u"überschrift davor"_qs)};
        QTest::newRow("form feed numbers lines")
            << u"# Erste Überschrift\f# Zweite Überschrift\n\n# Dritte Überschrift"_qs
            << QList<MeaningfulLine>{ml(1, u"# Erste Überschrift"_qs, u"erste überschrift"_qs),
                                     ml(2, u"# Zweite Überschrift"_qs, u"zweite überschrift"_qs),
                                     ml(4, u"# Dritte Überschrift"_qs, u"dritte überschrift"_qs)};
        QTest::newRow("line separator and crlf number lines")
            << u"x\u2028y\r\n# Dritte Überschrift"_qs
            << QList<MeaningfulLine>{ml(3, u"# Dritte Überschrift"_qs, u"dritte überschrift"_qs)};
    }

    void meaningful_lines()
    {
        QFETCH(QString, text);
        QFETCH(QList<MeaningfulLine>, expected);
        QCOMPARE(leitkern::meaningful_lines(text), expected);
    }

    void slugify_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("expected");
        // The text is lowered, and each run of characters other than a to z and 0 to 9 becomes one
        // hyphen. Umlauts are not spelled out, so ü separates like a blank.
        QTest::newRow("umlauts become hyphens")
            << u"Prüfbericht für AGENTS.md"_qs << 80 << u"pr-fbericht-f-r-agents-md"_qs;
        QTest::newRow("limit 11") << u"Prüfbericht für AGENTS.md"_qs << 11 << u"pr-fbericht"_qs;
        // The first twelve characters are "pr-fbericht-". Hyphens at the ends must therefore be
        // trimmed after the cut as well, which gives the same slug as a limit of 11.
        QTest::newRow("cut before a hyphen is trimmed")
            << u"Prüfbericht für AGENTS.md"_qs << 12 << u"pr-fbericht"_qs;
        // Nothing usable remains, so the fixed word "eintrag" stands in and a slug is never empty.
        // The row with limit zero shows that this word may be longer than the limit.
        QTest::newRow("only umlauts") << u"ÄÖÜ"_qs << 80 << u"eintrag"_qs;
        QTest::newRow("empty") << QString() << 80 << u"eintrag"_qs;
        QTest::newRow("limit zero") << u"abc"_qs << 0 << u"eintrag"_qs;
        QTest::newRow("hyphens at both ends") << u"--Hallo   Welt--"_qs << 80 << u"hallo-welt"_qs;
        QTest::newRow("digits kept") << u"Fehler 404: Seite"_qs << 80 << u"fehler-404-seite"_qs;
        // Lowering comes before the filter: the kelvin sign becomes an ASCII k and stays. İ
        // becomes i and a combining dot, and the dot turns into the hyphen of "i-stanbul".
        QTest::newRow("kelvin sign lowers to k") << u"\u212Aelvin"_qs << 80 << u"kelvin"_qs;
        QTest::newRow("dotted capital I") << u"İstanbul"_qs << 80 << u"i-stanbul"_qs;
        QTest::newRow("astral characters") << u"a😀b"_qs << 80 << u"a-b"_qs;
    }

    void slugify()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, expected);
        QCOMPARE(leitkern::slugify(text, limit), expected);
    }

    void slugify_default_limit()
    {
        // With no limit given, 100 characters are cut to 80. A text without hyphens shows the cut
        // itself, since nothing is trimmed afterwards.
        const QString slug = leitkern::slugify(QString(100, u'x'));
        QCOMPARE(slug, QString(80, u'x'));
    }

    void paths_in_json()
    {
        // The path has a blank and an umlaut, which must pass unchanged; only the separators take
        // the platform's form, and json_to_path has to undo that. No file of this name is needed.
        const QString path = QDir(u"/tmp/leitkern wurzel"_qs).filePath(u"Projekt Ä/AGENTS.md"_qs);
        QCOMPARE(path_to_json(path), QDir::toNativeSeparators(path));
        QCOMPARE(json_to_path(path_to_json(path)), path);
    }

    void long_line_passes()
    {
        // Passes that backtrack would take far too long on this; ours are linear.
        const QString backticks = QString(250000, u'`');
        QCOMPARE(leitkern::normalize_line(backticks), QString());
        QString mixed;
        // Mixes what each step has to search for: references without a semicolon, backticks and
        // final sigmas, 50,000 times in one line.
        for (int i = 0; i < 50000; ++i)
            mixed += u"&amp `a ΑΣ "_qs;
        QVERIFY(!leitkern::normalize_line(mixed).isEmpty());
        QString sigmas = u"Α"_qs;
        sigmas += QString(250000, u'Σ');
        // Both small sigmas take one unit like the capital, so the size must stay the same. The
        // long run makes each sigma look at its neighbours.
        QCOMPARE(leitkern::lower_text(sigmas).size(), sigmas.size());
    }
};

// No application object is created, which is enough because no test here needs an event loop. The
// generated file is included below it because a class with Q_OBJECT in a .cpp file has its
// meta-object code compiled in the same file.
QTEST_APPLESS_MAIN(TestText)
#include "tst_text.moc"
