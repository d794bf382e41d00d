#include "TestSandbox.h"

#include "NotificationCenter.h"
#include "SingletonRegistry.h"

#include <QObject>

#include <atomic>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

class NotificationCenterTest : public TestSandbox
{
protected:
    NotificationCenter center;
    QStringList log;

    NotificationCenter::Handler record(const QString &who)
    {
        return [this, who](const Notification &n) { log << who + ":" + n.name; };
    }
};

TEST_F(NotificationCenterTest, DeliversInRegistrationOrderWithPayload)
{
    QObject a;
    int b = 0;
    center.addObserver(&a, "ModulesReadyNotification", record("a"));
    center.addObserver(&b, "ModulesReadyNotification", record("b"));
    center.addObserver(&a, "ModulesReadyNotification", record("a2"));
    center.addObserver(&b, "other", record("b"));

    Notification received;
    center.addObserver(&b, "UpdateTimerNotification", [&](const Notification &n) { received = n; });
    center.post("ModulesReadyNotification");
    center.post("UpdateTimerNotification", QVariantMap { { "min", 1 }, { "sec", 5 } }, { { "k", "v" } });

    EXPECT_EQ(log,
        (QStringList {
            "a:ModulesReadyNotification", "b:ModulesReadyNotification", "a2:ModulesReadyNotification" }));
    EXPECT_EQ(received.object.toMap().value("sec"), 5);
    EXPECT_EQ(received.userInfo.value("k"), "v");
}

TEST_F(NotificationCenterTest, RemovalAllOrByName)
{
    int observer = 0;
    center.addObserver(&observer, "one", record("o"));
    center.addObserver(&observer, "two", record("o"));
    center.removeObserver(&observer, "one");
    center.post("one");
    center.post("two");
    EXPECT_EQ(log, QStringList { "o:two" });
    center.removeObserver(&observer);
    center.post("two");
    EXPECT_EQ(log.size(), 1);
    EXPECT_EQ(center.observerCount("two"), 0);
}

TEST_F(NotificationCenterTest, DestroyedObserversAreSkipped)
{
    auto gone = std::make_unique<QObject>();
    QObject kept;
    center.addObserver(gone.get(), "n", record("gone"));
    center.addObserver(&kept, "n", record("kept"));
    gone.reset();
    center.post("n");
    EXPECT_EQ(log, QStringList { "kept:n" });
    EXPECT_EQ(center.observerCount("n"), 1);
}

// A QObject that is not the first base: its address as an observer differs
// from its QObject address, yet removing it by itself must work.
struct Holder
{
    virtual ~Holder() = default;
    int padding = 0;
};
struct MixedObserver : Holder, QObject
{
};

TEST_F(NotificationCenterTest, MixedBaseObserverRemovesItself)
{
    MixedObserver observer;
    center.addObserver(&observer, "n", record("mixed"));
    center.removeObserver(&observer);
    center.post("n");
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(NotificationCenterTest, ChangesDuringAPost)
{
    int first = 0;
    int second = 0;
    int third = 0;
    // The first observer removes the second and adds a third: the second is
    // not called any more, the third only from the next post on.
    bool changed = false;
    center.addObserver(&first, "n", [&](const Notification &) {
        log << "first";
        if (std::exchange(changed, true))
            return;
        center.removeObserver(&second);
        center.addObserver(&third, "n", [&](const Notification &) { log << "third"; });
    });
    center.addObserver(&second, "n", record("second"));
    center.post("n");
    EXPECT_EQ(log, QStringList { "first" });
    center.post("n");
    EXPECT_EQ(log, (QStringList { "first", "first", "third" }));
}

TEST_F(NotificationCenterTest, DefaultCenterIsSharedAndReset)
{
    int observer = 0;
    NotificationCenter::defaultCenter().addObserver(&observer, "n", record("o"));
    NotificationCenter::defaultCenter().post("n");
    SingletonRegistry::resetAll();
    NotificationCenter::defaultCenter().post("n");
    EXPECT_EQ(log, QStringList { "o:n" });
}

TEST_F(NotificationCenterTest, NoHandlerRunsAfterRemovalFromAnotherThreadReturns)
{
    // Each round: posts run on two threads while a third removes the
    // observer and then destroys it. A handler that starts, or is still
    // running, once removeObserver has returned is a fault.
    struct Observer
    {
        std::atomic<bool> removalReturned { false };
        std::atomic<int> calls { 0 };
    };
    std::atomic<int> lateCalls { 0 };
    std::atomic<bool> stop { false };
    std::atomic<int> busy { 0 };
    std::vector<std::thread> posters;
    for (int t = 0; t < 2; ++t) {
        posters.emplace_back([&] {
            while (!stop.load())
                center.post("TickNotification");
        });
    }
    for (int round = 0; round < 200; ++round) {
        auto observer = std::make_unique<Observer>();
        Observer *raw = observer.get();
        center.addObserver(raw, "TickNotification", [raw, &lateCalls, &busy](const Notification &) {
            if (raw->removalReturned.load())
                ++lateCalls;
            raw->calls.fetch_add(1);
            // Long enough that removals regularly land inside a handler.
            for (int i = 0; i < 2000; ++i)
                busy.fetch_add(1, std::memory_order_relaxed);
            if (raw->removalReturned.load())
                ++lateCalls;
        });
        // Wait until a post reached it, so that the removal races real calls.
        while (raw->calls.load() == 0)
            std::this_thread::yield();
        std::thread remover([&] {
            center.removeObserver(raw);
            raw->removalReturned.store(true);
        });
        remover.join();
        observer.reset(); // destroyed: a late handler would touch freed memory
    }
    stop.store(true);
    for (auto &poster : posters)
        poster.join();
    EXPECT_EQ(lateCalls.load(), 0);
    EXPECT_EQ(center.observerCount("TickNotification"), 0);
}

TEST_F(NotificationCenterTest, HandlerMayRemoveItsOwnObserver)
{
    int owner = 0;
    int calls = 0;
    center.addObserver(&owner, "OnceNotification", [&](const Notification &) {
        ++calls;
        center.removeObserver(&owner); // must not wait for itself
    });
    center.post("OnceNotification");
    center.post("OnceNotification");
    EXPECT_EQ(calls, 1);
}
