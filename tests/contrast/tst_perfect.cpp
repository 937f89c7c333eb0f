/*
 * Checks how the text of an instruction file becomes a German rewrite with a fixed layout, first
 * for single lines and then for the whole output. clean_instruction_text is the reference for a
 * line; clean_as_view and clean_as_units are compared with it on table rows and on random lines.
 * The output tests build a record with record_with, pass it to perfect_instruction_text and
 * compare the middle part cut out by body_of, the opening built by preamble, or the complete text.
 * The final test compares the output for a stored sample with a stored result.
 */
#include "catalogue/catalogue.h"
#include "catalogue/text_core.h"
#include "contrast/perfect.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTest>

using namespace leitkern;

namespace {

const QString PREAMBLE_TAIL =
    QStringLiteral("Status: Nur GUI-/Web-Vorschau. Die Originaldatei wird dadurch nicht geaendert.\n"
                   "\n"
                   "## So soll Codex diese Datei anwenden\n");

// The leading newline is the empty line before the closing section. Because it belongs here, a
// body cut out by body_of ends with just the newline of its own last line.
const QString CLOSING = QStringLiteral(
    "\n"
    "## Umgang mit Unklarheiten\n"
    "- Bei Widerspruechen gegen leitkerne Regeln die Widerspruchsansicht nutzen.\n"
    "- Empfehlungen nur nach ausdruecklicher Bestaetigung ausfuehren.\n"
    "- Aenderungen an echten Dateien nur mit Sicherung und Rueckgaengig-Moeglichkeit speichern.\n");

// Path, title and group must match the literals in preamble, and the default project must match
// the "demo" in the expected fallback text.
InstructionRecord record_with(const QString& text, const QString& project = QStringLiteral("demo"))
{
    InstructionRecord record;
    record.path = QStringLiteral("E:\\codex\\demo\\AGENTS.md");
    record.title = QStringLiteral("AGENTS.md");
    record.project = project;
    record.group = QStringLiteral("Projekt-AGENTS");
    record.text = text;
    return record;
}

// The scope is printed twice, in the "Geltung" line and in the first bullet. The result ends right
// after the rules heading and its newline, so the next character belongs to the body.
QString preamble(const QString& scope)
{
    return QStringLiteral("PERFEKTE CODEX-FASSUNG FUER AGENTS.md\n\nQuelle: E:\\codex\\demo\\AGENTS.md\n") +
           QStringLiteral("Geltung: ") + scope + QStringLiteral("\nBereich: Projekt-AGENTS\n") +
           PREAMBLE_TAIL + QStringLiteral("- Behandle diese Datei als ") + scope +
           QStringLiteral(".\n- Nutze diese umformulierte Fassung als klare Arbeitsanweisung, nicht als "
                          "separate neue Quelldatei.\n- Wenn Originaltext und Vorschau voneinander "
                          "abweichen, bleibt der Originaltext bis zu einer bestaetigten Aenderung "
                          "massgeblich.\n\n## Ausfuehrbare Regeln aus der Datei\n");
}

// The body between the fixed opening and the fixed closing section.
QString body_of(const QString& perfect)
{
    const QString start = QStringLiteral("## Ausfuehrbare Regeln aus der Datei\n");
    const qsizetype from = perfect.indexOf(start) + start.size();
    const qsizetype to = perfect.lastIndexOf(CLOSING);
    // A missing heading makes indexOf return -1, so from is one less than start.size(); a heading
    // at position 0 gives exactly start.size() and is accepted. A missing closing section gives -1
    // for to, which is less than from. The marker returned in both cases matches no expected body,
    // so the row fails.
    if (from < start.size() || to < from)
        return QStringLiteral("<malformed>");
    return perfect.mid(from, to - from);
}

}  // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data fills the table for the
// slot of the same name, which then runs once per row.
class TestPerfect : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleaning_data();
    void cleaning();
    void cleaning_as_a_view_agrees();
    void marks_come_out_as_the_passes_take_them();
    void body_data();
    void body();
    void fallback_for_files_without_rules_data();
    void fallback_for_files_without_rules();
    void scope_phrase();
    void missing_title_uses_default();
    void golden_file();
};

