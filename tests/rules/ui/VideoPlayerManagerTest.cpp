/*
 * Tests the data-loading cover and the video player manager inside the test sandbox. The first
 * test builds covers in several styles and two languages. It checks colours and the layout of the
 * spinner and text, then switches from a loading message to an error message. The fixture tests
 * put a root view controller in a visible window. A manager then fades a cover in over that
 * window, plays a bundled video over it and removes everything once playback ends. waitUntil keeps
 * the event loop running, so fades, playback and deferred deletions progress while the test polls.
 */
#include "TestSandbox.h"

#include "ActivityIndicator.h"
#include "Animations.h"
#include "AppDataLoadingView.h"
#include "Bundle.h"
#include "Localization.h"
#include "ScreenShot.h"
#include "VideoPlayer.h"
#include "VideoPlayerManager.h"
#include "ViewController.h"
#include "Window.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMap>
#include <QPointer>

#include <algorithm>
#include <functional>
#include <type_traits>

namespace {

// Runs queued events in slices of at most 20 ms until `done` holds or the deadline passes. It
// returns one last call of `done`, so a condition that turns true right at expiry still counts as
// met.
bool waitUntil(const std::function<bool()> &done, int milliseconds = 20000)
{
    const QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

using AppDataLoadingViewTest = TestSandbox;

// Made with a style only: no cover from a frame alone, nor a plain one.
static_assert(!std::is_default_constructible_v<AppDataLoadingView>);
// These checks fail the build rather than a test run if a frame-only or parent-only constructor
// becomes callable.
static_assert(!std::is_constructible_v<AppDataLoadingView, QRect>);
static_assert(!std::is_constructible_v<AppDataLoadingView, QWidget *>);

} // namespace

// The two styles, and the spinner turning with a loading text and gone with
// an error text; spinner and text stand together in the middle.
TEST_F(AppDataLoadingViewTest, StylesAndMessages)
{
    const QMap<QString, QString> loading { { QStringLiteral("en"), QStringLiteral("Loading…") },
        { QStringLiteral("de"), QStringLiteral("Wird geladen…") } };
    for (const QString &language : loading.keys()) {
        // The language is set before each cover is built, so Localization::text returns that
        // language's text; the map value is the label the test expects.
        Localization::shared().setLanguage(language);
        // Only style 0 expects a black window; both 1 and 7 expect white, so here any non-zero
        // style counts as light.
        for (const qint32 style : { 0, 1, 7 }) {
            SCOPED_TRACE(style);
            // Owning the factory result means each cover is deleted at the end of its iteration,
            // before the next one is made.
            std::unique_ptr<AppDataLoadingView> cover(AppDataLoadingView::dataLoadingViewWithStyle(style));
            EXPECT_EQ(cover->style(), style);
            cover->resize(390, 844);
            cover->show();
            const bool dark = style == 0;
            EXPECT_EQ(cover->palette().color(QPalette::Window), dark ? QColor(Qt::black) : QColor(Qt::white));
            EXPECT_EQ(cover->textLabel()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
            EXPECT_TRUE(cover->textLabel()->wordWrap());

            cover->showLoadingMessage(Localization::text("ProgressViewLoading"));
            EXPECT_EQ(cover->textLabel()->text(), loading.value(language));
            EXPECT_TRUE(cover->activityIndicator()->isVisible());
            EXPECT_TRUE(cover->activityIndicator()->isAnimating());
            // (844 - (spinner + 70)) / 2 from the top, the text right under it.
            const QRect spinner = cover->activityIndicator()->geometry();
            // The spinner and a 70-pixel text block are centred together vertically; a 20-pixel
            // spinner, for example, would start at (844 - 90) / 2 = 377.
            EXPECT_EQ(spinner.top(), (844 - (spinner.height() + 70)) / 2);
            EXPECT_EQ(spinner.center().x(), cover->rect().center().x());
            // QRect::bottom() is inclusive, hence the +1: the label starts on the first row below
            // the spinner and spans the full 390-pixel width.
            EXPECT_EQ(cover->textLabel()->geometry(), QRect(0, spinner.bottom() + 1, 390, 70));
            // Screenshots are taken for styles 0 and 1 only, one per language, for example
            // "AppDataLoadingView-light-de".
            if (style < 2)
                ScreenShot::save(cover.get(),
                    QStringLiteral("AppDataLoadingView-%1%2")
                        .arg(dark ? "dark" : "light")
                        .arg(language == "de" ? "-de" : ""));

            cover->showErrorMessage(QStringLiteral("Video not found"));
            EXPECT_EQ(cover->textLabel()->text(), QStringLiteral("Video not found"));
            EXPECT_FALSE(cover->activityIndicator()->isVisible());
            EXPECT_FALSE(cover->activityIndicator()->isAnimating());
        }
    }
    // Resets the shared language so later tests see English whichever language ran last.
    Localization::shared().setLanguage("en");
}

class VideoPlayerManagerTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        // Tests switch animations on or off, so the previous setting is saved here and put back in
        // TearDown.
        m_animationsBefore = Animations::enabled();
        Localization::shared().setLanguage(QStringLiteral("en"));
        m_window = std::make_unique<Window>();
        m_parent = new ViewController;
        m_window->setRootViewController(m_parent);
        m_window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The window goes first, while the sandbox is still up; m_parent is only reset by the next
        // SetUp.
        m_window.reset();
        Animations::setEnabled(m_animationsBefore);
        TestSandbox::TearDown();
    }

