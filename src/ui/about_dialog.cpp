/*
 * Builds the window in one pass of the constructor, which stacks labels, the web link and the OK
 * button from top to bottom in a column. Control then passes to two callbacks: a left press on the
 * link runs a stored function that hands the page address to the opener, and OK ends the dialog
 * through accept(). Since closing deletes the object, the pointers handed out by link_label() and
 * ok_button() are valid only while the window is open.
 */
#include "ui/about_dialog.h"

#include "app/constants.h"
#include "ui/look.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace leitkern {

namespace {

const QColor FACE(0xec, 0xe9, 0xd8);

// Takes a plain callback instead of declaring a signal, so the class needs no Q_OBJECT. The
// callback must not be empty, because calling an empty std::function throws.
class LinkLabel : public QLabel {
public:
    LinkLabel(const QString& text, std::function<void()> on_press, QWidget* parent)
        : QLabel(text, parent), on_press_(std::move(on_press))
    {
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        // Acts on the press, not the release. The callback runs before the base handler, so it
        // must not delete this label.
        if (event->button() == Qt::LeftButton)
            on_press_();
        QLabel::mousePressEvent(event);
    }

private:
    std::function<void()> on_press_;
};

void set_foreground(QWidget* widget, const QColor& color)
{
    // Changes a copy of the widget's palette, so its other colour roles stay as they were.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

}  // namespace

AboutDialog::AboutDialog(const QString& lang, QWidget* parent, UrlOpener open_url) : QDialog(parent)
{
    // Any value other than "de" gives the English texts.
    const bool de = lang == QLatin1String("de");
    auto tr = [de](const QString& german, const QString& english) { return de ? german : english; };
    // Must come before the link is made, because the link's callback copies the opener as it is
    // then.
    if (!open_url)
        open_url = [](const QUrl& url) { QDesktopServices::openUrl(url); };

    // The dialog must be created with new; closing one that lives on the stack would delete it
    // wrongly.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::ApplicationModal);
    setWindowTitle(tr(QStringLiteral("Info"), QStringLiteral("About")));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, FACE);
    setPalette(palette);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(18, 14, 18, 14);
    // Gaps come only from the explicit addSpacing() calls: 8 pixels above the version line, none
    // between it and the contact line.
    column->setSpacing(0);
    // Fixed at the size hint: the user cannot resize the window in either direction.
    column->setSizeConstraint(QLayout::SetFixedSize);

    auto label = [this](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return l;
    };

    QLabel* name = label(tr(APP_NAME_DE, APP_NAME_EN));
    name->setObjectName(QStringLiteral("product_name"));
    name->setFont(role_font(FontRole::DialogTitle));
    set_foreground(name, QColor(0x00, 0x3c, 0x74));
    column->addWidget(name);

    column->addSpacing(8);
    QLabel* version = label(QStringLiteral("Version: ") + APP_VERSION);
    version->setObjectName(QStringLiteral("version_line"));
    column->addWidget(version);

    QLabel* contact = label(QStringLiteral("Kontakt: ") + CONTACT_ADDRESS);
    contact->setObjectName(QStringLiteral("contact_line"));
    column->addWidget(contact);

    column->addSpacing(6);
    // Captures the opener by value, since the constructor's parameter is gone when the user
    // presses the link.
    link_ = new LinkLabel(
        WEBSITE_URL, [open_url] { open_url(QUrl(WEBSITE_URL)); }, this);
    link_->setObjectName(QStringLiteral("website_link"));
    link_->setTextFormat(Qt::PlainText);
    link_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    link_->setCursor(Qt::PointingHandCursor);
    set_foreground(link_, QColor(0x00, 0x00, 0xcc));
    column->addWidget(link_);
    column->addSpacing(8);

    QLabel* note = label(tr(QStringLiteral("Die ausführliche Hilfe wird intern im Tab Hilfe angezeigt."),
                            QStringLiteral("The detailed help is shown internally in the Help tab.")));
    note->setObjectName(QStringLiteral("help_note"));
    column->addWidget(note);

    column->addSpacing(12);
    ok_ = new QPushButton(QStringLiteral("OK"), this);
    ok_->setDefault(true);
    column->addWidget(ok_, 0, Qt::AlignRight);
    connect(ok_, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace leitkern
