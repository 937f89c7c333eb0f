#pragma once

#include "app/work_progress.h"

#include <QString>

#include <atomic>
#include <functional>
#include <optional>

class QWidget;

namespace leitkern {

// What a background job and the window waiting for it share: how far the job got and
// whether the user cancelled. Safe to use from any thread.
class BusyProgress {
public:
    // The job's progress report; false once the user cancelled.
    bool report(qsizetype done, qsizetype total);
    // report() as the callback the core's long jobs take.
    WorkProgress callback();
    bool cancelled() const { return cancelled_; }
    void cancel() { cancelled_ = true; }
    qsizetype done() const { return done_; }
    qsizetype total() const { return total_; }

private:
    std::atomic<bool> cancelled_{false};
    std::atomic<qsizetype> done_{0};
    std::atomic<qsizetype> total_{0};
};

// Runs heavy work off the user-interface thread while the window waits for it, so the
// window keeps painting: a wait cursor at once, the user's input to the program ignored, and
// after SHOW_AFTER_MS a modal progress dialog, with a Cancel button unless `cancel_text` is
// empty. The work must touch only data it owns or that stays unchanged meanwhile; its
// results are applied by the caller, on this thread, after run() returned.
class BusyRunner {
public:
    static constexpr int SHOW_AFTER_MS = 500;

    // False when the user cancelled. An exception of the work is thrown again here. Work
    // started while other work runs runs at once on this thread.
    static bool run(QWidget* parent, const QString& label, const QString& cancel_text,
                    const std::function<void(BusyProgress&)>& work);

    // The work's result; nothing when the user cancelled.
    template <class T>
    static std::optional<T> compute(QWidget* parent, const QString& label, const QString& cancel_text,
                                    const std::function<T(BusyProgress&)>& work)
    {
        std::optional<T> result;
        if (!run(parent, label, cancel_text, [&](BusyProgress& progress) { result = work(progress); }))
            return std::nullopt;
        return result;
    }

    static bool active();

    // For tests: called on the worker thread at every progress report of a job.
    static void set_report_hook(std::function<void(BusyProgress&)> hook);
};

}  // namespace leitkern
