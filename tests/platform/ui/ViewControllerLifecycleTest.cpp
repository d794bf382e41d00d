/*
 * Tests the order of lifecycle calls that the window, navigation, tab bar and alert controllers
 * make. A Recorder subclass writes each call into a journal owned by the fixture, and each test
 * drives the controllers and then compares the journal, drained by take(), with the expected
 * order. Some tests flush deferred deletions to check which screens are released and when. The
 * last test turns animations on and polls the event loop until the "did" calls arrive.
 */
#include "AlertController.h"
#include "ContainerView.h"
#include "NavigationController.h"
#include "TabBarController.h"
#include "TabBarItem.h"
#include "Window.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QStringList>

#include <memory>

namespace {

// Writes every lifecycle call into a shared journal as "<name>.<call>".
class Recorder : public ViewController
{
public:
    // The journal pointer is not owned, so the journal must outlive the recorder. The name also
    // becomes the title, which the tab bar's More list shows as an entry.
    Recorder(const QString &name, QStringList *journal)
        : m_name(name)
        , m_journal(journal)
    {
        setTitle(name);
    }

protected:
    void viewDidLoad() override { note("load"); }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }

private:
    // For example, name "A" and call "load" append "A.load".
    void note(const char *call) { m_journal->append(m_name + QLatin1Char('.') + QLatin1String(call)); }

    QString m_name;
    QStringList *m_journal;
};

class LifecycleTest : public ::testing::Test
{
protected:
    // The fixture keeps no ownership of the returned recorder; each test hands it to a controller
    // or to the window.
    Recorder *make(const QString &name) { return new Recorder(name, &journal); }
    // Copying and then clearing means each expectation covers only the calls made since the
    // previous take(). A bare take() throws away the calls made during setup.
    QStringList take()
    {
        QStringList result = journal;
        journal.clear();
        return result;
    }

    // Members are destroyed in reverse order, so the window goes before the journal, and recorders
    // that report while the window is torn down still write into a live list.
    QStringList journal;
    Window window;
};

