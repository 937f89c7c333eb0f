/*
 * Runs a job on a worker thread while the calling thread sits in a local event loop, which the
 * thread's finished signal ends. Two timers serve the dialog meanwhile: one shows it after a
 * delay, the other copies the counts that the job stores in BusyProgress. Cancelling is
 * cooperative: the dialog sets a flag, the job learns of it from its next report(), and run()
 * still waits until the job returns.
 */
#include "ui/busy_runner.h"

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QProgressDialog>
#include <QPushButton>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <memory>

namespace leitkern {

namespace {

// Neither this flag nor the hook is locked: run() belongs on the user-interface thread, and the
// hook must be set while no job runs.
bool running = false;
std::function<void(BusyProgress&)> report_hook;

// Drops the user's input to everything but the progress dialog while work runs: before the
// dialog shows, nothing else keeps a click from starting a second, conflicting action.
class InputBlocker : public QObject {
public:
    explicit InputBlocker(const QWidget* dialog) : dialog_(dialog) { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        switch (event->type()) {
        // Shortcuts can be sent to actions, which are not widgets and would pass the widget test
        // below, so they are dropped for every target.
        case QEvent::Shortcut:
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::ContextMenu:
        case QEvent::Drop:
        case QEvent::TouchBegin:
            break;
        case QEvent::Close:
            // The window system's close button, not the program's own closing of a window.
            if (!event->spontaneous())
                return false;
            break;
        default:
            return false;
        }
        const auto* widget = qobject_cast<const QWidget*>(target);
        // The dialog and its children keep their input, or Cancel could not be pressed.
        if (!widget || widget == dialog_ || dialog_->isAncestorOf(widget))
            return false;
        // A close event starts out accepted; without ignore() the window would close although the
        // event is filtered.
        event->ignore();
        return true;
    }

private:
    const QWidget* dialog_;
};

}  // namespace

bool BusyProgress::report(qsizetype done, qsizetype total)
{
    done_ = done;
    total_ = total;
    if (report_hook)
        report_hook(*this);
    return !cancelled_;
}

WorkProgress BusyProgress::callback()
{
    // Holds a plain pointer to this object, which must outlive every copy of the callback.
    return [this](qsizetype done, qsizetype total) { return report(done, total); };
}

bool BusyRunner::active()
{
    return running;
}

void BusyRunner::set_report_hook(std::function<void(BusyProgress&)> hook)
{
    report_hook = std::move(hook);
}

bool BusyRunner::run(QWidget* parent, const QString& label, const QString& cancel_text,
                     const std::function<void(BusyProgress&)>& work)
{
    BusyProgress progress;
    // Nested work gets no dialog and no thread. The result is true whatever its cancel flag says,
    // and its exceptions go straight to the caller.
    if (running) {
        work(progress);
        return true;
    }
    running = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Declared before the dialog and so destroyed after it, also when an exception leaves run():
    // `running` stays true until the dialog is gone.
    struct Restore {
        ~Restore()
        {
            QApplication::restoreOverrideCursor();
            running = false;
        }
    } restore;

    QProgressDialog dialog(label, cancel_text, 0, 0, parent);
    dialog.setObjectName(QStringLiteral("busy_progress"));
    dialog.setWindowModality(Qt::WindowModal);
    // Reaching the maximum must neither hide nor reset the dialog, as the job may still be working
    // after its last count.
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    if (cancel_text.isEmpty())
        dialog.setCancelButton(nullptr);
    // The dialog times its own showing from its first value only; show_timer covers work
    // that reports no counts.
    dialog.setMinimumDuration(SHOW_AFTER_MS);
    InputBlocker blocker(&dialog);
    QTimer show_timer;
    show_timer.setSingleShot(true);
    QObject::connect(&show_timer, &QTimer::timeout, &dialog, [&dialog] { dialog.show(); });
    auto cancel = [&progress, &show_timer] {
        // Stopping the timer keeps a dialog cancelled early from being shown afterwards.
        progress.cancel();
        show_timer.stop();
    };
    QObject::connect(&dialog, &QProgressDialog::canceled, &dialog, cancel);
    // Escape rejects the dialog without its canceled signal.
    QObject::connect(&dialog, &QDialog::rejected, &dialog, cancel);

    // An exception leaving the thread would end the program, so it is carried over here and read
    // only after wait().
    std::exception_ptr failure;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        try {
            work(progress);
        } catch (...) {
            failure = std::current_exception();
        }
    }));
    QEventLoop loop;
    // Connected before the start; quit is queued to this thread, so even a job that ends at once
    // stops the loop.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);

    QTimer update_timer;
    QObject::connect(&update_timer, &QTimer::timeout, &dialog, [&dialog, &progress] {
        const qsizetype total = progress.total();
        if (total <= 0 || progress.cancelled())
            return;
        dialog.setMaximum(int(total));
        // The two counts are stored separately and can be read from different reports; done 120
        // with total 100 shows as 100.
        dialog.setValue(int(std::min(progress.done(), total)));
    });

    thread->start();
    show_timer.start(SHOW_AFTER_MS);
    update_timer.start(100);
    loop.exec();
    // finished is emitted shortly before the thread really ends, and a QThread must not be
    // destroyed while running.
    thread->wait();
    dialog.hide();
    if (failure)
        std::rethrow_exception(failure);
    return !progress.cancelled();
}

}  // namespace leitkern
