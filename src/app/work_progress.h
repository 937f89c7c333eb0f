#pragma once

#include <QtGlobal>

#include <functional>

namespace leitkern {

// How a long job over many files tells its caller how far it got and learns whether to go on.
// Jobs call it from their worker threads, so it must be thread-safe; false stops the job.
using WorkProgress = std::function<bool(qsizetype done, qsizetype total)>;

}  // namespace leitkern
