#pragma once

#include "ui/busy_runner.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>

#include <atomic>

// Clicks Cancel in the progress dialog of the running job at the job's first progress report,
// as the user would while it works; the job waits until the click is done.
class CancelAtFirstReport {
public:
    CancelAtFirstReport()
    {
        leitkern::BusyRunner::set_report_hook([this](leitkern::BusyProgress&) {
            if (fired_.exchange(true))
                return;
            QMetaObject::invokeMethod(
                qApp, [this] { clicked_ = click_cancel(); }, Qt::BlockingQueuedConnection);
        });
    }
    ~CancelAtFirstReport() { leitkern::BusyRunner::set_report_hook({}); }
    CancelAtFirstReport(const CancelAtFirstReport&) = delete;
    CancelAtFirstReport& operator=(const CancelAtFirstReport&) = delete;

    bool clicked() const { return clicked_; }

    static QProgressDialog* dialog()
    {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<QProgressDialog*>(widget);
                found && found->objectName() == QLatin1String("busy_progress"))
                return found;
        }
        return nullptr;
    }

private:
    static bool click_cancel()
    {
        QProgressDialog* found = dialog();
        auto* cancel = found ? found->findChild<QPushButton*>() : nullptr;
        if (!cancel)
            return false;
        cancel->click();
        return true;
    }

    std::atomic<bool> fired_{false};
    bool clicked_ = false;
};
