/*
 * Turns HTML source into a flat list of tokens in one pass that jumps from "<" to "<". For each
 * one, read_markup decides what it opens and where that ends; the text before it collects in text_
 * and becomes a token only when a tag or the end of the source follows. After the start tag of an
 * element with raw content, raw_content takes over up to the matching end tag. Tags are not
 * checked for nesting or pairing.
 */
#include "catalogue/html_tokenizer.h"

#include "catalogue/text.h"

#include <algorithm>

namespace leitkern {

namespace {

bool is_ascii_alpha(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// White space as the HTML tokenizer knows it inside tags.
bool is_tag_space(QChar c)
{
    const char16_t u = c.unicode();
    return u == '\t' || u == '\n' || u == '\f' || u == '\r' || u == ' ';
}

// Changes A to Z only. A full Unicode lower-casing would also map characters such as the Kelvin
// sign to an ASCII letter and so make a different name equal to a known one.
QString ascii_lower(QStringView s)
{
    QString out = s.toString();
    for (QChar& c : out) {
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    }
    return out;
}

// What a "<" turned out to open. With `end` set and `is_tag` false the range is skipped without a
// token, as for a comment; `tag` has content only when `is_tag` is true.
struct Markup {
    qsizetype end = -1;  // -1: the "<" opens nothing and is text
    bool is_tag = false;
    bool self_closing = false;
    HtmlToken tag;
};

class Tokenizer {
public:
    explicit Tokenizer(const QString& s) : s_(s), n_(s.size()) {}

    QList<HtmlToken> run()
    {
        // `i` is where the search goes on and `pos` where the pending text begins. They part only
        // at a "<" that is text: in "a < b<br>" the first one moves `i` alone, so "a < b" is later
        // taken over in one piece.
        qsizetype pos = 0;  // start of the text not yet taken over
        qsizetype i = 0;
        while ((i = s_.indexOf(QLatin1Char('<'), i)) >= 0) {
            Markup m = read_markup(i);
            if (m.end < 0) {
                ++i;
                continue;
            }
            add_text(pos, i);
            pos = i = m.end;
            // Skipped markup leaves before the flush, so "a<!--x-->b" becomes the single text
            // "ab".
            if (!m.is_tag)
                continue;
            flush_text();
            // Name and kind are read before the tag is moved into the list, since they are still
            // needed below.
            const QString name = m.tag.name;
            const bool start = m.tag.kind == HtmlToken::Kind::StartTag;
            tokens_.append(std::move(m.tag));
            if (!start)
                continue;
            // Tested before the raw content names, so "<script/>" is closed at once and what
            // follows it is read as ordinary markup.
            if (m.self_closing) {
                tokens_.append(end_tag(name));
            } else if (name == u"script" || name == u"style" || name == u"title" || name == u"textarea") {
                pos = i = raw_content(i, name, name == u"title" || name == u"textarea");
            }
        }
        add_text(pos, n_);
        flush_text();
        // A member is not moved on return by itself. The move takes the list away, so run() is
        // good for one call per Tokenizer.
        return std::move(tokens_);
    }

private:
    // Past the end this gives a null character, which matches none of the characters looked for,
    // so callers can look ahead without a bounds check.
    QChar at(qsizetype i) const { return i < n_ ? s_[i] : QChar(); }

    static HtmlToken end_tag(const QString& name)
    {
        HtmlToken token;
        token.kind = HtmlToken::Kind::EndTag;
        token.name = name;
        return token;
    }

    // Decoded piece by piece, so a reference never spans a skipped comment.
    void add_text(qsizetype from, qsizetype to)
    {
        if (to > from)
            text_ += html_unescape(s_.mid(from, to - from));
    }

    void flush_text()
    {
        if (text_.isEmpty())
            return;
        HtmlToken token;
        token.text = std::move(text_);
        tokens_.append(std::move(token));
        // A moved-from string has no guaranteed content; clearing it makes sure the next text
        // starts empty.
        text_.clear();
    }

    qsizetype skip_past(qsizetype from, QLatin1StringView closer) const
    {
        const qsizetype found = s_.indexOf(closer, from);
        return found < 0 ? n_ : found + closer.size();
    }

    Markup read_markup(qsizetype i) const
    {
        Markup m;
        const QChar c = at(i + 1);
        if (is_ascii_alpha(c))
            return read_tag(i + 1, HtmlToken::Kind::StartTag);
        if (c == u'/') {
            const QChar d = at(i + 2);
            if (is_ascii_alpha(d))
                return read_tag(i + 2, HtmlToken::Kind::EndTag);
            // "</>" vanishes, "</3>" is skipped up to its ">", and a "</" at the very end of the
            // source stays text.
            if (d == u'>')
                m.end = i + 3;
            else if (!d.isNull())
                m.end = skip_past(i + 2, QLatin1StringView(">"));
            return m;
        }
        if (c == u'!') {
            if (QStringView(s_).mid(i, 4) == u"<!--") {
                // "<!-->" and "<!--->" are complete, empty comments. A plain search for "-->" from
                // here would miss their end and swallow the text up to the next comment's end.
                if (at(i + 4) == u'>')
                    m.end = i + 5;
                else if (QStringView(s_).mid(i + 4, 2) == u"->")
                    m.end = i + 6;
                else
                    m.end = skip_past(i + 4, QLatin1StringView("-->"));
            } else {
                m.end = skip_past(i + 2, QLatin1StringView(">"));
            }
            return m;
        }
        if (c == u'?')
            m.end = skip_past(i + 2, QLatin1StringView(">"));
        return m;
    }

    // `i` is at the first character of the tag name. A tag the source ends inside of is
    // dropped with everything after its "<".
    Markup read_tag(qsizetype i, HtmlToken::Kind kind) const
    {
        Markup m;
        // Holds unless a closing ">" is found below: a tag that is cut off then consumes the rest
        // of the source.
        m.end = n_;
        qsizetype j = i;
        while (j < n_ && !is_tag_space(s_[j]) && s_[j] != u'/' && s_[j] != u'>')
            ++j;
        m.tag.kind = kind;
        m.tag.name = ascii_lower(QStringView(s_).mid(i, j - i));
        auto skip_space = [&] {
            while (j < n_ && is_tag_space(s_[j]))
                ++j;
        };
        while (j < n_) {
            const QChar c = s_[j];
            if (c == u'>') {
                m.end = j + 1;
                m.is_tag = true;
                break;
            }
            if (c == u'/') {
                if (at(j + 1) == u'>') {
                    m.end = j + 2;
                    m.is_tag = true;
                    m.self_closing = kind == HtmlToken::Kind::StartTag;
                    break;
                }
                // A slash not followed by ">" only separates, so "<a/b>" has an attribute "b".
                ++j;
                continue;
            }
            if (is_tag_space(c)) {
                ++j;
                continue;
            }
            // The first character belongs to the name even when it is "=".
            const qsizetype name_start = j++;
            while (j < n_ && !is_tag_space(s_[j]) && s_[j] != u'/' && s_[j] != u'>' && s_[j] != u'=')
                ++j;
            HtmlAttribute attribute{ascii_lower(QStringView(s_).mid(name_start, j - name_start)), {}};
            // Without a "=" after the space, `j` already stands at the next attribute: "<a b c>"
            // gives "b" and "c", both with empty values.
            skip_space();
            if (j < n_ && s_[j] == u'=') {
                ++j;
                skip_space();
                if (j < n_ && (s_[j] == u'"' || s_[j] == u'\'')) {
                    // Only the same quote character closes the value, so the other kind, ">" and
                    // line ends may occur in it. Without a closing quote the whole tag counts as
                    // cut off.
                    const qsizetype close = s_.indexOf(s_[j], j + 1);
                    if (close < 0)
                        break;
                    attribute.value = html_unescape(s_.mid(j + 1, close - j - 1));
                    j = close + 1;
                } else {
                    const qsizetype value_start = j;
                    // A slash does not end an unquoted value: "<a href=x/>" gives the value "x/"
                    // and a tag that is not self-closing.
                    while (j < n_ && !is_tag_space(s_[j]) && s_[j] != u'>')
                        ++j;
                    attribute.value = html_unescape(s_.mid(value_start, j - value_start));
                }
            }
            const bool seen = std::any_of(m.tag.attributes.cbegin(), m.tag.attributes.cend(),
                                          [&](const HtmlAttribute& a) { return a.name == attribute.name; });
            if (!seen)
                m.tag.attributes.append(std::move(attribute));
        }
        if (!m.is_tag)
            m.tag = {};
        else if (kind == HtmlToken::Kind::EndTag)
            m.tag.attributes.clear();
        return m;
    }

    // Text up to the end tag of `name`, which is reported too; returns the index after it.
    qsizetype raw_content(qsizetype i, const QString& name, bool decode)
    {
        qsizetype close = i;
        while ((close = s_.indexOf(QLatin1StringView("</"), close)) >= 0) {
            // The name must be followed by a space, "/" or ">", so "</scripts>" does not end a
            // script. The search then goes on behind that "</".
            const qsizetype after = close + 2 + name.size();
            if (QStringView(s_).mid(close + 2, name.size()).compare(name, Qt::CaseInsensitive) == 0 &&
                after < n_ && (is_tag_space(s_[after]) || s_[after] == u'/' || s_[after] == u'>'))
                break;
            close += 2;
        }
        const qsizetype content_end = close < 0 ? n_ : close;
        const QString content = s_.mid(i, content_end - i);
        // Assigning loses nothing, because run() flushed the text before it appended the start
        // tag.
        text_ = decode ? html_unescape(content) : content;
        flush_text();
        // Without an end tag the rest of the source is the content, and no end tag is reported.
        if (close < 0)
            return n_;
        // Read only for where the end tag stops, so that "</script x='>'>" is passed as a whole.
        const Markup m = read_tag(close + 2, HtmlToken::Kind::EndTag);
        tokens_.append(end_tag(name));
        return m.end;
    }

    // A reference, not a copy: the source has to outlive the Tokenizer, which tokenize_html
    // ensures by using it within one expression.
    const QString& s_;
    const qsizetype n_;
    QList<HtmlToken> tokens_;
    QString text_;  // decoded text waiting for the next tag
};

}  // namespace

QList<HtmlToken> tokenize_html(const QString& source)
{
    return Tokenizer(source).run();
}

}  // namespace leitkern
