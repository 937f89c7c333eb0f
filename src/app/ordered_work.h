#pragma once

#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace leitkern {

// Runs compute(i) for every i in [0, count) on all cores and consume(i) on the calling
// thread in ascending order, each chunk as soon as it is computed. Results therefore come
// out as a sequential loop would give them, and only the chunks computed but not yet
// consumed are held at once. While the next chunk is not ready, the calling thread
// computes one itself instead of waiting. What compute or consume throws (running out of
// memory, say) stops the work and is thrown again here once every helper has ended.
template <typename Compute, typename Consume>
void compute_in_order(qsizetype count, qsizetype chunk, Compute&& compute, Consume&& consume)
{
    if (count <= 0)
        return;
    chunk = std::max<qsizetype>(1, chunk);
    const qsizetype chunks = (count + chunk - 1) / chunk;
    const auto done = std::make_unique<std::atomic<bool>[]>(size_t(chunks));
    // Helpers stay at most `ahead` chunks in front of the consumer, so that a slow consumer
    // does not leave the whole input computed and waiting.
    constexpr qsizetype ahead = 64;
    std::atomic<qsizetype> next{0};
    std::atomic<qsizetype> consumed{0};
    std::atomic<bool> failed{false};
    std::exception_ptr failure;
    std::mutex failure_lock;
    const auto fail = [&](std::exception_ptr error) {
        {
            const std::lock_guard<std::mutex> lock(failure_lock);
            if (!failure)
                failure = std::move(error);
        }
        failed = true;
        // Wakes helpers waiting for the consumer; they see `failed` and end.
        consumed.fetch_add(ahead + chunks);
        consumed.notify_all();
    };
    // Runs `step` over the items of chunk c; false when it threw (the failure is kept).
    const auto each = [&](qsizetype c, auto& step) {
        try {
            const qsizetype end = std::min(count, (c + 1) * chunk);
            for (qsizetype i = c * chunk; i < end && !failed; ++i)
                step(i);
            return true;
        } catch (...) {
            fail(std::current_exception());
            return false;
        }
    };
    const auto run = [&](qsizetype c) {
        each(c, compute);
        done[size_t(c)].store(true, std::memory_order_release);
    };
    const auto work = [&] {
        for (qsizetype c = next++; c < chunks && !failed; c = next++) {
            for (qsizetype seen = consumed.load(); c >= seen + ahead && !failed; seen = consumed.load())
                consumed.wait(seen);
            if (!failed)
                run(c);
        }
    };
    const qsizetype cores = std::max(1u, std::thread::hardware_concurrency());
    std::vector<std::thread> helpers;
    for (qsizetype t = 1; t < std::min(cores, chunks); ++t)
        helpers.emplace_back(work);
    for (qsizetype c = 0; c < chunks && !failed; ++c) {
        while (!done[size_t(c)].load(std::memory_order_acquire) && !failed) {
            if (const qsizetype mine = next++; mine < chunks)
                run(mine);
            else
                std::this_thread::yield();
        }
        if (!each(c, consume))
            break;
        consumed.store(c + 1);
        consumed.notify_all();
    }
    for (std::thread& t : helpers)
        t.join();
    if (failure)
        std::rethrow_exception(failure);
}

}  // namespace leitkern
