/*
 * Tests the Application object that drives a delegate through launch, activation, background,
 * foreground and termination in the order a phone uses. A recording delegate appends each
 * callback's name to a list owned by the fixture, and each test compares that list against the
 * expected order. Calls that do not fit the current phase add nothing to the list. A final test
 * runs the real AppDelegate and checks its window, its settings file and its orientations.
 */
#include "TestSandbox.h"

#include "AppDelegate.h"
#include "Application.h"
#include "Sandbox.h"

#include <QCoreApplication>
#include <QFile>
#include <QMainWindow>
#include <QTimer>

namespace {

class RecordingDelegate : public ApplicationDelegate
{
public:
    explicit RecordingDelegate(QStringList &log)
        : m_log(log)
    { }

    // The comma operator records the event first and then reports a successful launch.
    bool didFinishLaunching() override { return record("didFinishLaunching"), true; }
    void didBecomeActive() override { record("didBecomeActive"); }
    void willResignActive() override { record("willResignActive"); }
    void didEnterBackground() override { record("didEnterBackground"); }
    void willEnterForeground() override { record("willEnterForeground"); }
    void willTerminate() override { record("willTerminate"); }
    // Only addresses that start with the app's own scheme are accepted, which the openURL checks
    // below rely on.
    bool openURL(const QString &address) override { return address.startsWith("pinlore:"); }

private:
    void record(const char *event) { m_log << QString::fromLatin1(event); }
    // The delegate keeps a reference, so the fixture's list must outlive every Application built
    // in a test.
    QStringList &m_log;
};

} // namespace

class ApplicationTest : public TestSandbox
{
protected:
    QStringList log;
    Application::DelegateFactory factory()
    {
        // Each call builds a fresh delegate that writes to this fixture's log.
        return [this] { return std::make_unique<RecordingDelegate>(log); };
    }
};

TEST_F(ApplicationTest, LifecycleCallsFollowThePhoneOrder)
{
    Application application(factory());
    EXPECT_EQ(Application::shared(), &application);
    // Nothing before launching; a second launch is refused.
    application.enterBackground();
    EXPECT_TRUE(application.finishLaunching());
    EXPECT_FALSE(application.finishLaunching());
    application.becomeActive();
    application.enterBackground();
    // Already in the background, so the second call adds nothing.
    application.enterBackground();
    application.becomeActive(); // from the background: through the foreground
    // Resigning and then becoming active again skips the background and foreground callbacks.
    application.resignActive();
    application.becomeActive();
    application.terminate();
    // After the first terminate, both this call and the next becomeActive add nothing.
    application.terminate();
    application.becomeActive();
    EXPECT_EQ(log,
        (QStringList { "didFinishLaunching", "didBecomeActive", "willResignActive", "didEnterBackground",
            "willEnterForeground", "didBecomeActive", "willResignActive", "didBecomeActive",
            "willTerminate" }));
    EXPECT_TRUE(application.openURL("pinlore://open"));
    EXPECT_FALSE(application.openURL("https://example.org"));
}

TEST_F(ApplicationTest, RunLaunchesActivatesAndTerminatesOnQuit)
{
    // The quit is queued at zero delay, so run first launches and activates, then enters its loop,
    // leaves it and terminates.
    QTimer::singleShot(0, [] { QCoreApplication::quit(); });
    EXPECT_EQ(Application::run(*QCoreApplication::instance(), factory()), 0);
    EXPECT_EQ(log, (QStringList { "didFinishLaunching", "didBecomeActive", "willTerminate" }));
    // After run returns, no shared Application remains.
    EXPECT_EQ(Application::shared(), nullptr);
}

TEST_F(ApplicationTest, AppDelegateShowsTheWindowAndWritesTheSettingsFile)
{
    Application application([] { return std::make_unique<AppDelegate>(); });
    // The delegate is reachable as soon as the Application is constructed, before launching.
    ASSERT_EQ(AppDelegate::sharedInstance(), application.delegate());
    EXPECT_TRUE(application.finishLaunching());
    ASSERT_NE(AppDelegate::sharedInstance()->window(), nullptr);
    EXPECT_TRUE(AppDelegate::sharedInstance()->window()->isVisible());
    EXPECT_TRUE(QFile::exists(Sandbox::documents() + "/data/settings.data"));
    EXPECT_EQ(application.supportedOrientations(nullptr), 2u);
}
