/*
 * Turns a token stream from tokenize_html into formatted text at the end of a QTextEdit's
 * document. feed() sends each token to a tag or text handler. These share three things: the stack
 * of open elements, the cursor, and a count of line ends written since the last text. The text
 * handler derives style names from the stack, and insert() merges those styles in the order of the
 * style table and writes one run. render_html_text() sets up the widget first and then runs one
 * renderer over the whole source.
 */
#include "ui/mini_html_renderer.h"

#include "catalogue/html_tokenizer.h"
#include "catalogue/text.h"

#include <QColor>
#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextFrame>

namespace leitkern {

namespace {

const QString FONT_FAMILY = QStringLiteral("Tahoma");

// Fonts are whole in every style: weight included, so a "bold" run inside a heading is set
// in its own size and a "code" run inside "strong" is not bold.
QTextCharFormat char_format(int points, bool bold, const char* foreground, const char* background)
{
    QTextCharFormat format;
    format.setFontFamilies({FONT_FAMILY});
    format.setFontPointSize(points);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(false);
    // A null colour leaves the property unset, so merging this format keeps the colour of an
    // earlier style.
    if (foreground)
        format.setForeground(QColor(QLatin1String(foreground)));
    if (background)
        format.setBackground(QColor(QLatin1String(background)));
    return format;
}

// Indents of first and wrapped lines are equal in every style, so no text indent is needed.
QTextBlockFormat block_format(int indent, int above, int below)
{
    QTextBlockFormat format;
    format.setLeftMargin(indent);
    format.setTextIndent(0);
    format.setTopMargin(above);
    format.setBottomMargin(below);
    return format;
}

// The order is the merge order in insert(). A "strong" inside h1 merges body, h1 and bold: size 9
// from bold, white on #003c74 from h1. The inline styles carry no block format, so the line keeps
// the indents of its body or heading style.
QList<HtmlStyle> make_help_styles()
{
    return {
        {QStringLiteral("body"), char_format(10, false, "#1f1f1f", nullptr), block_format(18, 4, 5)},
        {QStringLiteral("h1"), char_format(17, true, "#ffffff", "#003c74"), block_format(10, 8, 10)},
        {QStringLiteral("h2"), char_format(12, true, "#003c74", "#e7eef8"), block_format(10, 10, 6)},
        {QStringLiteral("h3"), char_format(10, true, "#003c74", nullptr), block_format(14, 6, 4)},
        {QStringLiteral("bold"), char_format(9, true, nullptr, nullptr), std::nullopt},
        {QStringLiteral("code"), char_format(9, false, "#003c74", "#fffce8"), std::nullopt},
    };
}

// Every run of white space becomes one blank.
QString collapse_space(const QString& data)
{
    QString out;
    out.reserve(data.size());
    bool in_space = false;
    for (const QChar c : data) {
        // Leading and trailing blanks shrink to one but stay, so words on both sides of an inline
        // tag remain apart.
        if (is_space(c.unicode())) {
            if (!in_space)
                out += QLatin1Char(' ');
            in_space = true;
        } else {
            out += c;
            in_space = false;
        }
    }
    return out;
}

}  // namespace

const QList<HtmlStyle>& help_styles()
{
    static const QList<HtmlStyle> styles = make_help_styles();
    return styles;
}

MiniHtmlRenderer::MiniHtmlRenderer(QTextEdit* widget) : cursor_(widget->document())
{
    cursor_.movePosition(QTextCursor::End);
}

void MiniHtmlRenderer::feed(const QString& source)
{
    for (const HtmlToken& token : tokenize_html(source)) {
        switch (token.kind) {
        case HtmlToken::Kind::StartTag:
            handle_starttag(token.name);
            break;
        case HtmlToken::Kind::EndTag:
            handle_endtag(token.name);
            break;
        case HtmlToken::Kind::Text:
            handle_data(token.text);
            break;
        }
    }
}

void MiniHtmlRenderer::handle_starttag(const QString& tag)
{
    if (tag == u"p" || tag == u"h3" || tag == u"ol" || tag == u"ul")
        _newline(1);
    else if (tag == u"h1" || tag == u"h2")
        _newline(2);
    if (tag == u"li") {
        _newline(1);
        insert(QStringLiteral("  - "), {QStringLiteral("body")});
    }
    // Pushed after the line ends and the bullet are written. An element without an end tag stays
    // open until an enclosing one closes.
    stack_.append(tag);
}

void MiniHtmlRenderer::handle_endtag(const QString& tag)
{
    // Closing an element also drops unclosed ones inside it. An end tag with no open partner
    // leaves the stack alone, yet still ends the line below.
    const qsizetype open = stack_.lastIndexOf(tag);
    if (open >= 0)
        stack_.resize(open);
    if (tag == u"h1" || tag == u"h2" || tag == u"h3")
        _newline(2);
    else if (tag == u"p" || tag == u"li")
        _newline(1);
}

void MiniHtmlRenderer::handle_data(const QString& data)
{
    const QString text = collapse_space(data);
    // White space between block tags must not reach insert(), which would reset the line end count
    // and open extra lines.
    if (text.isEmpty() || text == u" ")
        return;
    QStringList styles{QStringLiteral("body")};
    for (const char* heading : {"h1", "h2", "h3"}) {
        if (stack_.contains(QLatin1String(heading))) {
            styles << QLatin1String(heading);
            break;
        }
    }
    if (stack_.contains(QLatin1String("strong")) || stack_.contains(QLatin1String("b")))
        styles << QStringLiteral("bold");
    if (stack_.contains(QLatin1String("code")))
        styles << QStringLiteral("code");
    insert(text, styles);
}

void MiniHtmlRenderer::_newline(int count)
{
    // Tops up to `count` instead of adding `count`: after </h1> has written two, a following <p>
    // asks for one and adds nothing. The default formats keep a heading's look out of the new
    // line.
    for (; trailing_line_ends_ < count; ++trailing_line_ends_)
        cursor_.insertBlock(QTextBlockFormat(), QTextCharFormat());
}

void MiniHtmlRenderer::insert(const QString& text, const QStringList& styles)
{
    QTextCharFormat chars;
    std::optional<QTextBlockFormat> block;
    for (const HtmlStyle& style : help_styles()) {
        if (!styles.contains(style.name))
            continue;
        chars.merge(style.chars);
        if (style.block)
            block = style.block;
    }
    chars.setProperty(STYLE_NAMES_PROPERTY, styles);
    // A length of 1 is just the block separator, so the line is still empty and its first run sets
    // the spacing. For two list items in a row the top margin becomes 4 + 5 = 9.
    if (block && cursor_.atBlockStart() && cursor_.block().length() == 1) {
        // Qt lays out the larger of the space below one line and above the next, where the
        // spacing of the styles adds both: the line above's share goes into this top margin.
        const QTextBlock previous = cursor_.block().previous();
        if (previous.isValid())
            block->setTopMargin(block->topMargin() + previous.blockFormat().bottomMargin());
        cursor_.setBlockFormat(*block);
    }
    cursor_.insertText(text, chars);
    trailing_line_ends_ = 0;
}

void render_html_text(QTextEdit* widget, const QString& source)
{
    widget->setReadOnly(false);
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Base, QColor(QStringLiteral("#f8f6ed")));
    widget->setPalette(palette);
    widget->setFrameShape(QFrame::NoFrame);
    widget->clear();
    QTextFrameFormat margins = widget->document()->rootFrame()->frameFormat();
    margins.setLeftMargin(14);
    margins.setRightMargin(14);
    margins.setTopMargin(12);
    margins.setBottomMargin(12);
    widget->document()->rootFrame()->setFrameFormat(margins);
    MiniHtmlRenderer(widget).feed(source);
    // Undoing would bring back a rendering the user never edited.
    widget->document()->clearUndoRedoStacks();
    widget->setReadOnly(true);
}

}  // namespace leitkern
