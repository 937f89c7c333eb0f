/*
 * Supplies the local time from one shared function slot, which a test can fill to replace the
 * system clock, and formats given times as text without reading the clock.
 */
#include "app/clock.h"

namespace leitkern {

namespace {
std::function<QDateTime()>& clock_override()
{
    // Created on first use, so it is ready even when called during static initialisation.
    static std::function<QDateTime()> clock;
    return clock;
}
}  // namespace

QDateTime now_local()
{
    if (clock_override())
        return clock_override()();
    return QDateTime::currentDateTime();
}

void set_clock_for_tests(std::function<QDateTime()> clock)
{
    clock_override() = std::move(clock);
}

QString iso_timestamp(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss"));
}

QString file_stamp(const QDateTime& t)
{
    return t.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

}  // namespace leitkern