void TestPerfect::cleaning_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("cleaned");

    QTest::newRow("hyphen bullet, outer space") << u"  - Regel  "_qs << u"Regel"_qs;
    QTest::newRow("asterisk bullet") << u"* Regel"_qs << u"Regel"_qs;
    QTest::newRow("bullet needs whitespace") << u"-Regel"_qs << u"-Regel"_qs;
    QTest::newRow("number with full stop") << u"1. Schritt"_qs << u"Schritt"_qs;
    QTest::newRow("number with parenthesis") << u"12) Schritt"_qs << u"Schritt"_qs;
    QTest::newRow("number without space stays") << u"1.Schritt"_qs << u"1.Schritt"_qs;
    QTest::newRow("other decimal digits are digits") << u"٣. Schritt"_qs << u"Schritt"_qs;
    QTest::newRow("no-break space counts as whitespace") << u"1.\u00a0Schritt"_qs << u"Schritt"_qs;
    QTest::newRow("heading level 2") << u"## Titel"_qs << u"Titel"_qs;
    QTest::newRow("heading level 6") << u"###### Titel"_qs << u"Titel"_qs;
    QTest::newRow("seven number signs stay") << u"####### Titel"_qs << u"####### Titel"_qs;
    QTest::newRow("number sign without space stays") << u"#Titel"_qs << u"#Titel"_qs;
    // Start marks go in the order bullet, number, heading, each at most once. Here all three are
    // removed, while in the next row the bullet stays because its turn is over before the heading
    // is cut.
    QTest::newRow("bullet, number and heading all go") << u"- 1. ## Alles"_qs << u"Alles"_qs;
    QTest::newRow("heading first keeps the bullet") << u"## - Kopf"_qs << u"- Kopf"_qs;
    QTest::newRow("two bullets lose one") << u"- - doppelt"_qs << u"- doppelt"_qs;
    QTest::newRow("code spans lose backticks") << u"`a` und `b c`"_qs << u"a und b c"_qs;
    // The first backtick is followed directly by another, so it encloses nothing and stays. The
    // second pairs with the one after "leer", both vanish, and the outer two are left.
    QTest::newRow("double backtick opens no span") << u"``leer`` x"_qs << u"`leer` x"_qs;
    QTest::newRow("unpaired backtick stays") << u"a ` b"_qs << u"a ` b"_qs;
    QTest::newRow("bold and underline vanish") << u"**fett** und __unter__"_qs << u"fett und unter"_qs;
    QTest::newRow("three asterisks leave one") << u"***"_qs << u"*"_qs;
    // QCOMPARE treats a null QString and an empty one as equal, so this row only demands that no
    // characters remain.
    QTest::newRow("two asterisks leave nothing") << u"**"_qs << QString();
    QTest::newRow("whitespace runs collapse") << u"a \t  b\u3000c"_qs << u"a b c"_qs;
    QTest::newRow("single underscores stay") << u"_kursiv_"_qs << u"_kursiv_"_qs;
    QTest::newRow("byte order mark after the bullet stays") << u"- \uFEFFabc"_qs << u"\uFEFFabc"_qs;
    QTest::newRow("byte order mark at the start stays") << u"\uFEFFabc"_qs << u"\uFEFFabc"_qs;
    QTest::newRow("byte order mark inside stays") << u"a\uFEFF b"_qs << u"a\uFEFF b"_qs;
}

void TestPerfect::cleaning()
{
    QFETCH(QString, line);
    QFETCH(QString, cleaned);
    QCOMPARE(clean_instruction_text(line), cleaned);
    // Lines that cleaning only cuts at the start may go over as a view of themselves.
    QStringView view;
    // A refusal is accepted here, and view is read only after success. That views are really taken
    // is checked by the next test.
    if (clean_as_view(text_core::trimmed(line), view))
        QCOMPARE(view.toString(), cleaned);
}

