#pragma once

#include <QSize>

class QWidget;

namespace leitkern {

// Gives a top-level window its initial and minimum size, each bounded by the available
// area of its screen, so that at large scale factors the window still fits and can be made
// as small as the screen allows.
void fit_window_to_screen(QWidget* window, QSize initial, QSize minimum);
// The area a top-level window on the widget's screen can use; empty without a screen.
QSize available_screen_size(const QWidget* window);

}  // namespace leitkern
