#pragma once

#include <functional>
#include <memory>
#include <utility>

class QThreadPool;

namespace leitkern {

// The pool for the window's long work off its thread: analyses, and freeing what a large
// root leaves behind. Qt's painting hands parts of large fills to the global pool and
// waits for them, so long tasks there made a repaint wait until they ended (a window stood
// still for half a second while old rows were freed). Owned by the application, whose end
// waits for its tasks, so no task outlives the program.
QThreadPool& background_pool();
// Runs `task` on that pool at a lower priority than the window's thread (on Linux; the
// threads it starts inherit it), so that a long analysis on every core leaves the window
// free to paint.
void start_in_background(std::function<void()> task);

// Frees `value` on that pool, once nothing else holds it: what a large root leaves behind
// (rows with a million occurrences, a catalogue of strings) takes long enough to free that
// the window would stand still.
template <typename T> void release_in_background(T value)
{
    auto held = std::make_shared<T>(std::move(value));
    start_in_background([held]() mutable { held.reset(); });
}

}  // namespace leitkern
