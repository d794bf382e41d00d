#include "TestSandbox.h"

#include "Executor.h"

#include <QDir>
#include <QElapsedTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using namespace std::chrono_literals;

namespace {

class ExecutorTest : public TestSandbox
{
protected:
    static void waitUntilStopped(const StopToken &token)
    {
        while (!token.stopRequested())
            std::this_thread::sleep_for(1ms);
    }
};

} // namespace

TEST_F(ExecutorTest, JoinedTokensStopWithEitherParent)
{
    StopToken owner;
    StopToken app;
    const StopToken joined = owner.joinedWith(app);
    EXPECT_FALSE(joined.stopRequested());
    app.requestStop();
    EXPECT_TRUE(joined.stopRequested());
    EXPECT_FALSE(owner.stopRequested()); // stop flows down, never up

    StopToken other;
    const StopToken second = other.joinedWith(StopToken());
    other.requestStop();
    EXPECT_TRUE(second.stopRequested());
}

// Stopping sets every task's token and waits for them; afterwards nothing
// new starts. What a task holds is released before it counts as ended.
TEST_F(ExecutorTest, StopEndsEveryTaskAndRefusesNewWork)
{
    std::atomic<int> ended { 0 };
    auto held = std::make_shared<int>(7);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(Executor::shared().run([&ended, held](const StopToken &stop) {
            waitUntilStopped(stop);
            // The token of the running task is the one the HTTP client reads.
            if (Executor::currentStop().stopRequested())
                ++ended;
        }));
    }
    EXPECT_EQ(held.use_count(), 6);
    EXPECT_EQ(Executor::shared().activeCount(), 5);

    // The tasks end as soon as they are told; the bound only keeps a fault
    // from hanging the test.
    EXPECT_TRUE(Executor::shared().stop(10000ms));
    EXPECT_EQ(ended, 5);
    EXPECT_EQ(Executor::shared().activeCount(), 0);
    EXPECT_EQ(held.use_count(), 1);
    EXPECT_FALSE(Executor::currentStop().stopRequested()); // not on a task's thread

    bool ran = false;
    EXPECT_FALSE(Executor::shared().run([&ran](const StopToken &) { ran = true; }));
    Executor::resetForTests();
    EXPECT_FALSE(ran);
    EXPECT_TRUE(Executor::shared().run([&ran](const StopToken &) { ran = true; }));
    EXPECT_TRUE(Executor::shared().waitForIdle(1000ms));
    EXPECT_TRUE(ran);
}

// An owner's going away stops only its own work.
TEST_F(ExecutorTest, AnOwnerGoneStopsItsTasksOnly)
{
    std::atomic<bool> ownedEnded { false };
    std::atomic<bool> otherStopped { false };
    StopToken other;
    {
        StopSource owner;
        ASSERT_TRUE(Executor::shared().run(
            [&ownedEnded](const StopToken &stop) {
                waitUntilStopped(stop);
                ownedEnded = true;
            },
            owner.token()));
        ASSERT_TRUE(Executor::shared().run(
            [&otherStopped](const StopToken &stop) {
                for (int i = 0; i < 300 && !stop.stopRequested(); ++i)
                    std::this_thread::sleep_for(1ms);
                otherStopped = stop.stopRequested();
            },
            other));
    }
    QElapsedTimer clock;
    clock.start();
    while (!ownedEnded && clock.elapsed() < 10000)
        std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(ownedEnded);
    EXPECT_TRUE(Executor::shared().waitForIdle(2000ms));
    EXPECT_FALSE(otherStopped);
}

// A task that ignores its token can't hold the quit for longer than asked.
TEST_F(ExecutorTest, StopWaitsNoLongerThanItsBound)
{
    // The task ends only when the test lets it, after stop has returned.
    std::atomic<bool> release { false };
    ASSERT_TRUE(Executor::shared().run([&release](const StopToken &) {
        while (!release)
            std::this_thread::sleep_for(1ms);
    }));
    EXPECT_FALSE(Executor::shared().stop(100ms));
    EXPECT_EQ(Executor::shared().activeCount(), 1);
    release = true;
    EXPECT_TRUE(Executor::shared().waitForIdle(10000ms));
}

// Work beyond the pool waits its turn instead of starting threads, and saves
// have a thread of their own: they neither wait behind blocked work nor
// overtake each other.
TEST_F(ExecutorTest, TasksQueueForABoundedPoolAndSavesKeepTheirOrder)
{
    const auto threads
        = [] { return QDir("/proc/self/task").entryList(QDir::Dirs | QDir::NoDotAndDotDot).size(); };
    const qsizetype before = threads();
    std::atomic<int> running { 0 };
    std::atomic<int> most { 0 };
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(Executor::shared().run([&running, &most](const StopToken &stop) {
            const int now = ++running;
            for (int seen = most; now > seen && !most.compare_exchange_weak(seen, now);) { }
            waitUntilStopped(stop);
            --running;
        }));
    }
    QElapsedTimer clock;
    clock.start();
    while (running < Executor::kWorkThreads && clock.elapsed() < 10000)
        std::this_thread::sleep_for(1ms);
    EXPECT_EQ(running, Executor::kWorkThreads);
    EXPECT_LE(threads() - before, Executor::kWorkThreads + Executor::kSaveThreads);
    EXPECT_EQ(Executor::shared().activeCount(), 200);

    std::mutex mutex;
    std::vector<int> saved;
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(Executor::shared().run(
            [&mutex, &saved, i](const StopToken &) {
                std::this_thread::sleep_for(std::chrono::microseconds(200 * (i % 3)));
                std::lock_guard lock(mutex);
                saved.push_back(i);
            },
            StopToken(), Executor::Lane::Save));
    }
    const auto allSaved = [&] {
        std::lock_guard lock(mutex);
        return saved.size() == 20;
    };
    while (!allSaved() && clock.elapsed() < 20000)
        std::this_thread::sleep_for(1ms);
    std::vector<int> expected(20);
    for (int i = 0; i < 20; ++i)
        expected[size_t(i)] = i;
    {
        std::lock_guard lock(mutex);
        EXPECT_EQ(saved, expected);
    }
    EXPECT_EQ(running, Executor::kWorkThreads); // the work still waits for the stop

    EXPECT_TRUE(Executor::shared().stop(2000ms));
    EXPECT_EQ(most, Executor::kWorkThreads);
}
