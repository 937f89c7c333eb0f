#pragma once

#include <QFont>
#include <QImage>

#include <optional>

class QWidget;

namespace leitkern {

// The classic look of the themed widgets, the face colours and the Tahoma default font.
// Application-wide; applying it twice does no harm.
void apply_look();

// Every text of the window has one of these roles, and each role one font, whichever
// window or tab shows it and whenever that was built.
enum class FontRole {
    Body,         // labels, buttons, fields, tables, tooltips
    Heading,      // table column heads and section heads inside a tab
    Title,        // the program name in the header
    DialogTitle,  // the program name in the About window
    Reading,      // longer running text to read, like a proposal's detail
};
QFont role_font(FontRole role);

// The window icon from the assets beside the program, set on `window` and as the default
// icon of every later window. A missing or unreadable file is skipped without a message.
void apply_window_icon(QWidget* window);

// The header logo, when its file exists and can be loaded.
std::optional<QImage> load_header_logo();

}  // namespace leitkern
