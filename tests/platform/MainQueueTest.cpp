#include "TestSandbox.h"

#include "Clock.h"
#include "MainQueue.h"
#include "SingletonRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <thread>

class MainQueueTest : public TestSandbox
{
protected:
    // Runs the real event loop until the condition holds (or 5 s pass).
    static bool spinUntil(const std::function<bool()> &condition)
    {
        QElapsedTimer elapsed;
        elapsed.start();
        while (!condition() && elapsed.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return condition();
    }
};

TEST_F(MainQueueTest, AsyncIsNeverInlineAndRunsInOrderOnTheEventLoop)
{
    QStringList order;
    MainQueue::async([&] {
        order << "a";
        // Added while the queue runs: after everything queued before it.
        MainQueue::async([&] { order << "c"; });
    });
    MainQueue::async([&] { order << "b"; });
    EXPECT_TRUE(order.isEmpty());
    ASSERT_TRUE(spinUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (QStringList { "a", "b", "c" }));
}

TEST_F(MainQueueTest, SyncRunsInlineOnTheMainThread)
{
    bool ran = false;
    EXPECT_TRUE(MainQueue::isMainThread());
    EXPECT_TRUE(MainQueue::sync([&] { ran = true; }));
    EXPECT_TRUE(ran);
    // Work already queued keeps waiting: sync does not overtake into it.
    QStringList order;
    MainQueue::async([&] { order << "queued"; });
    MainQueue::performOnMain([&] { order << "sync"; }, true);
    MainQueue::drain();
    EXPECT_EQ(order, (QStringList { "sync", "queued" }));
}

TEST_F(MainQueueTest, SyncFromAWorkerBlocksUntilTheMainThreadRanIt)
{
    std::atomic<bool> workerSawResult = false;
    std::atomic<bool> onMain = false;
    int value = 0;
    std::thread worker([&] {
        EXPECT_FALSE(MainQueue::isMainThread());
        const bool ran = MainQueue::sync([&] {
            onMain = MainQueue::isMainThread();
            value = 42;
        });
        workerSawResult = ran && value == 42;
    });
    EXPECT_TRUE(spinUntil([&] { return workerSawResult.load(); }));
    worker.join();
    EXPECT_TRUE(onMain);
}

TEST_F(MainQueueTest, ShutdownReleasesAWaitingWorker)
{
    std::atomic<int> result = -1;
    std::thread worker([&] { result = MainQueue::sync([] {}) ? 1 : 0; });
    // No event loop runs here; the worker waits until the queue shuts down.
    while (result == -1) {
        MainQueue::shutdown();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    worker.join();
    EXPECT_EQ(result, 0);
}

TEST_F(MainQueueTest, AfterFollowsTheInjectedClock)
{
    auto clock = std::make_shared<ManualClock>();
    Clock::setCurrent(clock);
    QStringList order;
    MainQueue::after(2.0, [&] { order << "2s"; });
    MainQueue::after(0.4, [&] { order << "0.4s"; });
    MainQueue::after(0.4, [&] { order << "0.4s again"; });
    MainQueue::after(0, [&] { order << "now"; });

    EXPECT_EQ(MainQueue::drain(), 1);
    EXPECT_EQ(order, QStringList { "now" });
    clock->advance(0.399);
    MainQueue::drain();
    EXPECT_EQ(order.size(), 1);
    clock->advance(0.001);
    MainQueue::drain();
    EXPECT_EQ(order, (QStringList { "now", "0.4s", "0.4s again" }));
    // The event loop does not fire delays of a manual clock on its own.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    clock->advance(5);
    EXPECT_EQ(order.size(), 3);
    MainQueue::drain();
    EXPECT_EQ(order.last(), "2s");
}

TEST_F(MainQueueTest, AfterFiresOnTheEventLoopWithTheSystemClock)
{
    bool fired = false;
    QElapsedTimer elapsed;
    elapsed.start();
    MainQueue::after(0.05, [&] { fired = true; });
    EXPECT_FALSE(fired);
    ASSERT_TRUE(spinUntil([&] { return fired; }));
    EXPECT_GE(elapsed.elapsed(), 45);
}

TEST_F(MainQueueTest, DelayFromAWorkerRunsOnTheMainThread)
{
    std::atomic<bool> onMain = false;
    std::atomic<bool> fired = false;
    std::thread([&] {
        MainQueue::after(0.01, [&] {
            onMain = MainQueue::isMainThread();
            fired = true;
        });
    }).join();
    ASSERT_TRUE(spinUntil([&] { return fired.load(); }));
    EXPECT_TRUE(onMain);
}

TEST_F(MainQueueTest, ResetDropsPendingWork)
{
    bool ran = false;
    MainQueue::async([&] { ran = true; });
    SingletonRegistry::resetAll();
    QCoreApplication::processEvents();
    EXPECT_EQ(MainQueue::drain(), 0);
    EXPECT_FALSE(ran);
}