void TestPerfect::cleaning_as_a_view_agrees()
{
    // Random lines over the marks and the characters near them; wherever the view is
    // taken it must be the cleaned line, and it must be taken for plain rules.
    // Lines long enough to be looked at many units a step hold every whitespace
    // character beyond ASCII and their neighbours.
    const QList<char16_t> alphabet{u'-',   u'*',   u'#',   u'1',   u'9',   u'.',   u')',   u' ',   u'\t',
                                   u'`',   u'_',   u'a',   u'b',   0x00A0, 0x3000, 0x0661, 0x00E4, 0xFEFF,
                                   0xD83D, 0xDE00, 0x0085, 0x1680, 0x2000, 0x200A, 0x200B, 0x2028, 0x2029,
                                   0x202F, 0x205F, 0x007F, 0x001F, 0x00A1, 0x2FFF, 0xE000};
    // The fixed seed yields the same lines on every run, so a failure can be repeated.
    QRandomGenerator random(99);
    int views = 0;
    // A line is 1 to 13 units from the alphabet, up to two copies of a 17-unit phrase with 0 to 2
    // units cut off its front, and up to two more alphabet units. The upper limit of bounded is
    // exclusive, so the longest line has 13 + 34 + 2 = 49 units.
    for (int round = 0; round < 20000; ++round) {
        QString line;
        const int length = int(random.bounded(1, 14));
        for (int i = 0; i < length; ++i)
            line += QChar(alphabet[int(random.bounded(alphabet.size()))]);
        // Mostly plain words after the marks, so that the view is taken often.
        for (int i = int(random.bounded(0, 3)); i > 0; --i)
            line += u" Regel mit Äpfeln"_qs.sliced(int(random.bounded(0, 3)));
        for (int i = int(random.bounded(0, 3)); i > 0; --i)
            line += QChar(alphabet[int(random.bounded(alphabet.size()))]);
        // Trimmed as the perfect text trims its lines (Qt's own trimming keeps U+001F).
        const QStringView stripped = text_core::trimmed(line);
        std::u16string units;
        // The alphabet holds both halves of a surrogate pair as separate entries, so lone halves
        // occur as well as pairs. clean_as_units must refuse a line with either and accept every
        // other line; units is compared only after it accepts.
        const bool has_surrogate = line.contains(QChar(0xD83D)) || line.contains(QChar(0xDE00));
        QCOMPARE(clean_as_units(stripped, units), !has_surrogate);
        if (!has_surrogate)
            QCOMPARE(QStringView(units.data(), qsizetype(units.size())).toString(), clean_instruction_text(line));
        QStringView view;
        if (!clean_as_view(stripped, view))
            continue;
        ++views;
        QCOMPARE(view.toString(), clean_instruction_text(line));
    }
    // Without this count the loop would also pass if clean_as_view refused every line, since
    // refused rounds skip the comparison.
    QVERIFY(views > 1000);
    QStringView view;
    // The single underscore and the single asterisks are not marks that cleaning removes, so only
    // the start is cut and a view suffices. The view may point into the argument; a literal lives
    // long enough for the comparison below.
    QVERIFY(clean_as_view(u"- 12. ### Regel mit Äpfeln, snake_case und *einem* Stern", view));
    QCOMPARE(view.toString(), u"Regel mit Äpfeln, snake_case und *einem* Stern"_qs);
}

// Backtick, asterisk and underscore are listed twice, so half of the draws are marks and rows of
// them are frequent.
void TestPerfect::marks_come_out_as_the_passes_take_them()
{
    // Code spans and pairs of asterisks and underscores are found first and the line is
    // copied around them once; the passes one after the other are the reference. Rows of
    // marks, marks that meet once a span is gone, and blocks long enough to be searched
    // eight units a step.
    const QList<char16_t> alphabet{u'`', u'`', u'*', u'*', u'_', u'_', u'a', u' ', u':', u'-', u'#', u'1'};
    QRandomGenerator random(20261216);
    for (int round = 0; round < 50000; ++round) {
        QString line;
        for (int i = int(random.bounded(1, 40)); i > 0; --i)
            line += QChar(alphabet[int(random.bounded(alphabet.size()))]);
        std::u16string units;
        // The line is passed untrimmed, unlike in the test above, so outer spaces must be handled
        // by the call itself. No surrogates can occur here, hence a refusal is a failure.
        QVERIFY(clean_as_units(line, units));
        QVERIFY2(QStringView(units.data(), qsizetype(units.size())) == clean_instruction_text(line),
                 qPrintable(line));
    }
}