TEST_F(LifecycleTest, PushAndPopFollowThePhonesOrder)
{
    Recorder *a = make("A");
    auto *navigation = new NavigationController(a);
    window.setRootViewController(navigation);
    // Becoming the root loads the first screen and takes it through both appear calls at once.
    EXPECT_EQ(take(), (QStringList { "A.load", "A.willAppear", "A.didAppear" }));

    Recorder *b = make("B");
    navigation->pushViewController(b, true);
    // The new screen loads first, then the will and did calls of the two screens interleave. Here
    // the "did" calls arrive before the push returns.
    EXPECT_EQ(take(),
        (QStringList { "B.load", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear" }));
    EXPECT_EQ(navigation->topViewController(), b);
    EXPECT_EQ(b->navigationController(), navigation);

    // The QPointer turns null once the popped controller is deleted, which is how the deferred
    // release is observed.
    QPointer<ViewController> popped = navigation->popViewController(true);
    EXPECT_EQ(popped, b);
    EXPECT_EQ(take(), (QStringList { "B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear" }));
    // The stack adopted B, so it is released after the pop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popped.isNull());
    // With only the root left there is nothing to pop, so the result is null.
    EXPECT_EQ(navigation->popViewController(true), nullptr);
}

// A popped screen lives until its deferred deletion, and work it started may
// still answer then. Its view must live as long as it does, even when the
// window that showed it goes first.
TEST(LifecycleRelease, APoppedScreenKeepsItsViewUntilItIsDeleted)
{
    QStringList journal;
    // Holding the window in a unique_ptr lets the test destroy it while the popped screen's
    // deletion is still pending.
    auto window = std::make_unique<Window>();
    auto *navigation = new NavigationController(new Recorder("A", &journal));
    window->setRootViewController(navigation);
    navigation->pushViewController(new Recorder("B", &journal), false);
    QPointer<ViewController> popped = navigation->popViewController(false);
    ASSERT_TRUE(popped);
    QPointer<QWidget> view = popped->view();
    // The window is destroyed before any deferred deletion runs.
    window.reset();
    ASSERT_TRUE(popped); // its deletion is still pending
    EXPECT_TRUE(popped->isViewLoaded());
    EXPECT_TRUE(view);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(popped.isNull());
    EXPECT_TRUE(view.isNull());
}

TEST_F(LifecycleTest, PopToRootSkipsTheScreensInBetween)
{
    auto *navigation = new NavigationController(make("A"));
    window.setRootViewController(navigation);
    navigation->pushViewController(make("B"), false);
    navigation->pushViewController(make("C"), false);
    take();
    // B and C both come back as popped, but only C and A get lifecycle calls; B, which was not on
    // screen, gets none.
    EXPECT_EQ(navigation->popToRootViewController(false).size(), 2);
    EXPECT_EQ(take(), (QStringList { "C.willDisappear", "A.willAppear", "C.didDisappear", "A.didAppear" }));
}

TEST_F(LifecycleTest, PresentAndDismissCoverTheWholeRoot)
{
    Recorder *a = make("A");
    auto *navigation = new NavigationController(a);
    window.setRootViewController(navigation);
    take();

    Recorder *modal = make("M");
    bool presented = false;
    EXPECT_TRUE(a->presentViewController(modal, true, [&] { presented = true; }));
    // The completion runs before presentViewController returns, since the flag is checked right
    // after the call.
    EXPECT_TRUE(presented);
    EXPECT_EQ(take(),
        (QStringList { "M.load", "A.willDisappear", "M.willAppear", "A.didDisappear", "M.didAppear" }));
    // The presentation is made by the root container of the screen.
    EXPECT_EQ(modal->presentingViewController(), navigation);
    // The presented screen is now the deepest one the window reports.
    EXPECT_EQ(window.topMostViewController(), modal);

    bool dismissed = false;
    modal->dismissViewController(true, [&] { dismissed = true; });
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(take(), (QStringList { "M.willDisappear", "A.willAppear", "M.didDisappear", "A.didAppear" }));
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
}

TEST_F(LifecycleTest, ASecondPresentationIsRefusedAndTheFirstStays)
{
    Recorder *a = make("A");
    window.setRootViewController(a);
    Recorder *first = make("First");
    ASSERT_TRUE(a->presentViewController(first, false));
    take();
    auto *second = make("Second");
    // The refused presentation leaves no trace in the journal.
    EXPECT_FALSE(a->presentViewController(second, false));
    EXPECT_TRUE(take().isEmpty());
    EXPECT_EQ(a->presentedViewController(), first);
    // Presenting from the top-most screen works.
    EXPECT_TRUE(window.topMostViewController()->presentViewController(second, false));
    EXPECT_EQ(first->presentedViewController(), second);
}

TEST_F(LifecycleTest, AnAlertLeavesTheScreenBelowAppeared)
{
    Recorder *a = make("A");
    window.setRootViewController(a);
    take();
    auto *alert = new AlertController("Title", "Message");
    bool tapped = false;
    alert->addAction("OK", AlertAction::Style::Default, [&] { tapped = true; });
    // An alert causes no disappear calls on the screen below, so that screen counts as still
    // visible.
    ASSERT_TRUE(alert->presentOnTop(false));
    EXPECT_TRUE(take().isEmpty());
    EXPECT_TRUE(a->isVisible());
    // Tapping button 0 runs the OK action and takes the alert away, again without appear calls on
    // A.
    alert->tapButton(0);
    EXPECT_TRUE(tapped);
    EXPECT_TRUE(take().isEmpty());
    EXPECT_EQ(a->presentedViewController(), nullptr);
}

TEST_F(LifecycleTest, TabSwitchTellsBothTabsAndItsNavigationChildren)
{
    Recorder *a = make("A");
    Recorder *b = make("B");
    auto *tabs = new TabBarController;
    // Only the selected first tab loads here; B stays unloaded until its tab is chosen.
    tabs->setViewControllers({ new NavigationController(a), b });
    window.setRootViewController(tabs);
    EXPECT_EQ(take(), (QStringList { "A.load", "A.willAppear", "A.didAppear" }));

    tabs->tapTab(1);
    EXPECT_EQ(take(),
        (QStringList { "B.load", "A.willDisappear", "B.willAppear", "A.didDisappear", "B.didAppear" }));
    EXPECT_EQ(tabs->selectedIndex(), 1);
    tabs->setSelectedIndex(0);
    EXPECT_EQ(take(), (QStringList { "B.willDisappear", "A.willAppear", "B.didDisappear", "A.didAppear" }));
}

// Records what the tab bar tells its delegate.
class TabListener : public QObject, public TabBarControllerDelegate
{
public:
    void tabBarControllerDidSelect(TabBarController *, ViewController *screen) override
    {
        // Selections are kept in the order the delegate was told of them.
        selected.append(screen);
    }
    QList<ViewController *> selected;
};

TEST_F(LifecycleTest, NineTabsShowFourAndMoreWithTheRestInTheMoreList)
{
    QList<ViewController *> screens;
    for (int i = 0; i < 9; ++i) {
        Recorder *screen = make(QStringLiteral("T%1").arg(i));
        // The last screen is left bare so the test can select a More entry that has no navigation
        // controller of its own.
        screens.append(i == 8 ? static_cast<ViewController *>(screen) : new NavigationController(screen));
    }
    auto *tabs = new TabBarController;
    tabs->setViewControllers(screens);
    window.setRootViewController(tabs);
    window.resize(390, 844);

    EXPECT_EQ(tabs->moreEntryTitles(), (QStringList { "T4", "T5", "T6", "T7", "T8" }));
    ASSERT_NE(tabs->moreNavigationController(), nullptr);

    TabListener listener;
    tabs->setDelegate(&listener);
    // Slot 4 is the More tab, so while its list shows no real index is selected.
    tabs->tapTab(4);
    EXPECT_EQ(tabs->selectedViewController(), tabs->moreNavigationController());
    EXPECT_EQ(tabs->selectedIndex(), -1);

    take();
    // A wrapped screen is shown inside the "More" navigation in place of its
    // own navigation controller.
    tabs->tapMoreEntry(2);
    // Entry 2 in the list T4, T5, T6 is tab index 4 + 2 = 6.
    EXPECT_EQ(tabs->selectedIndex(), 6);
    auto *wrappedRoot = qobject_cast<NavigationController *>(screens.at(6))->viewControllers().first();
    EXPECT_EQ(tabs->moreNavigationController()->topViewController(), wrappedRoot);
    EXPECT_EQ(wrappedRoot->navigationController(), tabs->moreNavigationController());
    EXPECT_EQ(take(), (QStringList { "T6.load", "T6.willAppear", "T6.didAppear" }));
    // The delegate hears twice: once for the More tab and once for the entry chosen inside it.
    EXPECT_EQ(
        listener.selected, (QList<ViewController *> { tabs->moreNavigationController(), screens.at(6) }));

    // Leaving for another tab and coming back keeps the entry chosen.
    tabs->tapTab(0);
    tabs->tapTab(4);
    EXPECT_EQ(tabs->selectedIndex(), 6);
    take();

    // Back to the list: the screen returns to its own navigation controller.
    tabs->moreNavigationController()->popViewController(false);
    EXPECT_EQ(tabs->selectedIndex(), -1);
    // After the pop, the wrapped root again reports its own navigation controller as its parent.
    EXPECT_EQ(wrappedRoot->navigationController(), screens.at(6));

    // Code may select any index; a "More" index opens it inside the list's
    // navigation.
    tabs->setSelectedIndex(8);
    EXPECT_EQ(tabs->selectedIndex(), 8);
    EXPECT_EQ(tabs->moreNavigationController()->topViewController(), screens.at(8));
    tabs->setSelectedIndex(2);
    EXPECT_EQ(tabs->selectedViewController(), screens.at(2));
    // Code selections are not reported; the four taps were.
    EXPECT_EQ(listener.selected.size(), 4);
}

TEST_F(LifecycleTest, TheTabDelegateFallsBackWhenItsScreenIsGone)
{
    auto *tabs = new TabBarController;
    tabs->setViewControllers({ make("A"), make("B") });
    window.setRootViewController(tabs);
    TabListener fallback;
    tabs->setFallbackDelegate(&fallback);
    auto *screenDelegate = new TabListener;
    tabs->setDelegate(screenDelegate);
    tabs->tapTab(1);
    EXPECT_EQ(screenDelegate->selected.size(), 1);
    // Once the screen's delegate is gone, the next tap must reach the fallback delegate.
    delete screenDelegate;
    tabs->tapTab(0);
    EXPECT_EQ(fallback.selected.size(), 1);
}

} // namespace

namespace {

TEST_F(LifecycleTest, AReplacedRootLivesOnAndCanBeShownAgain)
{
    // The QPointers show whether a replaced root has been deleted.
    QPointer<ViewController> start = make("Start");
    QPointer<ViewController> tabs = make("Tabs");
    window.setRootViewController(start);
    window.setRootViewController(tabs);
    // Flushing deferred deletions proves that replacing the root did not schedule Start for
    // deletion.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_FALSE(start.isNull());
    take();
    window.setRootViewController(start);
    // Start was loaded before, so there is no load call. The old root finishes disappearing before
    // the new one starts appearing, unlike the interleaved order of a push.
    EXPECT_EQ(take(),
        (QStringList { "Tabs.willDisappear", "Tabs.didDisappear", "Start.willAppear", "Start.didAppear" }));
    EXPECT_FALSE(start->view()->isHidden());
    // The replaced root's view stays alive but hidden.
    EXPECT_TRUE(tabs->view()->isHidden());
}

} // namespace

#include "Animations.h"

#include <QElapsedTimer>

namespace {

// Animations on: the "did" calls come when the movement has ended; a new
// change completes the running one first.
TEST_F(LifecycleTest, AnimatedChangesEndWithTheirMovement)
{
    // The switch is global, so it is turned off again at the end to leave the other tests with
    // immediate changes.
    Animations::setEnabled(true);
    auto *navigation = new NavigationController(make("A"));
    window.setRootViewController(navigation);
    window.show();
    take();
    Recorder *b = make("B");
    navigation->pushViewController(b, true);
    // With animation on, the push stops after the "will" calls until the movement ends.
    EXPECT_EQ(take(), (QStringList { "B.load", "A.willDisappear", "B.willAppear" }));
    QElapsedTimer timer;
    timer.start();
    // The loop polls in 10 ms slices, for at most 15 seconds, until a "did" call shows up.
    while (journal.isEmpty() && timer.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(take(), (QStringList { "A.didDisappear", "B.didAppear" }));
    // Once the push is done, the pushed view fills the navigation controller's container.
    EXPECT_EQ(b->view()->geometry(), navigation->view()->findChild<ContainerView *>()->rect());

    // A pop started while a present moves finishes the present first.
    Recorder *modal = make("M");
    navigation->presentViewController(modal, true);
    // The dismiss starts while the present is still moving, so the present completes at once,
    // "did" calls included, before the dismiss begins its own movement.
    modal->dismissViewController(true);
    EXPECT_EQ(take(),
        (QStringList { "M.load", "B.willDisappear", "M.willAppear", "B.didDisappear", "M.didAppear",
            "M.willDisappear", "B.willAppear" }));
    timer.restart();
    while (journal.isEmpty() && timer.elapsed() < 15000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(take(), (QStringList { "M.didDisappear", "B.didAppear" }));
    Animations::setEnabled(false);
}

} // namespace
