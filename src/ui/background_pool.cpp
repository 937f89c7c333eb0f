#include "ui/background_pool.h"

#include "app/platform.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

namespace leitkern {

QThreadPool& background_pool()
{
    // Made anew should the application be (tests make one after another); asked for on
    // the window's thread only.
    static QPointer<QThreadPool> pool;
    if (!pool)
        pool = new QThreadPool(QCoreApplication::instance());
    return *pool;
}

void start_in_background(std::function<void()> task)
{
    background_pool().start([task = std::move(task)] {
        platform::lower_this_thread_priority();
        task();
    });
}

}  // namespace leitkern
