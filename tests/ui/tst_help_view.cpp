/*
 * Checks how a small HTML dialect becomes text, character styles and block spacing in a QTextEdit,
 * and how the help page built on it behaves alone and inside the application window. The early
 * tests feed short snippets to render_html_text and read the result back as plain text, as a list
 * of styled runs or as the formats of one run. Later ones send the real help_html texts along the
 * same path, then look at HelpView and at the help tab of a started session. Widgets and sessions
 * are local to a test, so no state passes from one test to the next.
 */
#include "app/settings.h"
#include "catalogue/html_tokenizer.h"
#include "support/gui_session.h"
#include "support/scripted_prompter.h"
#include "support/temp_root.h"
#include "ui/help_text.h"
#include "ui/help_view.h"
#include "ui/instruction_gui.h"
#include "ui/mini_html_renderer.h"

#include <QAbstractTextDocumentLayout>
#include <QMainWindow>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>

#include <memory>

using namespace leitkern;

namespace {

// Renders into a widget of its own and returns the text. Qt writes one "\n" between two blocks, so
// an expected string has one line end fewer than the document has blocks: "\nx\n" stands for an
// empty block, "x" and another empty block.
QString render(const QString& source)
{
    QTextEdit widget;
    render_html_text(&widget, source);
    return widget.toPlainText();
}

// Each run of the document as "text=style+style", with "/" for every line end.
QStringList runs(const QTextDocument* document)
{
    // An empty block has no fragments and adds nothing but its "/". The last block gets no "/", so
    // a paragraph holding x comes out as "/", "x=body", "/".
    QStringList out;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Qt starts a new fragment where the character format changes, so neighbouring text
            // with equal styles forms one entry. The renderer leaves the names of the applied
            // styles in this property, which lets a test name styles instead of comparing fonts
            // and colours.
            const QStringList styles = fragment.charFormat().property(STYLE_NAMES_PROPERTY).toStringList();
            out << fragment.text() + QLatin1Char('=') + styles.join(QLatin1Char('+'));
        }
        if (block.next().isValid())
            out << QStringLiteral("/");
    }
    return out;
}

// Both formats are copies, so they stay usable after the iteration in find_run has ended. Margins
// belong to the block, font and colours to the run, hence the two parts.
struct Found {
    QTextCharFormat chars;
    QTextBlockFormat block;
};

// The whole fragment must equal the text, and the first match in document order wins. A run that
// is split by a format change or merged with its neighbour is not found and gives nullopt, which
// the caller has to test before use.
std::optional<Found> find_run(const QTextDocument* document, const QString& text)
{
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().text() == text)
                return Found{it.fragment().charFormat(), block.blockFormat()};
        }
    }
    return std::nullopt;
}

// An unset colour gives an empty string rather than the colour of a default brush, so a table row
// can demand that a style sets no background. Set colours come back as lower-case "#rrggbb".
QString color_of(const QTextCharFormat& format, QTextFormat::Property property)
{
    return format.hasProperty(property) ? format.brushProperty(property).color().name() : QString();
}

// The element of every block of the help document, in order.
QStringList block_elements(const QString& html)
{
    // Inline elements such as strong and code are left out, and end tags are not counted. An
    // element outside this list, for instance h3 or ol, leaves no trace in the result.
    static const QStringList BLOCKS{QStringLiteral("h1"), QStringLiteral("h2"), QStringLiteral("p"),
                                    QStringLiteral("ul"), QStringLiteral("li")};
    QStringList out;
    for (const HtmlToken& token : tokenize_html(html)) {
        if (token.kind == HtmlToken::Kind::StartTag && BLOCKS.contains(token.name))
            out << token.name;
    }
    return out;
}

// Looks the page up again on each call, because a language switch builds new pages and a kept
// pointer would refer to the old one. The cast gives null when the tab holds another kind of
// widget.
struct HelpSession : GuiSession {
    HelpView* help() const { return qobject_cast<HelpView*>(gui->page(tab_key::HELP)); }
};

}  // namespace

