/*
 * Sizes a window so that it fits the usable area of its screen, falling back to the primary screen
 * if the window has none.
 */
#include "ui/window_fit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace leitkern {

QSize available_screen_size(const QWidget* window)
{
    const QScreen* screen = window ? window->screen() : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize();
}

void fit_window_to_screen(QWidget* window, QSize initial, QSize minimum)
{
    const QSize available = available_screen_size(window);
    if (available.isValid() && !available.isEmpty()) {
        minimum = minimum.boundedTo(available);
        initial = initial.boundedTo(available);
    }
    window->setMinimumSize(minimum);
    // An initial size below the minimum is raised to it: 300x200 with a minimum of 400x150 becomes
    // 400x200.
    window->resize(initial.expandedTo(minimum));
}

}  // namespace leitkern
