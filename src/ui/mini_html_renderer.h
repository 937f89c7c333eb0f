#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>

#include <optional>

class QTextEdit;

namespace leitkern {

// A named style of rendered HTML text. Where several styles apply to one character, a style
// later in help_styles() wins for each property it sets; the font counts as one property.
struct HtmlStyle {
    QString name;
    QTextCharFormat chars;
    // Indents and spacing, taken from the styles of a line's first character.
    std::optional<QTextBlockFormat> block;
};

// "body", "h1", "h2", "h3", "bold", "code", in this order.
const QList<HtmlStyle>& help_styles();

// Format property holding the names of the styles a run was inserted in.
inline constexpr int STYLE_NAMES_PROPERTY = QTextFormat::UserProperty + 1;

// Turns the few elements of the help document (h1-h3, p, ul, ol, li, strong, b, code) into
// styled runs of a text widget. Unknown elements are kept on the stack and shown as body text.
class MiniHtmlRenderer {
public:
    explicit MiniHtmlRenderer(QTextEdit* widget);

    // Tokenizes the whole source and handles its tags and text; attributes are ignored.
    void feed(const QString& source);

    void handle_starttag(const QString& tag);
    void handle_endtag(const QString& tag);
    void handle_data(const QString& data);

    // Names of the open elements, innermost last.
    const QStringList& open_elements() const { return stack_; }

private:
    void _newline(int count);
    void insert(const QString& text, const QStringList& styles);

    QTextCursor cursor_;
    QStringList stack_;
    int trailing_line_ends_ = 0;
};

// Prepares the widget (background, flat frame, inner margins), replaces its content with the
// rendered source and leaves it read-only.
void render_html_text(QTextEdit* widget, const QString& source);

}  // namespace leitkern