// Qt Test runs a slot once for each row of the slot with the same name plus "_data". A failed
// QCOMPARE or QVERIFY returns from the slot at once, so the checks after it are skipped for that
// row while the next row still runs.
class TestHelpView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The expected texts follow one rule: a tag asks for a number of line ends and adds only those
    // not already there. h1 and h2 ask for two before and after, p for one on both sides. After
    // "Alpha" the closing h1 writes two, so the following p writes none; the closing p then writes
    // one, which also serves the next p. At the start of the document nothing is there yet, so a
    // first p writes one and a first h1 two.
    void rendered_text_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty source") << QString() << QString();
        QTest::newRow("title and two paragraphs")
            << u"<h1>Alpha</h1><p>Beta</p><p>Gamma</p>"_qs << u"\n\nAlpha\n\nBeta\nGamma\n"_qs;
        QTest::newRow("source lines between blocks add nothing")
            << u"\n<h1>Alpha</h1>\n<p>Beta</p>\n  \t\n<p>Gamma</p>\n"_qs << u"\n\nAlpha\n\nBeta\nGamma\n"_qs;
        QTest::newRow("ul items") << u"<ul><li>a</li><li>b</li><li>c</li></ul>"_qs
                                  << u"\n  - a\n  - b\n  - c\n"_qs;
        QTest::newRow("ol items are not numbered")
            << u"<ol><li>a</li><li>b</li><li>c</li></ol>"_qs << u"\n  - a\n  - b\n  - c\n"_qs;
        // The closing p already supplies the line end that the list needs, so no empty line
        // appears between x and the first bullet.
        QTest::newRow("list right after a paragraph")
            << u"<p>x</p><ul><li>a</li></ul>"_qs << u"\nx\n  - a\n"_qs;
        QTest::newRow("paragraph after a heading")
            << u"<h2>Kopf</h2><p>x</p><h2>Zwei</h2>"_qs << u"\n\nKopf\n\nx\n\nZwei\n\n"_qs;
        // h3 is uneven: it asks for one line end before it, already supplied by the closing p, and
        // two after it, which leave an empty line before b.
        QTest::newRow("h3 opens one line and closes two")
            << u"<p>x</p><h3>T</h3><p>b</p>"_qs << u"\nx\nT\n\nb\n"_qs;
        // A run at the edge of a paragraph shrinks to one blank but does not vanish, so "Hallo
        // Welt" keeps a blank on both sides.
        QTest::newRow("white space runs shrink to single blanks")
            << u"<p>\n  Hallo \t\n Welt  </p>"_qs << u"\n Hallo Welt \n"_qs;
        // No-break space, line separator, ideographic space and next line count as white space
        // here. The first three stand together and yield one blank; the single U+0085 yields
        // another.
        QTest::newRow("unicode white space shrinks too")
            << u"<p>a\u00A0\u2028\u3000b\u0085c</p>"_qs << u"\na b c\n"_qs;
        // Text made of nothing but white space is dropped, so a and b touch. The blanks around
        // "und" in a later row survive because that text holds other characters too.
        QTest::newRow("blank run between inline elements dropped")
            << u"<p><code>a</code> <code>b</code></p>"_qs << u"\nab\n"_qs;
        // The line ends depend on the tag itself and not on a matching open element, so a stray
        // end tag still ends the line.
        QTest::newRow("unmatched end p ensures one line end") << u"x</p>"_qs << u"x\n"_qs;
        QTest::newRow("unmatched end h2 ensures two line ends") << u"x</h2>"_qs << u"x\n\n"_qs;
        QTest::newRow("end ul and ol insert nothing") << u"x</ul></ol>"_qs << u"x"_qs;
        QTest::newRow("unknown elements are body text")
            << u"<p><em>a</em> und <a href=x>b</a></p>"_qs << u"\na und b\n"_qs;
        QTest::newRow("references decoded")
            << u"<p><strong>Datei &gt; Ordner</strong> <code>--root &lt;Ordner&gt;</code></p>"_qs
            << u"\nDatei > Ordner--root <Ordner>\n"_qs;
    }

    void rendered_text()
    {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QCOMPARE(render(source), expected);
    }

    void style_runs_data()
    {
        // In the expected lists body comes first, then a heading, then code or bold, joined by
        // "+". A "/" stands for one line end.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("strong lead-in")
            << u"<p><strong>Zweck:</strong> Diese GUI liest.</p>"_qs
            << QStringList{u"/"_qs, u"Zweck:=body+bold"_qs, u" Diese GUI liest.=body"_qs, u"/"_qs};
        QTest::newRow("b is bold as well") << u"<b>x</b>"_qs << QStringList{u"x=body+bold"_qs};
        // The two line ends after A serve B as well, so two and not four separate the headings. C
        // asks for one and finds two.
        QTest::newRow("headings") << u"<h1>A</h1><h2>B</h2><h3>C</h3>"_qs
                                  << QStringList{u"/"_qs,         u"/"_qs,         u"A=body+h1"_qs, u"/"_qs,
                                                 u"/"_qs,         u"B=body+h2"_qs, u"/"_qs,         u"/"_qs,
                                                 u"C=body+h3"_qs, u"/"_qs,         u"/"_qs};
        // Only one heading style applies, and h1 wins although h2 was opened first. The inner h1
        // finds the two line ends of h2 and adds none; the closing h2 likewise finds those of the
        // closing h1.
        QTest::newRow("h1 wins over an enclosing h2")
            << u"<h2><h1>x</h1></h2>"_qs << QStringList{u"/"_qs, u"/"_qs, u"x=body+h1"_qs, u"/"_qs, u"/"_qs};
        QTest::newRow("code inside a heading")
            << u"<h2>Datei <code>AGENTS.md</code></h2>"_qs
            << QStringList{u"/"_qs, u"/"_qs, u"Datei =body+h2"_qs, u"AGENTS.md=body+h2+code"_qs,
                           u"/"_qs, u"/"_qs};
        // The bullet is a run of its own in body style, so the code style of the item's first word
        // does not reach it.
        QTest::newRow("list bullet is body")
            << u"<ul><li><code>F3</code>: weiter</li></ul>"_qs
            << QStringList{u"/"_qs, u"  - =body"_qs, u"F3=body+code"_qs, u": weiter=body"_qs, u"/"_qs};
        // em adds no style, so a and b share one run. strong is not closed and still applies to c,
        // which shows that a new paragraph does not reset the open elements.
        QTest::newRow("unclosed elements stay open")
            << u"<strong><em>a</em>b<p>c"_qs << QStringList{u"ab=body+bold"_qs, u"/"_qs, u"c=body+bold"_qs};
    }

    void style_runs()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, expected);
        QTextEdit widget;
        render_html_text(&widget, source);
        QCOMPARE(runs(widget.document()), expected);
    }

    void run_formats_data()
    {
        // indent, above and below are the left, top and bottom margins of the block that holds the
        // run. An empty background means that the run sets none.
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("run");
        QTest::addColumn<int>("points");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<QString>("foreground");
        QTest::addColumn<QString>("background");
        QTest::addColumn<int>("indent");
        QTest::addColumn<int>("above");
        QTest::addColumn<int>("below");
        QTest::newRow("body") << u"<p>x</p>"_qs << u"x"_qs << 10 << false << u"#1f1f1f"_qs << QString() << 18
                              << 4 << 5;
        QTest::newRow("h1") << u"<h1>x</h1>"_qs << u"x"_qs << 17 << true << u"#ffffff"_qs << u"#003c74"_qs
                            << 10 << 8 << 10;
        QTest::newRow("h2") << u"<h2>x</h2>"_qs << u"x"_qs << 12 << true << u"#003c74"_qs << u"#e7eef8"_qs
                            << 10 << 10 << 6;
        QTest::newRow("h3") << u"<h3>x</h3>"_qs << u"x"_qs << 10 << true << u"#003c74"_qs << QString() << 14
                            << 6 << 4;
        QTest::newRow("bold in body") << u"<p><strong>x</strong></p>"_qs << u"x"_qs << 9 << true
                                      << u"#1f1f1f"_qs << QString() << 18 << 4 << 5;
        // Bold sets weight and size but no colours: the size falls from 12 to 9 points, while text
        // colour, background and margins stay those of h2.
        QTest::newRow("bold in h2 keeps the heading colours")
            << u"<h2><strong>x</strong></h2>"_qs << u"x"_qs << 9 << true << u"#003c74"_qs << u"#e7eef8"_qs
            << 10 << 10 << 6;
        QTest::newRow("bold in h1 keeps the heading colours")
            << u"<h1><b>x</b></h1>"_qs << u"x"_qs << 9 << true << u"#ffffff"_qs << u"#003c74"_qs << 10 << 8
            << 10;
        QTest::newRow("code in body") << u"<p><code>x</code></p>"_qs << u"x"_qs << 9 << false << u"#003c74"_qs
                                      << u"#fffce8"_qs << 18 << 4 << 5;
        // Code brings its own size, weight and colours, so only the block margins 10, 10 and 6
        // remain of the heading.
        QTest::newRow("code in h2 with the heading's spacing")
            << u"<h2><code>x</code></h2>"_qs << u"x"_qs << 9 << false << u"#003c74"_qs << u"#fffce8"_qs << 10
            << 10 << 6;
        QTest::newRow("code inside strong is not bold")
            << u"<p><strong><code>x</code></strong></p>"_qs << u"x"_qs << 9 << false << u"#003c74"_qs
            << u"#fffce8"_qs << 18 << 4 << 5;
        QTest::newRow("bullet") << u"<li><code>x</code></li>"_qs << u"  - "_qs << 10 << false << u"#1f1f1f"_qs
                                << QString() << 18 << 4 << 5;
    }

    void run_formats()
    {
        QFETCH(QString, source);
        QFETCH(QString, run);
        QTextEdit widget;
        render_html_text(&widget, source);
        const std::optional<Found> found = find_run(widget.document(), run);
        // Ends the row here when the run is missing, since the lines below dereference the result.
        QVERIFY(found);
        // QTEST compares with the named column of the current row and needs the same type on both
        // sides, hence the casts of sizes and margins to int.
        QTEST(int(found->chars.fontPointSize()), "points");
        QTEST(found->chars.fontWeight() == QFont::Bold, "bold");
        QCOMPARE(found->chars.fontFamilies().toStringList(), QStringList{u"Tahoma"_qs});
        QTEST(color_of(found->chars, QTextFormat::ForegroundBrush), "foreground");
        QTEST(color_of(found->chars, QTextFormat::BackgroundBrush), "background");
        QTEST(int(found->block.leftMargin()), "indent");
        QCOMPARE(found->block.textIndent(), 0.0);
        QTEST(int(found->block.topMargin()), "above");
        QTEST(int(found->block.bottomMargin()), "below");
    }

    // The source gives six blocks: two empty, A, one empty, B, one empty. The four empty ones must
    // carry neither margins nor a background, or the look of the heading would spread into the
    // gaps around it.
    void inserted_line_ends_carry_no_style()
    {
        QTextEdit widget;
        render_html_text(&widget, u"<h1>A</h1><p>B</p>"_qs);
        int empty_blocks = 0;
        for (QTextBlock block = widget.document()->begin(); block.isValid(); block = block.next()) {
            // length() counts the block's own separator, so an empty block has length 1.
            if (block.length() > 1)
                continue;
            ++empty_blocks;
            QCOMPARE(block.blockFormat().leftMargin(), 0.0);
            QCOMPARE(block.blockFormat().topMargin(), 0.0);
            QVERIFY(!block.charFormat().hasProperty(STYLE_NAMES_PROPERTY));
            QVERIFY(!block.charFormat().hasProperty(QTextFormat::BackgroundBrush));
        }
        QCOMPARE(empty_blocks, 4);
    }

    void spacing_of_adjacent_lines_adds_up()
    {
        QTextEdit widget;
        widget.resize(400, 300);
        widget.show();
        // The closing p after b supplies one line end and h2 asks for two, so exactly one empty
        // block lies between b and c.
        render_html_text(&widget, u"<p>a</p><p>b</p><h2>c</h2>"_qs);
        const QTextDocument* document = widget.document();
        QAbstractTextDocumentLayout* layout = document->documentLayout();
        // Returns the first block with exactly this text, or an invalid block when there is none.
        // The three texts differ, so each lookup is unambiguous.
        auto block_with = [document](const QString& text) {
            for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
                if (block.text() == text)
                    return block;
            }
            return QTextBlock();
        };
        const QRectF a = layout->blockBoundingRect(block_with(u"a"_qs));
        const QRectF b = layout->blockBoundingRect(block_with(u"b"_qs));
        // 5 below "a" and 4 above "b".
        QCOMPARE(b.top() - a.bottom(), 9.0);
        // An empty line carries no spacing: 5 below "b", then the empty line, then 10 above "c".
        const QTextBlock empty = block_with(u"b"_qs).next();
        QCOMPARE(layout->blockBoundingRect(empty).top() - b.bottom(), 5.0);
        QCOMPARE(layout->blockBoundingRect(block_with(u"c"_qs)).top() -
                     layout->blockBoundingRect(empty).bottom(),
                 10.0);
    }

    // An end tag closes back to the nearest open element of its name and takes the elements opened
    // after it along. Without a match the stack stays as it is.
    void unmatched_end_tag_leaves_the_stack_alone()
    {
        QTextEdit widget;
        MiniHtmlRenderer renderer(&widget);
        renderer.handle_starttag(u"p"_qs);
        renderer.handle_starttag(u"strong"_qs);
        renderer.handle_starttag(u"em"_qs);
        renderer.handle_endtag(u"h2"_qs);
        QCOMPARE(renderer.open_elements(), (QStringList{u"p"_qs, u"strong"_qs, u"em"_qs}));
        // The inner strong is the one closed first, so the stack returns to p, strong, em. The
        // next end tag reaches the outer strong and removes em with it.
        renderer.handle_starttag(u"strong"_qs);
        renderer.handle_endtag(u"strong"_qs);
        QCOMPARE(renderer.open_elements(), (QStringList{u"p"_qs, u"strong"_qs, u"em"_qs}));
        renderer.handle_endtag(u"strong"_qs);
        QCOMPARE(renderer.open_elements(), QStringList{u"p"_qs});
        // p wrote one line end; the stray h2 end asked for two and added the second. strong and em
        // write none.
        QCOMPARE(widget.toPlainText(), u"\n\n"_qs);
    }

    // Rendering replaces the former text, on a second call as well, and leaves the widget
    // read-only if it was so before.
    void widget_prepared_and_read_only()
    {
        QTextEdit widget;
        widget.setPlainText(u"alt"_qs);
        widget.setReadOnly(true);
        render_html_text(&widget, u"<p>neu</p>"_qs);
        QCOMPARE(widget.toPlainText(), u"\nneu\n"_qs);
        render_html_text(&widget, u"<p>neu</p>"_qs);
        QCOMPARE(widget.toPlainText(), u"\nneu\n"_qs);
        QVERIFY(widget.isReadOnly());
        QCOMPARE(widget.palette().color(QPalette::Base), QColor(u"#f8f6ed"_qs));
        QCOMPARE(widget.frameShape(), QFrame::NoFrame);
        // The space around the whole text sits on the root frame, apart from the block margins
        // that the styles set.
        const QTextFrameFormat margins = widget.document()->rootFrame()->frameFormat();
        QCOMPARE(margins.leftMargin(), 14.0);
        QCOMPARE(margins.rightMargin(), 14.0);
        QCOMPARE(margins.topMargin(), 12.0);
        QCOMPARE(margins.bottomMargin(), 12.0);
    }

    void help_document_structure_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::newRow("german") << u"de"_qs;
        QTest::newRow("english") << u"en"_qs;
    }

    // Both languages must yield the same thirty blocks: h1 and p, eleven sections of h2 and p with
    // one extra p in the first, then h2, ul and three li. A section added to the help text has to
    // appear in both languages and in this count.
    void help_document_structure()
    {
        QFETCH(QString, lang);
        const QString html = help_html(lang);
        QVERIFY(html.startsWith(QLatin1Char('\n')));
        QVERIFY(html.endsWith(u"</ul>\n"_qs));
        QStringList expected{u"h1"_qs, u"p"_qs};
        for (int section = 0; section < 11; ++section) {
            expected << u"h2"_qs << u"p"_qs;
            if (section == 0)
                expected << u"p"_qs;
        }
        expected << u"h2"_qs << u"ul"_qs << u"li"_qs << u"li"_qs << u"li"_qs;
        QCOMPARE(block_elements(html), expected);
    }

    void help_document_lines_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("line");
        QTest::newRow("de title") << u"de"_qs << u"Ruvur-Avuridoro Duzudividuz - Hilfe"_qs;
        QTest::newRow("en title") << u"en"_qs << u"Codex Leitkern Instructions - Help"_qs;
        QTest::newRow("de purpose")
            << u"de"_qs
            << u"Zweck: Diese GUI liest leitkerne und projektlokale Anweisungsdateien aus dem gewählten "
               "Anweisungsordner. Sie zeigt Bearbeitung, Unterschiede, Widersprüche, perfekte Fassungen, "
               "Gegenüberstellungen und Vorschläge aus Erinnerungen."_qs;
        QTest::newRow("en purpose")
            << u"en"_qs
            << u"Purpose: This GUI reads central and project-local instruction files from the selected "
               "instruction folder. It shows editing, differences, contradictions, perfect rewrites, "
               "side-by-side comparisons, and memory-derived proposals."_qs;
        QTest::newRow("de first start")
            << u"de"_qs
            << u"Beim ersten Start sucht die App nach einem plausiblen Ordner mit typischen Dateien wie "
               "AGENTS.md, APP-BAUEN.md oder WEBSEITE-BAUEN.md. Der gefundene Ordner wird als Startordner "
               "für die Auswahl verwendet. Die gewählte Auswahl wird unter "
               "%APPDATA%\\RuvurAvuridoroDuzudividuz\\config.json gespeichert."_qs;
        QTest::newRow("en first start")
            << u"en"_qs
            << u"On first start, the app looks for a plausible folder with typical files such as AGENTS.md, "
               "APP-BAUEN.md, or WEBSEITE-BAUEN.md. The detected folder is used as the initial folder for "
               "the "
               "picker. The selected folder is stored under %APPDATA%\\RuvurAvuridoroDuzudividuz\\config.json."_qs;
        QTest::newRow("de folder with decoded references")
            << u"de"_qs
            << u"Der Ordner kann jederzeit über Datei > Anweisungsordner wählen oder über den Button Ordner "
               "gewechselt werden. Für einen einmaligen Start ist außerdem --root <Ordner> möglich."_qs;
        QTest::newRow("en folder with decoded references")
            << u"en"_qs
            << u"You can change the folder at any time via File > Choose instruction folder or the Folder "
               "button. For one launch only, use --root <folder>."_qs;
        QTest::newRow("de proposal instruction")
            << u"de"_qs
            << u"Dieser Tab liest die GUI-interne Datei outputs/internal/vorschlags-anweisung.md. Sie "
               "beschreibt, wie neue Vorschläge aus Erinnerungen sicher erstellt werden."_qs;
        QTest::newRow("en keyboard heading") << u"en"_qs << u"Keyboard"_qs;
        // The bullet that the renderer writes is part of the line to be found.
        QTest::newRow("de first key") << u"de"_qs << u"  - F3: nächster Treffer in der Gegenüberstellung."_qs;
        QTest::newRow("de second key") << u"de"_qs << u"  - Shift+F3: vorheriger Treffer."_qs;
        QTest::newRow("en third key") << u"en"_qs << u"  - Ctrl+E: export perfect version as Markdown."_qs;
    }

    void help_document_lines()
    {
        QFETCH(QString, lang);
        QFETCH(QString, line);
        // Whole lines are compared, so an extra or lost blank at either end fails, which a search
        // inside the full text would miss.
        QVERIFY2(render(help_html(lang)).split(QLatin1Char('\n')).contains(line), qPrintable(line));
    }

    void help_document_layout()
    {
        const QString text = render(help_html(u"en"_qs));
        QVERIFY(text.startsWith(u"\n\nCodex Leitkern Instructions - Help\n\nPurpose: "_qs));
        QVERIFY(
            text.contains(u"memory-derived proposals.\n\nFirst start and instruction folder\n\nOn first"_qs));
        // Two paragraphs in a row follow without an empty line, because one line end serves both.
        QVERIFY(text.contains(u"config.json.\nYou can change"_qs));
        QVERIFY(text.endsWith(u"side-by-side view.\n  - Shift+F3: previous hit.\n  - Ctrl+E: export perfect "
                              "version as Markdown.\n"_qs));
        // The closing li writes one line end and the closing ul adds none, so the text ends in a
        // single one.
        QVERIFY(!text.endsWith(u"\n\n"_qs));
    }

    void help_view_language_data()
    {
        QTest::addColumn<QString>("lang");
        QTest::addColumn<QString>("title");
        QTest::newRow("german") << u"de"_qs << u"Ruvur-Avuridoro Duzudividuz - Hilfe"_qs;
        QTest::newRow("english") << u"en"_qs << u"Codex Leitkern Instructions - Help"_qs;
        QTest::newRow("any other language is english")
            << u"fr"_qs << u"Codex Leitkern Instructions - Help"_qs;
    }

    void help_view_language()
    {
        QFETCH(QString, lang);
        QFETCH(QString, title);
        HelpView view(lang);
        // The opening h1 leaves two empty lines before the title, so the title is the line with
        // index 2.
        QCOMPARE(view.toPlainText().section(QLatin1Char('\n'), 2, 2), title);
        QVERIFY(view.isReadOnly());
        QCOMPARE(view.lineWrapMode(), QTextEdit::WidgetWidth);
    }

    // Typed letters, Backspace at the end and Delete at the start would each change an editable
    // document, so comparing the text before and after covers all three.
    void help_view_cannot_be_edited()
    {
        HelpView view(u"de"_qs);
        view.show();
        const QString before = view.toPlainText();
        view.setFocus();
        view.moveCursor(QTextCursor::End);
        QTest::keyClicks(&view, u"xyz"_qs);
        QTest::keyClick(&view, Qt::Key_Backspace);
        QTest::keyClick(&view, Qt::Key_Home);
        QTest::keyClick(&view, Qt::Key_Delete);
        QCOMPARE(view.toPlainText(), before);
        // Filling the page must leave no undo step behind, or an undo could take the help text
        // away.
        QVERIFY(!view.document()->isUndoAvailable());
    }

    void help_view_switches_language()
    {
        HelpView view(u"de"_qs);
        view.set_language(u"en"_qs);
        QVERIFY(view.toPlainText().startsWith(u"\n\nCodex Leitkern Instructions - Help\n"_qs));
        QVERIFY(!view.toPlainText().contains(u"Hilfe"_qs));
        QVERIFY(view.isReadOnly());
    }

    void help_tab_in_the_window()
    {
        HelpSession s;
        s.start(u"de"_qs);
        HelpView* help = s.help();
        QVERIFY(help);
        QCOMPARE(help->lang(), u"de"_qs);
        QVERIFY(help->toPlainText().contains(u"Ruvur-Avuridoro Duzudividuz - Hilfe"_qs));
        s.gui->show_help();
        QCOMPARE(s.gui->current_tab(), tab_key::HELP);

        // The switch replaces the page, so the pointer taken before it is not used afterwards and
        // the page is fetched anew.
        s.gui->set_language(u"en"_qs);
        QPointer<HelpView> english = s.help();
        QVERIFY(english);
        QVERIFY(english->toPlainText().startsWith(u"\n\nCodex Leitkern Instructions - Help\n"_qs));
        QVERIFY(english->isReadOnly());
    }
};

// The class with Q_OBJECT is defined in this source file, so the output of moc has to be included
// after it.
QTEST_MAIN(TestHelpView)
#include "tst_help_view.moc"
