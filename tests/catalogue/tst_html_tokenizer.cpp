/*
 * Checks tokenize_html against a table of small HTML sources and the token streams they should
 * give. The data function fills the rows, Qt Test runs the test once per row, and each run
 * flattens the returned tokens into one string before comparing. A single comparison therefore
 * covers the kind, order, names, attributes and text of all tokens in a row.
 */
#include "catalogue/html_tokenizer.h"

#include <QTest>

using namespace leitkern;

namespace {

// One line per token: start tags with their attributes, end tags, and text in brackets
// with line ends shown as "\n", so a failed comparison shows the whole stream.
QString describe(const QList<HtmlToken>& tokens)
{
    QStringList lines;
    for (const HtmlToken& token : tokens) {
        switch (token.kind) {
        case HtmlToken::Kind::StartTag: {
            QString line = QLatin1Char('<') + token.name;
            for (const HtmlAttribute& a : token.attributes)
                line += QStringLiteral(" %1=\"%2\"").arg(a.name, a.value);
            lines << line + QLatin1Char('>');
            break;
        }
        case HtmlToken::Kind::EndTag:
            lines << QStringLiteral("</%1>").arg(token.name);
            break;
        case HtmlToken::Kind::Text:
            // The token is const and replace() works in place, so the text is copied first.
            lines << QLatin1Char('[') + QString(token.text).replace(QLatin1Char('\n'), QLatin1String("\\n")) +
                         QLatin1Char(']');
            break;
        }
    }
    // An empty token list gives an empty string, which is what the row with no source expects.
    return lines.join(QLatin1Char('|'));
}

}  // namespace

class TestHtmlTokenizer : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void tokens_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("text only") << u"Hallo Welt"_qs << u"[Hallo Welt]"_qs;
        QTest::newRow("paragraph") << u"<p>Beta</p>"_qs << u"<p>|[Beta]|</p>"_qs;
        QTest::newRow("tag names lower-cased") << u"<H1>A</H1 >"_qs << u"<h1>|[A]|</h1>"_qs;
        // Expected texts spell a line end as a backslash followed by n, because describe()
        // rewrites it that way.
        QTest::newRow("text between tags is one piece with its line ends")
            << u"\n<ul><li>a</li>\n  <li>b\nc</li></ul>\n"_qs
            << u"[\\n]|<ul>|<li>|[a]|</li>|[\\n  ]|<li>|[b\\nc]|</li>|</ul>|[\\n]"_qs;
        QTest::newRow("named references decoded") << u"<strong>Datei &gt; Ordner</strong> &lt;x&gt; &amp;"_qs
                                                  << u"<strong>|[Datei > Ordner]|</strong>|[ <x> &]"_qs;
        // The longest known name wins when the semicolon is missing: "&notit;" decodes "&not" to ¬
        // and leaves "it;" as text.
        QTest::newRow("legacy name without semicolon") << u"a &amp b &notit;"_qs << u"[a & b ¬it;]"_qs;
        // HTML maps the reference 0x80 to the euro sign, so it reads the same as 0x20AC, and
        // reference 0 becomes the replacement character.
        QTest::newRow("numeric references") << u"&#228;&#x20AC;&#x80;&#0;"_qs << u"[ä€€\uFFFD]"_qs;
        QTest::newRow("unknown reference stays") << u"&bogus; &"_qs << u"[&bogus; &]"_qs;
        // Attribute names are lower-cased, references inside values are decoded, and an attribute
        // without a value gets an empty one.
        QTest::newRow("attributes with and without quotes")
            << u"<a HREF=\"x?a=1&amp;b=2\" title='it&apos;s' data-x=plain checked>t</a>"_qs
            << u"<a href=\"x?a=1&b=2\" title=\"it's\" data-x=\"plain\" checked=\"\">|[t]|</a>"_qs;
        QTest::newRow("a repeated attribute keeps its first value")
            << u"<p class=a class=b>"_qs << u"<p class=\"a\">"_qs;
        QTest::newRow("greater-than inside a quoted value")
            << u"<p title=\"a>b\">x"_qs << u"<p title=\"a>b\">|[x]"_qs;
        // A self-closing tag is reported as a start tag directly followed by its end tag.
        QTest::newRow("self-closing tag")
            << u"a<br/>b<img src=x />"_qs << u"[a]|<br>|</br>|[b]|<img src=\"x\">|</img>"_qs;
        // The unquoted value runs up to the ">", so the last slash belongs to "/x/" and no end tag
        // follows.
        QTest::newRow("slash in an unquoted value is not self-closing")
            << u"<a href=/x/>t"_qs << u"<a href=\"/x/\">|[t]"_qs;
        QTest::newRow("end tag attributes dropped") << u"</p class=x>"_qs << u"</p>"_qs;
        QTest::newRow("comment does not split the text") << u"a <!-- <p>nicht</p> --> b"_qs << u"[a  b]"_qs;
        // The pieces "&am" and "p;" are decoded separately and joined afterwards, so the text
        // reads "&amp;" and not "&".
        QTest::newRow("reference around a comment is not joined") << u"&am<!---->p;"_qs << u"[&amp;]"_qs;
        // Both short forms are complete, empty comments; the text after them must not be
        // swallowed.
        QTest::newRow("abrupt comments") << u"a<!-->b<!--->c"_qs << u"[abc]"_qs;
        QTest::newRow("doctype and processing instruction skipped")
            << u"<!DOCTYPE html><?xml version=\"1.0\"?><p>x"_qs << u"<p>|[x]"_qs;
        QTest::newRow("unclosed comment runs to the end") << u"a<!-- b <p>"_qs << u"[a]"_qs;
        // A "<" starts a tag only before a letter; before a blank, a digit, ">" or as a final "</"
        // it stays in the text.
        QTest::newRow("less-than that opens nothing is text")
            << u"1 < 2 <3 <> a</"_qs << u"[1 < 2 <3 <> a</]"_qs;
        QTest::newRow("empty end tag ignored") << u"a</>b"_qs << u"[ab]"_qs;
        QTest::newRow("bogus end tag skipped") << u"a</ 1>b"_qs << u"[ab]"_qs;
        QTest::newRow("tag cut off at the end dropped") << u"a<p class=\"x"_qs << u"[a]"_qs;
        QTest::newRow("unknown tags reported too") << u"<em>x</em>"_qs << u"<em>|[x]|</em>"_qs;
        // Only the matching end tag ends a script, so "<b" and "</p>" inside it stay text.
        QTest::newRow("script content is raw text")
            << u"<script>if (a <b && c) x = \"</p>\";</script>y"_qs
            << u"<script>|[if (a <b && c) x = \"</p>\";]|</script>|[y]"_qs;
        QTest::newRow("title content decoded but not parsed")
            << u"<TITLE>a &amp; <b>b</b></Title>"_qs << u"<title>|[a & <b>b</b>]|</title>"_qs;
        // No end tag is made up for an element that the source leaves open.
        QTest::newRow("unclosed style runs to the end") << u"<style>p{}"_qs << u"<style>|[p{}]"_qs;
    }

    void tokens()
    {
        QFETCH(QString, source);
        QFETCH(QString, expected);
        QCOMPARE(describe(tokenize_html(source)), expected);
    }
};

QTEST_APPLESS_MAIN(TestHtmlTokenizer)
#include "tst_html_tokenizer.moc"
