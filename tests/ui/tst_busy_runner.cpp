/*
 * Checks that BusyRunner carries work to a second thread while the GUI thread keeps handling
 * events. The work lambda runs on the worker; to look at the cursor, the dialog or a button, it
 * hands an inner lambda to qApp through a blocking queued call, which runs on the GUI thread while
 * the work is still under way. Findings come back through captured locals that are checked after
 * the run has returned. This needs a runner that keeps the event loop turning, or the blocking
 * call would wait forever.
 */
#include "support/busy_cancel.h"
#include "ui/busy_runner.h"

#include <QApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <stdexcept>

using namespace leitkern;

class TestBusyRunner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and waits until a cursor left by the previous one is gone, since the
    // tests compare the override cursor.
    void init() { QTRY_VERIFY(!QApplication::overrideCursor()); }

    void result_of_the_work_with_a_wait_cursor_meanwhile()
    {
        QWidget window;
        window.show();
        Qt::CursorShape during = Qt::ArrowCursor;
        bool worker_thread = false;
        const std::optional<int> result = BusyRunner::compute<int>(
            &window, QStringLiteral("Rechnet"), QStringLiteral("Abbrechen"), [&](BusyProgress& progress) {
                worker_thread = QThread::currentThread() != qApp->thread();
                // The blocking connection holds the worker until the lambda has run, so writing
                // the local needs no lock. Used from the GUI thread itself, such a call would
                // deadlock.
                QMetaObject::invokeMethod(
                    qApp,
                    [&] {
                        // With no override cursor set the pointer is null and the arrow stays,
                        // which fails the comparison below.
                        if (const QCursor* cursor = QApplication::overrideCursor())
                            during = cursor->shape();
                    },
                    Qt::BlockingQueuedConnection);
                // report() returns false once the user has cancelled, so 42 also shows that an
                // undisturbed run is told to go on.
                return progress.report(1, 1) ? 42 : 0;
            });
        QCOMPARE(result, std::optional<int>(42));
        QVERIFY(worker_thread);
        QCOMPARE(during, Qt::WaitCursor);
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!BusyRunner::active());
    }

    void cancel_in_the_dialog_stops_the_work()
    {
        QWidget window;
        window.show();
        // Created before compute(), which does not return until the work is over.
        CancelAtFirstReport cancel;
        bool stopped = false;
        const std::optional<int> result = BusyRunner::compute<int>(
            &window, QStringLiteral("Rechnet"), QStringLiteral("Abbrechen"), [&](BusyProgress& progress) {
                for (int i = 0; i < 1000; ++i) {
                    // The work has to stop by itself: it sees the cancel as a false return and
                    // leaves the loop early.
                    if (!progress.report(i, 1000)) {
                        stopped = true;
                        return -1;
                    }
                }
                return 1000;
            });
        QVERIFY(cancel.clicked());
        QVERIFY(stopped);
        // A cancelled run gives no value at all; the -1 returned by the work must not reach the
        // caller.
        QCOMPARE(result, std::nullopt);
        QVERIFY(!QApplication::overrideCursor());
        // The dialog may be deleted or merely hidden, so both count as closed.
        QVERIFY(!CancelAtFirstReport::dialog() || !CancelAtFirstReport::dialog()->isVisible());
    }

    void work_without_cancel_text_has_no_cancel_button()
    {
        QWidget window;
        window.show();
        // Starts as true, so the test fails if the inner lambda never runs.
        bool has_button = true;
        BusyRunner::run(&window, QStringLiteral("Liest"), QString(), [&](BusyProgress&) {
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    QProgressDialog* dialog = CancelAtFirstReport::dialog();
                    has_button = dialog && dialog->findChild<QPushButton*>();
                },
                Qt::BlockingQueuedConnection);
        });
        QVERIFY(!has_button);
    }

    void dialog_shows_only_when_the_work_takes_long()
    {
        QWidget window;
        window.show();
        // Atomic because the timer sets it on the GUI thread while the worker polls it.
        std::atomic<bool> shown{false};
        QTimer watch;
        connect(&watch, &QTimer::timeout, &watch, [&] {
            if (QProgressDialog* dialog = CancelAtFirstReport::dialog(); dialog && dialog->isVisible())
                shown = true;
        });
        // The timer can fire only while the event loop is served during the run.
        watch.start(10);
        bool visible_at_start = true;
        BusyRunner::run(&window, QStringLiteral("Rechnet"), QStringLiteral("Abbrechen"), [&](BusyProgress&) {
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    QProgressDialog* dialog = CancelAtFirstReport::dialog();
                    visible_at_start = dialog && dialog->isVisible();
                },
                Qt::BlockingQueuedConnection);
            // Works until the dialog has been seen, but at most 1000 times 10 ms, about ten
            // seconds, so a dialog that never appears fails the test instead of hanging it.
            for (int i = 0; i < 1000 && !shown; ++i)
                QThread::msleep(10);
        });
        QVERIFY(!visible_at_start);
        QVERIFY(shown);
    }

    void input_to_the_window_is_ignored_while_work_runs()
    {
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("Los"), &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy clicks(button, &QPushButton::clicked);
        BusyRunner::run(&window, QStringLiteral("Rechnet"), QStringLiteral("Abbrechen"), [&](BusyProgress&) {
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    // Both ways of pressing a button are tried while the run is active: the mouse
                    // and the space key.
                    QTest::mouseClick(button, Qt::LeftButton);
                    QTest::keyClick(button, Qt::Key_Space);
                },
                Qt::BlockingQueuedConnection);
        });
        QCOMPARE(clicks.size(), 0);
        // The same click after the run must count; otherwise the zero above could come from a
        // button that never reacts.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks.size(), 1);
    }

    // An exception on the worker must reach the caller with its type kept, and the cursor and the
    // active state must be reset on this path too.
    void failure_of_the_work_is_thrown_again()
    {
        QWidget window;
        window.show();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 BusyRunner::run(&window, QStringLiteral("Rechnet"), QString(),
                                                 [](BusyProgress&) { throw std::runtime_error("kaputt"); }));
        QVERIFY(!QApplication::overrideCursor());
        QVERIFY(!BusyRunner::active());
    }

    void work_started_by_work_runs_inline()
    {
        QWidget window;
        window.show();
        bool inner_on_same_thread = false;
        BusyRunner::run(&window, QStringLiteral("Außen"), QString(), [&](BusyProgress&) {
            QMetaObject::invokeMethod(
                qApp,
                [&] {
                    // The inner run starts on the GUI thread while the outer worker waits in its
                    // blocking call. It must run on the calling thread instead of going to another
                    // worker.
                    BusyRunner::run(&window, QStringLiteral("Innen"), QString(), [&](BusyProgress&) {
                        inner_on_same_thread = QThread::currentThread() == qApp->thread();
                    });
                },
                Qt::BlockingQueuedConnection);
        });
        QVERIFY(inner_on_same_thread);
    }
};

QTEST_MAIN(TestBusyRunner)
#include "tst_busy_runner.moc"
