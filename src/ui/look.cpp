/*
 * Sets the style, palette and default font of the whole application, and loads the two logo
 * pictures from the assets folder under APP_DIR(). Every role in role_font asks for the same
 * family, so the substitutions that apply_look registers for it cover them all. Both logo
 * functions go through load_image, which turns a failed load into an empty optional.
 */
#include "ui/look.h"

#include "app/settings.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QIcon>
#include <QPalette>
#include <QPixmap>
#include <QStyle>
#include <QStyleFactory>
#include <QWidget>

namespace leitkern {

namespace {
QString logo_path(const QString& name)
{
    return QDir(QDir(APP_DIR()).filePath(QStringLiteral("assets"))).filePath(name);
}

std::optional<QImage> load_image(const QString& path)
{
    // A missing file and one that cannot be decoded give the same empty result, so callers need a
    // single check.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QImage image(path);
    if (image.isNull())
        return std::nullopt;
    return image;
}
}  // namespace

void apply_look()
{
    // Tahoma is rare outside Windows: fall back to a sans face, never to a fixed-width one.
    QFont::insertSubstitutions(QStringLiteral("Tahoma"),
                               {QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("Noto Sans"), QStringLiteral("Arial"),
                                QFontDatabase::systemFont(QFontDatabase::GeneralFont).family()});
    // The first listed style that the factory offers wins; where neither exists, the platform's
    // own style stays.
    for (const QString& name : {QStringLiteral("Windows"), QStringLiteral("windowsvista")}) {
        if (QStyleFactory::keys().contains(name, Qt::CaseInsensitive)) {
            // The style is replaced only when its name differs, so a second call keeps the style
            // object in use.
            if (QApplication::style()->name().compare(name, Qt::CaseInsensitive) != 0)
                QApplication::setStyle(QStyleFactory::create(name));
            break;
        }
    }
    // Starting from the style's standard palette, not the application's current one, makes
    // repeated calls end in the same colours.
    QPalette palette = QApplication::style()->standardPalette();
    const QColor face(QStringLiteral("#ece9d8"));
    palette.setColor(QPalette::Window, face);
    palette.setColor(QPalette::Button, face);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(QStringLiteral("#d6d3ce")));
    palette.setColor(QPalette::HighlightedText, Qt::black);
    palette.setColor(QPalette::ToolTipBase, QColor(QStringLiteral("#ffffe1")));
    QApplication::setPalette(palette);
    QApplication::setFont(role_font(FontRole::Body));
}

QFont role_font(FontRole role)
{
    const QString family = QStringLiteral("Tahoma");
    switch (role) {
    case FontRole::Body:
        // Body leaves the switch and gets the 8 point font below, which also serves as the
        // fallback for a value outside the enumerators.
        break;
    case FontRole::Heading:
        return QFont(family, 9, QFont::Bold);
    case FontRole::Title:
        return QFont(family, 13, QFont::Bold);
    case FontRole::DialogTitle:
        return QFont(family, 10, QFont::Bold);
    case FontRole::Reading:
        return QFont(family, 10);
    }
    return QFont(family, 8);
}

void apply_window_icon(QWidget* window)
{
    const std::optional<QImage> image = load_image(logo_path(QStringLiteral("zuded-evozorora-logo.png")));
    if (!image)
        return;
    const QIcon icon(QPixmap::fromImage(*image));
    window->setWindowIcon(icon);
    QApplication::setWindowIcon(icon);
}

std::optional<QImage> load_header_logo()
{
    return load_image(logo_path(QStringLiteral("zuded-evozorora-logo-64.png")));
}

}  // namespace leitkern
