/*
 * Runs compute_in_order over inputs of different sizes and checks what it promises: each result is
 * computed once and consumed in index order, and an exception from either callback leaves the
 * call. The callbacks record what happened in locals of the test, which are checked after the call
 * has returned. The compute side counts with atomics because helper threads may run it; the
 * consumed list is a plain vector, so consumer calls must not overlap.
 */
#include "app/ordered_work.h"

#include <QTest>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace leitkern;

class TestOrderedWork : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void results_are_consumed_in_order_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("chunk");
        QTest::addColumn<bool>("slow_consumer");
        QTest::newRow("nothing") << 0 << 16 << false;
        QTest::newRow("one item") << 1 << 16 << false;
        QTest::newRow("chunk larger than the input") << 5 << 16 << false;
        // 1001 items are 62 chunks of 16 and a rest of 9, so the last chunk has to stop at the end
        // of the input.
        QTest::newRow("last chunk short") << 1001 << 16 << false;
        QTest::newRow("chunks of one") << 3000 << 1 << false;
        QTest::newRow("chunk size zero taken as one") << 40 << 0 << false;
        // The helpers run far ahead and must wait for the consumer.
        QTest::newRow("slow consumer") << 2000 << 1 << true;
    }
    void results_are_consumed_in_order()
    {
        QFETCH(int, count);
        QFETCH(int, chunk);
        QFETCH(bool, slow_consumer);
        std::vector<int> results(size_t(count), -1);
        // Counting per item, instead of setting a flag, also shows an item that was computed
        // twice.
        std::vector<std::atomic<int>> computed(static_cast<size_t>(count));
        std::vector<int> consumed;
        compute_in_order(
            count, chunk,
            [&](qsizetype i) {
                ++computed[size_t(i)];
                results[size_t(i)] = int(i) * 3;
            },
            [&](qsizetype i) {
                // Each result is complete when it is consumed.
                QCOMPARE(results[size_t(i)], int(i) * 3);
                // A failed QCOMPARE returns from this lambda alone; the item is then missing here,
                // and the size check after the call fails as well.
                consumed.push_back(int(i));
                if (slow_consumer && i % 64 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            });
        QCOMPARE(int(consumed.size()), count);
        for (int i = 0; i < count; ++i) {
            QCOMPARE(consumed[size_t(i)], i);
            QCOMPARE(computed[size_t(i)].load(), 1);
        }
    }

    void what_a_step_throws_reaches_the_caller_data()
    {
        QTest::addColumn<bool>("in_compute");
        QTest::addColumn<int>("at");
        QTest::newRow("compute, first item") << true << 0;
        QTest::newRow("compute, late item") << true << 2900;
        QTest::newRow("consume, first item") << false << 0;
        QTest::newRow("consume, late item") << false << 2900;
    }
    void what_a_step_throws_reaches_the_caller()
    {
        // Once a step fails, the helpers end instead of waiting for a consumer that is gone.
        QFETCH(bool, in_compute);
        QFETCH(int, at);
        struct Failure {};
        std::atomic<int> consumed_after{0};
        bool thrown = false;
        try {
            compute_in_order(
                3000, 1,
                [&](qsizetype i) {
                    if (in_compute && i == at)
                        throw Failure{};
                },
                [&](qsizetype i) {
                    if (!in_compute && i == at)
                        throw Failure{};
                    // Items before the failing one may have been consumed, later ones must not be:
                    // with at = 2900 that means 2901 to 2999.
                    if (i > at)
                        ++consumed_after;
                });
        } catch (const Failure&) {
            thrown = true;
        }
        QVERIFY(thrown);
        QCOMPARE(consumed_after.load(), 0);
    }
};

QTEST_APPLESS_MAIN(TestOrderedWork)
#include "tst_ordered_work.moc"
