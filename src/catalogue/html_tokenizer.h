#pragma once

#include <QList>
#include <QString>

namespace leitkern {

struct HtmlAttribute {
    QString name;   // lower case
    QString value;  // references decoded; empty for an attribute without "="

    bool operator==(const HtmlAttribute&) const = default;
};

struct HtmlToken {
    enum class Kind { StartTag, EndTag, Text };

    Kind kind = Kind::Text;
    QString name;  // tag name in lower case; empty for text
    QList<HtmlAttribute> attributes;
    QString text;  // decoded text; empty for tags

    bool operator==(const HtmlToken&) const = default;
};

// Splits HTML into start tags, end tags and text, following the HTML5 tokenizer where it
// matters for hand-written documents:
// - tag and attribute names are lower-cased (ASCII only); a repeated attribute keeps its
//   first value;
// - character references in text and attribute values are decoded;
// - the text between two tags arrives as one token with its line ends; comments, doctypes
//   and processing instructions produce nothing and do not split the text around them;
// - a self-closing tag ("<br/>") yields a start tag followed by an end tag;
// - a "<" that cannot open markup is text; a tag cut off by the end of the source is dropped;
// - the content of "script" and "style" is raw text, that of "title" and "textarea" text
//   without tags, up to the matching end tag.
QList<HtmlToken> tokenize_html(const QString& source);

}  // namespace leitkern
