#include "TestSandbox.h"

#include "Clock.h"
#include "MainQueue.h"
#include "SingletonRegistry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <thread>

// Runs the real event loop until done() is called, from any thread. The
// bound only turns a hang into a failure; nothing waits for it otherwise.
class EventWait
{
public:
    EventWait()
    {
        m_bound.setSingleShot(true);
        QObject::connect(&m_bound, &QTimer::timeout, &m_loop, &QEventLoop::quit);
    }

    void done()
    {
        m_done = true;
        QMetaObject::invokeMethod(&m_loop, &QEventLoop::quit, Qt::QueuedConnection);
    }

    bool wait()
    {
        if (!m_done) {
            m_bound.start(20000);
            m_loop.exec();
        }
        return m_done;
    }

private:
    std::atomic<bool> m_done = false;
    QEventLoop m_loop;
    QTimer m_bound;
};

class MainQueueTest : public TestSandbox
{
};

TEST_F(MainQueueTest, AsyncIsNeverInlineAndRunsInOrderOnTheEventLoop)
{
    QStringList order;
    EventWait events;
    MainQueue::async([&] {
        order << "a";
        // Added while the queue runs: after everything queued before it.
        MainQueue::async([&] {
            order << "c";
            events.done();
        });
    });
    MainQueue::async([&] { order << "b"; });
    EXPECT_TRUE(order.isEmpty());
    ASSERT_TRUE(events.wait());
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
    EventWait events;
    int value = 0;
    std::thread worker([&] {
        EXPECT_FALSE(MainQueue::isMainThread());
        const bool ran = MainQueue::sync([&] {
            onMain = MainQueue::isMainThread();
            value = 42;
        });
        workerSawResult = ran && value == 42;
        events.done();
    });
    EXPECT_TRUE(events.wait());
    EXPECT_TRUE(workerSawResult);
    worker.join();
    EXPECT_TRUE(onMain);
}

TEST_F(MainQueueTest, ShutdownReleasesAWaitingWorker)
{
    // The moment the worker's call reaches the event loop, the queue shuts
    // down instead of running it (the event ends the app, as it were).
    class ShutDownInstead : public QObject
    {
    protected:
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() != QEvent::MetaCall)
                return false;
            // Once only: the worker's later wake-up of the loop must get through.
            QCoreApplication::instance()->removeEventFilter(this);
            MainQueue::shutdown();
            return true;
        }
    } filter;
    QCoreApplication::instance()->installEventFilter(&filter);
    std::atomic<int> result = -1;
    EventWait events;
    std::thread worker([&] {
        result = MainQueue::sync([] {}) ? 1 : 0;
        events.done();
    });
    const bool released = events.wait();
    QCoreApplication::instance()->removeEventFilter(&filter);
    worker.join();
    EXPECT_TRUE(released);
    EXPECT_EQ(result, 0);
}

TEST_F(MainQueueTest, NothingWaitsOrRunsAfterShutdown)
{
    MainQueue::shutdown();
    std::atomic<int> result = -1;
    // A worker that asks after the end must not wait for a loop that is gone.
    std::thread worker([&] { result = MainQueue::sync([] {}) ? 1 : 0; });
    worker.join();
    EXPECT_EQ(result, 0);
    bool ran = false;
    MainQueue::async([&] { ran = true; });
    MainQueue::after(0, [&] { ran = true; });
    EXPECT_EQ(MainQueue::drain(), 0);
    EXPECT_FALSE(ran);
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
    EventWait events;
    QElapsedTimer elapsed;
    elapsed.start();
    MainQueue::after(0.05, [&] {
        fired = true;
        events.done();
    });
    EXPECT_FALSE(fired);
    ASSERT_TRUE(events.wait());
    // The system clock's delay is a timer: never early.
    EXPECT_GE(elapsed.elapsed(), 45);
}

TEST_F(MainQueueTest, DelayFromAWorkerRunsOnTheMainThread)
{
    std::atomic<bool> onMain = false;
    EventWait events;
    std::thread([&] {
        MainQueue::after(0.01, [&] {
            onMain = MainQueue::isMainThread();
            events.done();
        });
    }).join();
    ASSERT_TRUE(events.wait());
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
