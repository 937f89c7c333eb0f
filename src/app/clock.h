#pragma once

#include <QDateTime>

#include <functional>

namespace leitkern {

// Local wall-clock time. Ids, backup names and time stamps all come from here, so tests
// can pin the time.
QDateTime now_local();
void set_clock_for_tests(std::function<QDateTime()> clock);  // empty function restores the real clock

// "2026-06-05T14:03:22": local time, whole seconds, no zone.
QString iso_timestamp(const QDateTime& t);
// "20260605-140322": for file and folder names.
QString file_stamp(const QDateTime& t);

}  // namespace leitkern