// Expected bodies begin directly after the newline of the rules heading, so a leading newline
// stands for an empty line.
void TestPerfect::body_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("body");

    QTest::newRow("heading gets an empty line and ###")
        << u"## Titel\n- Regel"_qs << u"\n### Titel\n- Regel\n"_qs;
    QTest::newRow("numbered and plain lines become bullets")
        << u"1) Eins\nText\n* Stern"_qs << u"- Eins\n- Text\n- Stern\n"_qs;
    QTest::newRow("number without space keeps its number") << u"2.Zwei"_qs << u"- 2.Zwei\n"_qs;
    // A leading number sign decides that the line is a heading, but cleaning decides what is
    // stripped. Neither seven signs nor a sign without a space is removed, so they reappear after
    // the added "###".
    QTest::newRow("any number sign line is a heading")
        << u"####### sieben\n#x"_qs << u"\n### ####### sieben\n\n### #x\n"_qs;
    QTest::newRow("empty line before an opening fence, none after the closing one")
        << u"- a\n```\ncode\n```\n- b"_qs << u"- a\n\n```\ncode\n```\n- b\n"_qs;
    // A heading puts an empty line before itself and none after, so the single one between heading
    // and fence comes from the fence.
    QTest::newRow("no second empty line before a fence after a heading")
        << u"# T\n```\nx\n```"_qs << u"\n### T\n\n```\nx\n```\n"_qs;
    QTest::newRow("indented fence keeps its indentation, blank lines inside stay empty")
        << u"  ```sh  \n  a  \n \t \n  ```"_qs << u"\n  ```sh\n  a\n\n  ```\n"_qs;
    // Backticks later on the line do not close the block again. "- innen" is therefore copied as
    // it stands, and the next fence line ends the block.
    QTest::newRow("fence with text on the same line opens a block")
        << u"```a```\n- innen\n```\n- aussen"_qs << u"\n```a```\n- innen\n```\n- aussen\n"_qs;
    QTest::newRow("tilde fences are ordinary lines") << u"~~~\nx\n~~~"_qs << u"- ~~~\n- x\n- ~~~\n"_qs;
    QTest::newRow("lines that clean to nothing are skipped") << u"**\n\n   \n- a"_qs << u"- a\n"_qs;
    QTest::newRow("CR LF, CR and line separators split lines")
        << u"a\r\nb\rc\u2028d\u0085e"_qs << u"- a\n- b\n- c\n- d\n- e\n"_qs;
    QTest::newRow("byte order marks at line starts and inside stay")
        << u"\uFEFFa\n- \uFEFFb\n# \uFEFFc\uFEFF"_qs << u"- \uFEFFa\n- \uFEFFb\n\n### \uFEFFc\uFEFF\n"_qs;
}

void TestPerfect::body()
{
    QFETCH(QString, text);
    QFETCH(QString, body);
    QCOMPARE(body_of(perfect_instruction_text(record_with(text))), body);
}

void TestPerfect::fallback_for_files_without_rules_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty file") << QString();
    QTest::newRow("only blank lines") << u"\n  \n\t\n"_qs;
    QTest::newRow("only lines that clean to nothing") << u"**\n  **  \n"_qs;
}

// The whole output is compared, which also fixes that no empty line stands between the rules
// heading and the fallback bullet.
void TestPerfect::fallback_for_files_without_rules()
{
    QFETCH(QString, text);
    const QString expected =
        preamble(u"projektlokale Anweisung fuer demo"_qs) +
        u"- Keine auswertbaren Regelzeilen gefunden; Originaldatei manuell pruefen.\n"_qs + CLOSING;
    QCOMPARE(perfect_instruction_text(record_with(text)), expected);
}

// The project alone selects the phrase: CENTRAL_PROJECT gives the root wording, while another name
// is appended to the local wording.
void TestPerfect::scope_phrase()
{
    const QString central = perfect_instruction_text(record_with(u"- a"_qs, CENTRAL_PROJECT));
    QVERIFY(central.startsWith(preamble(u"leitkerne Root-Anweisung"_qs)));
    const QString local = perfect_instruction_text(record_with(u"- a"_qs, u"kassenbuch"_qs));
    QVERIFY(local.startsWith(preamble(u"projektlokale Anweisung fuer kassenbuch"_qs)));
}

// Only the title has a substitute. An empty path and project print as nothing, which leaves the
// space after "Quelle:" and after "fuer" at the line ends.
void TestPerfect::missing_title_uses_default()
{
    InstructionRecord record;
    QVERIFY(perfect_instruction_text(record).startsWith(
        u"PERFEKTE CODEX-FASSUNG FUER Anweisungsdatei\n\nQuelle: \nGeltung: projektlokale Anweisung fuer \n"_qs));
}

void TestPerfect::golden_file()
{
    QFile source(QStringLiteral(LEITKERN_TEST_DATA "/perfect/sample.md"));
    QFile golden(QStringLiteral(LEITKERN_TEST_DATA "/perfect/sample.perfect.md"));
    // Opened without QIODevice::Text, so line endings are not translated. The stored result must
    // therefore use plain newlines, as the generated text does.
    QVERIFY(source.open(QIODevice::ReadOnly));
    QVERIFY(golden.open(QIODevice::ReadOnly));
    const QString perfect = perfect_instruction_text(record_with(QString::fromUtf8(source.readAll())));
    QCOMPARE(perfect, QString::fromUtf8(golden.readAll()));
    QVERIFY(perfect.endsWith(u"speichern.\n"_qs));
}

// Runs the tests without creating an application object, so the code under test must not depend on
// one. The moc include below is needed because the Q_OBJECT class is defined in a source file.
QTEST_APPLESS_MAIN(TestPerfect)
#include "tst_perfect.moc"
