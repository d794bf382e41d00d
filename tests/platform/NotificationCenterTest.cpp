#include "TestSandbox.h"

#include "NotificationCenter.h"
#include "SingletonRegistry.h"

#include <QObject>

#include <memory>
#include <utility>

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