    std::unique_ptr<Window> m_window;
    ViewController *m_parent = nullptr;
    bool m_animationsBefore = true;
};

TEST_F(VideoPlayerManagerTest, WithoutAnAddressOnlyTheLogSaysSo)
{
    ConsoleCapture console;
    // With an empty address no player or cover is created, and a single log line is the only
    // output; the trailing space belongs to the expected line.
    VideoPlayerManager manager(QString(), m_parent);
    EXPECT_EQ(manager.parentViewController(), m_parent);
    EXPECT_EQ(manager.videoPlayer(), nullptr);
    EXPECT_EQ(manager.loadingView(), nullptr);
    EXPECT_EQ(console.lines(), QStringList { "Video not found " });
}

// The cover fades in over the whole window, the video plays and shows over
// it, and at its end everything goes.
TEST_F(VideoPlayerManagerTest, ShowsTheVideoOverTheLoadingCoverAndTearsDownAtItsEnd)
{
    // Forced on so the half-second fade-in really animates instead of jumping to its end.
    Animations::setEnabled(true);
    const QString video = Bundle::pathForResource(QStringLiteral("Videos/rule12"), QStringLiteral("webm"));
    ASSERT_FALSE(video.isEmpty());
    VideoPlayerManager manager(video, m_parent);
    EXPECT_EQ(manager.videoURL(), video);
    EXPECT_EQ(manager.parentViewController(), m_parent);
    AppDataLoadingView *cover = manager.loadingView();
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->parentWidget(), m_window.get());
    EXPECT_EQ(cover->geometry(), m_window->rect());
    EXPECT_EQ(cover->style(), 0);
    EXPECT_EQ(cover->textLabel()->text(), QStringLiteral("Loading…"));
    EXPECT_TRUE(cover->activityIndicator()->isAnimating());
    // Faded in from nothing over half a second.
    auto *fade = qobject_cast<QGraphicsOpacityEffect *>(cover->graphicsEffect());
    ASSERT_NE(fade, nullptr);
    // Just after construction the opacity is still low, which shows the fade started from
    // transparent; the animation is found by its object name among the cover's children.
    EXPECT_LT(fade->opacity(), 0.5);
    EXPECT_NE(cover->findChild<QObject *>("kVideoLoadingFadeInAnimation"), nullptr);
    // Waits for exactly 1.0, the value the fade ends on.
    EXPECT_TRUE(waitUntil([&] { return fade->opacity() == 1.0; }));
    // A second call makes no second player.
    VideoPlayer *player = manager.videoPlayer();
    ASSERT_NE(player, nullptr);
    manager.performShowVideo();
    EXPECT_EQ(manager.videoPlayer(), player);
    // Fails at once with a reason instead of timing out later while waiting for playback.
    if (!player->isAvailable())
        GTEST_FAIL() << "the multimedia plugin is not available";

    qint64 furthest = 0;
    QStringList errors;
    // The manager is the context object, so these lambdas disconnect when it goes; furthest keeps
    // the highest position seen, because the player cannot be asked once it is destroyed.
    QObject::connect(player, &VideoPlayer::positionChanged, &manager,
        [&](qint64 ms) { furthest = std::max(furthest, ms); });
    QObject::connect(
        player, &VideoPlayer::errorOccurred, &manager, [&](const QString &message) { errors << message; });
    // More than 300 ms of playback shows that frames are flowing before the video surface is
    // checked.
    ASSERT_TRUE(waitUntil([&] { return player->position() > 300; }));
    ASSERT_NE(manager.videoSurface(), nullptr);
    EXPECT_TRUE(manager.videoSurface()->isVisible());
    EXPECT_EQ(manager.videoSurface()->geometry(), cover->rect());
    ScreenShot::save(m_window.get(), QStringLiteral("VideoPlayerManager"));

    // The sample lasts six seconds; then the cover and the player go.
    int gone = 0;
    // Counts teardowns; the wait below allows 30 s for the six-second sample.
    QObject::connect(&manager, &VideoPlayerManager::playerDestroyed, [&gone] { ++gone; });
    const QPointer<AppDataLoadingView> watched(cover);
    const QPointer<VideoPlayer> watchedPlayer(player);
    ASSERT_TRUE(waitUntil([&] { return gone == 1; }, 30000));
    // Gone because the video played to its end, not because it failed.
    EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
    // Reaching at least 5000 ms of the six seconds, with no errors, shows the teardown came from
    // the video ending.
    EXPECT_GE(furthest, 5000);
    EXPECT_EQ(manager.videoPlayer(), nullptr);
    EXPECT_EQ(manager.loadingView(), nullptr);
    EXPECT_EQ(manager.videoSurface(), nullptr);
    // The guarded pointers become null only once deferred deletions have run, so the test keeps
    // processing events while it waits.
    EXPECT_TRUE(waitUntil([&] { return watched.isNull() && watchedPlayer.isNull(); }));
    EXPECT_TRUE(m_window->findChildren<AppDataLoadingView *>().isEmpty());
    // The window is its own again: a resize reaches no cover, and tearing
    // down once more changes nothing.
    m_window->resize(m_window->width() + 10, m_window->height());
    QApplication::processEvents();
    manager.destroyPlayer();
    EXPECT_EQ(gone, 1);
}
