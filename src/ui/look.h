#pragma once

#include <QImage>

#include <optional>

class QWidget;

namespace leitkern {

// The classic look of the themed widgets, the face colours and the Tahoma default font.
// Application-wide; applying it twice does no harm.
void apply_look();

// The window icon from the assets beside the program, set on `window` and as the default
// icon of every later window. A missing or unreadable file is skipped without a message.
void apply_window_icon(QWidget* window);

// The header logo, when its file exists and can be loaded.
std::optional<QImage> load_header_logo();

}  // namespace leitkern
