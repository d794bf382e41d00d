#include "TestSandbox.h"

#include "AVPlayerControll.h"
#include "Animations.h"
#include "Bundle.h"
#include "KeyEvents.h"
#include "Localization.h"
#include "PlayerView.h"
#include "PointerEvents.h"
#include "PrivateDisplay.h"
#include "ScreenShot.h"
#include "TestPaths.h"
#include "VideoPlayer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QProcess>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <memory>

namespace {

// Runs the event loop until the condition holds or the time is up.
bool waitUntil(const std::function<bool()> &condition, int ms = 15000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

TEST(VideoControlsTest, TimesShowMinutesModuloAnHourAndNeverANegativeRest)
{
    const struct
    {
        qint64 elapsed, duration;
        const char *shown, *left;
    } cases[] = {
        { 0, 0, "00:00", "-00:00" },
        { 75, 80, "01:15", "-00:05" },
        { 3725, 3800, "02:05", "-01:15" },
        { 90, 60, "01:30", "-00:00" },
    };
    for (const auto &c : cases) {
        EXPECT_EQ(AVPlayerControll::elapsedText(c.elapsed), QLatin1String(c.shown)) << c.elapsed;
        EXPECT_EQ(AVPlayerControll::remainingText(c.duration, c.elapsed), QLatin1String(c.left)) << c.elapsed;
    }
}

// The brightest and the darkest grey where the button's symbol sits, as the
// host shows it.
std::pair<int, int> symbolInk(QWidget *host, const QPushButton *button)
{
    const QImage shown = host->grab().toImage();
    const QPoint centre = button->mapTo(host, button->rect().center());
    int brightest = 0;
    int darkest = 255;
    for (int y = centre.y() - 11; y <= centre.y() + 11; ++y) {
        for (int x = centre.x() - 11; x <= centre.x() + 11; ++x) {
            if (!shown.rect().contains(x, y))
                continue;
            const int grey = qGray(shown.pixel(x, y));
            brightest = std::max(brightest, grey);
            darkest = std::min(darkest, grey);
        }
    }
    return { brightest, darkest };
}

// A panel prepared for a video whose frame is all one colour.
AVPlayerControll *preparedPanelOver(QWidget &host, const QColor &frame)
{
    host.setAutoFillBackground(true);
    QPalette palette = host.palette();
    palette.setColor(QPalette::Window, frame);
    host.setPalette(palette);
    host.resize(390, 300);
    auto *panel = new AVPlayerControll(&host);
    panel->setGeometry(host.rect());
    panel->setPlayerControllItems();
    return panel;
}

// Over a white frame and over a black one the play and +-10 s symbols are
// light on a dark plate.
TEST(VideoControlsTest, SymbolsAreLightOnADarkPlateOverAnyFrame)
{
    for (const QColor frame : { QColor(Qt::white), QColor(Qt::black), QColor(128, 128, 128) }) {
        SCOPED_TRACE(frame.name().toStdString());
        QWidget host;
        AVPlayerControll *panel = preparedPanelOver(host, frame);
        host.show();
        QApplication::processEvents();
        for (const QPushButton *button :
            { panel->playButton(), panel->backwardButton(), panel->forwardButton() }) {
            const auto [brightest, darkest] = symbolInk(&host, button);
            EXPECT_GE(brightest, 230) << button->objectName().toStdString();
            EXPECT_LE(darkest, 90) << button->objectName().toStdString();
        }
        // The plate covers the frame wholly: over the rule page's web view a
        // see-through plate was not drawn at all on X11, bars and buttons
        // with it.
        const QImage shown = host.grab().toImage();
        for (const QWidget *bar : panel->findChildren<QWidget *>(QStringLiteral("videoBar")))
            EXPECT_EQ(shown.pixelColor(bar->mapTo(&host, QPoint(2, 2))), QColor(Qt::black));
        if (frame == QColor(Qt::white))
            ScreenShot::save(&host, QStringLiteral("VideoControlsOverWhite"));
    }
}

// The position bar's track: the played part white, the part still to play
// a grey of its own over the plate, over a light and a dark frame alike.
TEST(VideoControlsTest, ThePositionTrackShowsItsPlayedAndUnplayedParts)
{
    for (const QColor frame : { QColor(Qt::white), QColor(Qt::black) }) {
        SCOPED_TRACE(frame.name().toStdString());
        QWidget host;
        AVPlayerControll *panel = preparedPanelOver(host, frame);
        QSlider *slider = panel->slider();
        {
            const QSignalBlocker quiet(slider);
            slider->setRange(0, 6);
            slider->setValue(2);
        }
        host.show();
        QApplication::processEvents();
        const QImage shown = host.grab().toImage();
        const QRect track(slider->mapTo(&host, QPoint(0, 0)), slider->size());
        ASSERT_GT(track.width(), 60);
        const int middle = track.center().y();
        // Played: the first sixth; to play: the last third (the handle sits
        // at a third).
        const int playedX = track.left() + track.width() / 6;
        const int unplayedX = track.right() - track.width() / 6;
        const auto brightestAt = [&](int x) {
            int brightest = 0;
            for (int y = middle - 3; y <= middle + 3; ++y)
                brightest = std::max(brightest, qGray(shown.pixel(x, y)));
            return brightest;
        };
        const int plate = qGray(shown.pixel(unplayedX, track.top()));
        EXPECT_GE(brightestAt(playedX), 230);
        EXPECT_GE(brightestAt(unplayedX), plate + 40);
        EXPECT_LE(brightestAt(unplayedX), 200);
        if (frame == QColor(Qt::black))
            ScreenShot::save(&host, QStringLiteral("VideoControlsTrack"));
    }
}

// Paused before the player knows the length, the panel shows no length:
// the remaining time reads "--:--", not "00:00".
TEST(VideoControlsTest, APauseBeforeTheLengthIsKnownShowsNoLength)
{
    AVPlayerControll panel;
    panel.setPlayerControllItems();
    EXPECT_EQ(panel.remainingTimeLabel()->text(), QStringLiteral("--:--"));
    panel.playVideoFromControls();
    panel.monitorVideoPlayback();
    panel.playVideoFromControls();
    EXPECT_FALSE(panel.isPlaying());
    EXPECT_EQ(panel.currentTimeLabel()->text(), QStringLiteral("00:00"));
    EXPECT_EQ(panel.remainingTimeLabel()->text(), QStringLiteral("--:--"));
}

// The panel's progress ticks that run: the 1 s timers among its children.
int runningTicks(const AVPlayerControll *panel)
{
    const QList<QTimer *> timers = panel->findChildren<QTimer *>();
    return int(std::count_if(timers.cbegin(), timers.cend(),
        [](const QTimer *timer) { return timer->isActive() && timer->interval() == 1000; }));
}

class PlayerViewTest : public TestSandbox
{
protected:
    void SetUp() override
    {
        TestSandbox::SetUp();
        Localization::shared().setLanguage(QStringLiteral("en"));
        view = std::make_unique<PlayerView>();
        view->resize(390, 300);
        view->show();
    }
    void TearDown() override
    {
        view.reset();
        TestSandbox::TearDown();
    }
    std::unique_ptr<PlayerView> view;
};

TEST_F(PlayerViewTest, ThePackagedVideoPlaysPausesJumpsAndRewindsAtItsEnd)
{
    VideoPlayer *player = view->player();
    if (!player->isAvailable())
        GTEST_FAIL() << "the multimedia plugin is not available";
    AVPlayerControll *panel = view->conttrollView();
    const QString video = Bundle::pathForResource(QStringLiteral("Videos/rule12"), QStringLiteral("webm"));
    ASSERT_FALSE(video.isEmpty());
    view->playFile(video);
    EXPECT_EQ(panel->doneButton()->text(), Localization::text(QStringLiteral("307-ButtonOK")));
    EXPECT_EQ(panel->playButton()->objectName(), QStringLiteral("pause"));
    ASSERT_TRUE(waitUntil([&] { return player->duration() > 0 && player->position() > 300; }));
    // The sample lasts six seconds.
    EXPECT_NEAR(player->duration(), 6000, 200);
    panel->monitorVideoPlayback();
    EXPECT_EQ(panel->slider()->maximum(), 6);
    ScreenShot::save(view.get(), QStringLiteral("PlayerView"));
    // The pause symbol reads over the playing video's frame.
    const auto [brightest, darkest] = symbolInk(view.get(), panel->playButton());
    EXPECT_GE(brightest, 230);
    EXPECT_LE(darkest, 90);

    // Pause: forward stops reacting, backward goes on; the tick stops, and
    // the times show where playback stopped and what is left of the
    // video.
    panel->playButton()->click();
    EXPECT_FALSE(panel->isPlaying());
    EXPECT_FALSE(panel->isTicking());
    const qint64 pausedAt = player->position() / 1000;
    EXPECT_EQ(panel->currentTimeLabel()->text(), AVPlayerControll::elapsedText(pausedAt));
    EXPECT_EQ(panel->remainingTimeLabel()->text(),
        AVPlayerControll::remainingText(player->duration() / 1000, pausedAt));
    EXPECT_FALSE(panel->forwardButton()->isEnabled());
    EXPECT_TRUE(panel->backwardButton()->isEnabled());
    EXPECT_EQ(panel->slider()->value(), int(pausedAt)) << "the knob stayed behind";
    // Paused, the bars stay: the hide scheduled by a tap or by the start
    // finds the video paused, and the next tap on play plays.
    panel->hideControlls();
    EXPECT_FALSE(panel->isControllHide());
    EXPECT_TRUE(panel->playButton()->isVisible());
    // The knob follows the position, paused too.
    player->seek(4000);
    ASSERT_TRUE(waitUntil([&] { return player->position() >= 3900; }));
    EXPECT_EQ(panel->slider()->value(), 4);
    ScreenShot::save(view.get(), QStringLiteral("PlayerView-Paused"));
    // Back 10 s from under 10 s asks for a time before the start: the
    // player stays at the start and the slider at its minimum.
    panel->backwardButton()->click();
    EXPECT_EQ(panel->slider()->value(), 0);
    ASSERT_TRUE(waitUntil([&] { return player->position() < 200; }));
    EXPECT_FALSE(panel->isPlaying());

    // Moving the slider while paused plays from there, with one tick.
    panel->slider()->setValue(3);
    EXPECT_TRUE(panel->isPlaying());
    EXPECT_EQ(runningTicks(panel), 1);
    ASSERT_TRUE(waitUntil([&] { return player->position() >= 3500 && player->isPlaying(); }));

    // At the end: rewound, paused, bars hidden, times reset.
    ASSERT_TRUE(waitUntil([&] { return !panel->isPlaying() && panel->isControllHide(); }, 20000));
    EXPECT_EQ(panel->currentTimeLabel()->text(), QStringLiteral("00:00"));
    EXPECT_EQ(panel->playButton()->objectName(), QStringLiteral("play"));
    EXPECT_FALSE(panel->isTicking());
}

TEST_F(PlayerViewTest, FramesAreDrawnUnderThePanelWithoutANativeWindow)
{
    // A native video window would cover the panel on X11: its bars could be
    // neither seen nor tapped. The frames are painted in the view instead.
    VideoPlayer *player = view->player();
    ASSERT_TRUE(player->isAvailable());
    view->playFile(Bundle::pathForResource(QStringLiteral("Videos/rule12"), QStringLiteral("webm")));
    ASSERT_TRUE(waitUntil([&] { return player->position() > 500; }));
    for (const QWidget *child : view->findChildren<QWidget *>())
        EXPECT_FALSE(child->internalWinId()) << child->metaObject()->className();
    // The sample's rays are white on black: the grab holds its frame.
    const QImage shown = view->grab().toImage();
    int white = 0;
    for (int y = 0; y < shown.height(); y += 4) {
        for (int x = 0; x < shown.width(); x += 4)
            white += qGray(shown.pixel(x, y)) > 200;
    }
    EXPECT_GT(white, 100);
    EXPECT_TRUE(view->conttrollView()->isVisible());
}

// On a desktop without a sound server (no PulseAudio, no PipeWire: a VM, a
// remote session), the rule video plays its pictures on a real X server as
// it does anywhere: no error, its frames painted, its clock running, and the
// panel still pauses it and jumps. The test program runs itself again for
// this on a private X server of its own, with no sound server to reach.
TEST_F(PlayerViewTest, TheRuleVideoPlaysOnAnXServerWithoutASoundServer)
{
    if (qEnvironmentVariableIsSet("PINLORE_TEST_VIDEO_ON_X")) {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
        VideoPlayer *player = view->player();
        ASSERT_TRUE(player->isAvailable());
        AVPlayerControll *panel = view->conttrollView();
        QStringList errors;
        QObject::connect(player, &VideoPlayer::errorOccurred, view.get(),
            [&](const QString &message) { errors << message; });
        view->playFile(Bundle::pathForResource(QStringLiteral("Videos/rule12"), QStringLiteral("webm")));
        const QWidget *frames = view->findChild<QWidget *>(QStringLiteral("videoFrame"));
        ASSERT_TRUE(frames);
        ASSERT_TRUE(waitUntil([&] {
            return !errors.isEmpty()
                || (player->position() >= 2000 && frames->property("framesPainted").toInt() > 10);
        })) << "at "
            << player->position() << ", frames " << frames->property("framesPainted").toInt();
        ASSERT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_FALSE(view->errorLabel()->isVisible());
        EXPECT_TRUE(panel->isPlaying());
        EXPECT_GE(panel->slider()->value(), 1);
        EXPECT_EQ(panel->currentTimeLabel()->text(), AVPlayerControll::elapsedText(panel->slider()->value()));
        ScreenShot::save(view.get(), QStringLiteral("PlayerView-X11"));
        // Paused, back 10 s to the start; it stays paused there.
        panel->playButton()->click();
        panel->backwardButton()->click();
        ASSERT_TRUE(waitUntil([&] { return player->position() < 200 && !player->isPlaying(); }));
        EXPECT_FALSE(panel->isPlaying());
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        // A video with a sound track plays its pictures just as well.
        view->playFile(TestPaths::fixturesDir() + QStringLiteral("/media/with-sound.webm"));
        ASSERT_TRUE(waitUntil([&] { return !errors.isEmpty() || player->position() >= 1500; }))
            << "at " << player->position();
        EXPECT_TRUE(errors.isEmpty()) << errors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(panel->isPlaying());
        Localization::shared().setLanguage(QStringLiteral("de"));
        panel->setPlayerControllItems();
        QApplication::processEvents();
        ScreenShot::save(view.get(), QStringLiteral("PlayerView-X11-de"));
        return;
    }
    PrivateDisplay display;
    if (display.name().isEmpty())
        GTEST_SKIP() << "Xvfb is not installed";
    // No sound server to reach: neither the desktop's nor one named from
    // outside.
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PINLORE_TEST_VIDEO_ON_X"), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("DISPLAY"), display.name());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    environment.insert(QStringLiteral("PULSE_SERVER"), runtime.path() + QStringLiteral("/no-sound-server"));
    environment.remove(QStringLiteral("PIPEWIRE_REMOTE"));
    QProcess inside;
    inside.setProcessEnvironment(environment);
    inside.setProcessChannelMode(QProcess::MergedChannels);
    inside.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--gtest_filter=PlayerViewTest.TheRuleVideoPlaysOnAnXServerWithoutASoundServer") });
    ASSERT_TRUE(inside.waitForFinished(120000));
    const QString output = QString::fromLocal8Bit(inside.readAll());
    EXPECT_EQ(inside.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(inside.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}

TEST_F(PlayerViewTest, TapsToggleTheBarsAndAFileThatCannotPlaySaysSo)
{
    AVPlayerControll *panel = view->conttrollView();
    panel->setPlayerControllItems();
    EXPECT_FALSE(panel->isControllHide());
    // Only a playing video's bars hide by themselves.
    panel->hideControlls();
    EXPECT_FALSE(panel->isControllHide());
    panel->playVideoFromControls();
    panel->handleTapGesture();
    EXPECT_TRUE(panel->isControllHide());
    panel->handleTapGesture();
    EXPECT_FALSE(panel->isControllHide());
    // The hide scheduled by the first tap finds the bars shown again and
    // hides them; a later one finds them hidden.
    panel->hideControlls();
    EXPECT_TRUE(panel->isControllHide());
    panel->hideControlls();
    EXPECT_TRUE(panel->isControllHide());
    Localization::shared().setLanguage(QStringLiteral("de"));
    panel->setPlayerControllItems();
    ScreenShot::save(view.get(), QStringLiteral("PlayerView-de"));
    Localization::shared().setLanguage(QStringLiteral("en"));

    const QString broken = root() + QStringLiteral("/broken.webm");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a video at all");
    file.close();
    view->playFile(broken);
    ASSERT_TRUE(waitUntil([&] { return view->errorLabel()->isVisible(); }));
    EXPECT_FALSE(view->errorLabel()->text().isEmpty());
    EXPECT_FALSE(panel->isPlaying());
    ScreenShot::save(view.get(), QStringLiteral("PlayerView-Error"));
}

// A file that can't be played leaves the panel stopped: the play symbol, no
// clock running. Play tried again changes nothing, whichever way the player
// reports the failure.
TEST_F(PlayerViewTest, AVideoThatCannotPlayShowsTheStopAndItsClockStandsStill)
{
    AVPlayerControll *panel = view->conttrollView();
    const QString broken = root() + QStringLiteral("/broken.webm");
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a video at all");
    file.close();
    int errors = 0;
    QObject::connect(view->player(), &VideoPlayer::errorOccurred, view.get(), [&errors] { ++errors; });
    view->playFile(broken);
    ASSERT_TRUE(waitUntil([&] { return errors > 0; }));
    // The engine may report more than once; the panel stands still after
    // the first report already.
    const auto stopped = [&] {
        return !panel->isPlaying() && !panel->isTicking()
            && panel->playButton()->objectName() == QStringLiteral("play");
    };
    EXPECT_TRUE(stopped()) << panel->playButton()->objectName().toStdString();
    panel->playButton()->click();
    EXPECT_TRUE(stopped()) << "play after the failure";
    panel->slider()->setValue(1);
    EXPECT_TRUE(stopped()) << "the position bar after the failure";
    panel->backwardButton()->click();
    panel->forwardButton()->click();
    EXPECT_TRUE(stopped()) << "a jump after the failure";
    EXPECT_EQ(panel->currentTimeLabel()->text(), QStringLiteral("00:00"));
    EXPECT_TRUE(view->errorLabel()->isVisible());
    // What the golfer sees: why, in their language, over the stop; the jump
    // symbols greyed and the knob at the start, moved neither by a click on
    // the bar nor by a key.
    EXPECT_EQ(view->errorLabel()->text(), QStringLiteral("This video can't be played."));
    QSlider *slider = panel->slider();
    const QPointF along(slider->width() * 0.7, slider->height() / 2.0);
    PointerEvents::mouse(slider, QEvent::MouseButtonPress, along);
    PointerEvents::mouse(slider, QEvent::MouseButtonRelease, along);
    ASSERT_TRUE(KeyEvents::activate(view.get()));
    slider->setFocus(Qt::TabFocusReason);
    KeyEvents::press(view.get(), Qt::Key_Right);
    KeyEvents::press(view.get(), Qt::Key_End);
    EXPECT_EQ(slider->value(), 0);
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_EQ(panel->currentTimeLabel()->text(), QStringLiteral("00:00"));
    QApplication::processEvents();
    for (const QPushButton *jump : { panel->backwardButton(), panel->forwardButton() })
        EXPECT_LE(symbolInk(view.get(), jump).first, 170) << "a jump that reacts shows white";
    EXPECT_GE(symbolInk(view.get(), panel->playButton()).first, 230) << "the stop shows play";
    // The bar gave its keyboard focus away as it stopped reacting.
    view->setFocus();
    ScreenShot::save(view.get(), QStringLiteral("PlayerView-CannotPlay"));
    Localization::shared().setLanguage(QStringLiteral("de"));
    view->playFile(broken);
    ASSERT_TRUE(waitUntil([&] { return view->errorLabel()->isVisible() && !view->player()->isPlaying(); }));
    EXPECT_EQ(view->errorLabel()->text(), QStringLiteral("Dieses Video kann nicht abgespielt werden."));
    QApplication::processEvents();
    ScreenShot::save(view.get(), QStringLiteral("PlayerView-CannotPlay-de"));
    Localization::shared().setLanguage(QStringLiteral("en"));

    // The packaged video opened next plays again.
    view->playFile(Bundle::pathForResource(QStringLiteral("Videos/rule12"), QStringLiteral("webm")));
    EXPECT_TRUE(panel->isPlaying());
    EXPECT_FALSE(view->errorLabel()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return view->player()->position() > 300; }));
}

// The position bar moves the video to where it is clicked (as a drag does),
// by every route, and never to the end of a six-second video, which would
// end it and close the player: the video plays on from a moment within it.
TEST_F(PlayerViewTest, ThePositionBarMovesWithinTheVideoByEveryRoute)
{
    VideoPlayer *player = view->player();
    ASSERT_TRUE(player->isAvailable());
    AVPlayerControll *panel = view->conttrollView();
    QSlider *slider = panel->slider();
    const QString video = Bundle::pathForResource(QStringLiteral("Videos/rule12"), QStringLiteral("webm"));
    int finished = 0;
    QObject::connect(view.get(), &PlayerView::finished, view.get(), [&finished] { ++finished; });
    ASSERT_TRUE(KeyEvents::activate(view.get()));

    const auto centreY = [&] { return slider->height() / 2.0; };
    const struct
    {
        const char *route;
        std::function<void()> act;
        qint64 from, to;
    } routes[] = {
        { "a click a third along the track",
            [&] {
                const QPointF at(slider->width() / 3.0, centreY());
                PointerEvents::mouse(slider, QEvent::MouseButtonPress, at);
                PointerEvents::mouse(slider, QEvent::MouseButtonRelease, at);
            },
            1000, 4000 },
        { "a click at the track's end",
            [&] {
                const QPointF at(slider->width() - 2, centreY());
                PointerEvents::mouse(slider, QEvent::MouseButtonPress, at);
                PointerEvents::mouse(slider, QEvent::MouseButtonRelease, at);
            },
            4500, 6000 },
        { "a drag of the knob to the end",
            [&] {
                const QPointF knob(10, centreY());
                PointerEvents::mouse(slider, QEvent::MouseButtonPress, knob);
                const QPointF end(slider->width() + 20, centreY());
                QMouseEvent move(QEvent::MouseMove, end, slider->mapToGlobal(end), Qt::NoButton,
                    Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(slider, &move);
                PointerEvents::mouse(slider, QEvent::MouseButtonRelease, end);
            },
            4500, 6000 },
        { "the End key",
            [&] {
                slider->setFocus(Qt::TabFocusReason);
                KeyEvents::press(view.get(), Qt::Key_End);
            },
            4500, 6000 },
        { "Page Up",
            [&] {
                slider->setFocus(Qt::TabFocusReason);
                KeyEvents::press(view.get(), Qt::Key_PageUp);
            },
            4500, 6000 },
    };
    for (const auto &route : routes) {
        SCOPED_TRACE(route.route);
        view->playFile(video);
        ASSERT_TRUE(waitUntil([&] { return player->duration() > 0 && player->position() > 100; }));
        ASSERT_EQ(slider->maximum(), int(player->duration() / 1000));
        finished = 0;
        route.act();
        // Playing on from within the video, not ended and rewound.
        EXPECT_TRUE(waitUntil([&] {
            const qint64 at = player->position();
            return finished == 0 && panel->isPlaying() && at >= route.from && at < route.to
                && at < player->duration();
        })) << "at "
            << player->position() << " of " << player->duration() << ", finished " << finished;
        view->stop();
    }
}

// Paused, a click, a drag or a key on the position bar plays the video from
// the knob's time, with one tick. The clock reads the knob's time at every
// step, also while the knob is dragged.
TEST_F(PlayerViewTest, ASeekWhilePausedPlaysFromTheKnobAndTheClockFollowsIt)
{
    VideoPlayer *player = view->player();
    ASSERT_TRUE(player->isAvailable());
    AVPlayerControll *panel = view->conttrollView();
    QSlider *slider = panel->slider();
    ASSERT_TRUE(KeyEvents::activate(view.get()));
    const auto centreY = [&] { return slider->height() / 2.0; };
    // The knob's centre for a value, as the style draws it.
    const auto knobAt = [&](int value) {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = Qt::Horizontal;
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = value;
        option.sliderValue = value;
        return QPointF(slider->style()
                           ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
                           .center());
    };
    const auto clockShowsKnob = [&] {
        return panel->currentTimeLabel()->text() == AVPlayerControll::elapsedText(slider->value())
            && panel->remainingTimeLabel()->text()
            == AVPlayerControll::remainingText(slider->maximum(), slider->value());
    };
    const struct
    {
        const char *route;
        std::function<void()> act;
        int knob;
    } routes[] = {
        { "a click two thirds along the track",
            [&] {
                const QPointF at(slider->width() * 2.0 / 3.0, centreY());
                PointerEvents::mouse(slider, QEvent::MouseButtonPress, at);
                PointerEvents::mouse(slider, QEvent::MouseButtonRelease, at);
            },
            4 },
        { "the Right key",
            [&] {
                slider->setFocus(Qt::TabFocusReason);
                KeyEvents::press(view.get(), Qt::Key_Right);
            },
            2 },
        { "a drag of the knob",
            [&] {
                const QPointF from = knobAt(slider->value());
                PointerEvents::mouse(slider, QEvent::MouseButtonPress, from);
                for (const int value : { 2, 3 }) {
                    const QPointF to(knobAt(value).x(), centreY());
                    QMouseEvent move(QEvent::MouseMove, to, slider->mapToGlobal(to), Qt::NoButton,
                        Qt::LeftButton, Qt::NoModifier);
                    QApplication::sendEvent(slider, &move);
                    EXPECT_TRUE(slider->isSliderDown());
                    EXPECT_EQ(slider->value(), value);
                    EXPECT_TRUE(clockShowsKnob()) << "while dragged to " << value << ": "
                                                  << panel->currentTimeLabel()->text().toStdString();
                }
                PointerEvents::mouse(slider, QEvent::MouseButtonRelease, QPointF(knobAt(3).x(), centreY()));
            },
            3 },
    };
    const QString video = Bundle::pathForResource(QStringLiteral("Videos/rule12"), QStringLiteral("webm"));
    for (const auto &route : routes) {
        SCOPED_TRACE(route.route);
        view->playFile(video);
        ASSERT_TRUE(waitUntil([&] { return player->duration() > 0 && player->position() > 300; }));
        ASSERT_EQ(slider->maximum(), 6);
        // Paused near the start (at 1 s for the key, which steps one).
        panel->playButton()->click();
        ASSERT_FALSE(panel->isPlaying());
        ASSERT_FALSE(panel->isTicking());
        player->seek(route.knob == 2 ? 1000 : 0);
        ASSERT_TRUE(waitUntil([&] { return slider->value() == (route.knob == 2 ? 1 : 0); }));

        // Every position the playing video reports from here on.
        QList<qint64> playedFrom;
        const QMetaObject::Connection watch
            = QObject::connect(player, &VideoPlayer::positionChanged, view.get(), [&](qint64 ms) {
                  if (player->isPlaying())
                      playedFrom << ms;
              });
        route.act();
        EXPECT_EQ(slider->value(), route.knob);
        EXPECT_TRUE(clockShowsKnob()) << panel->currentTimeLabel()->text().toStdString();
        EXPECT_TRUE(panel->isPlaying());
        EXPECT_EQ(panel->playButton()->objectName(), QStringLiteral("pause"));
        EXPECT_EQ(runningTicks(panel), 1);
        // The video plays on from the knob's time, not from where it was
        // paused.
        EXPECT_TRUE(waitUntil([&] {
            return player->isPlaying() && player->position() >= route.knob * 1000 + 300;
        })) << "at "
            << player->position();
        QObject::disconnect(watch);
        ASSERT_FALSE(playedFrom.isEmpty());
        EXPECT_GE(*std::min_element(playedFrom.cbegin(), playedFrom.cend()), route.knob * 1000 - 100)
            << "played from " << playedFrom.first();
        EXPECT_EQ(runningTicks(panel), 1);
        view->stop();
    }
    Localization::shared().setLanguage(QStringLiteral("de"));
    panel->setPlayerControllItems();
    player->seek(2000);
    ASSERT_TRUE(waitUntil([&] { return slider->value() == 2 && clockShowsKnob(); }));
    ScreenShot::save(view.get(), QStringLiteral("PlayerView-PausedSeek-de"));
    Localization::shared().setLanguage(QStringLiteral("en"));
    panel->setPlayerControllItems();
    player->seek(3000);
    ASSERT_TRUE(waitUntil([&] { return slider->value() == 3 && clockShowsKnob(); }));
    ScreenShot::save(view.get(), QStringLiteral("PlayerView-PausedSeek"));
}

// Playing, the clock moves with the knob, not a tick behind it: at every
// step of the position the two agree.
TEST_F(PlayerViewTest, ThePlayingClockMovesWithTheKnob)
{
    VideoPlayer *player = view->player();
    ASSERT_TRUE(player->isAvailable());
    AVPlayerControll *panel = view->conttrollView();
    QSlider *slider = panel->slider();
    view->playFile(Bundle::pathForResource(QStringLiteral("Videos/rule12"), QStringLiteral("webm")));
    QStringList disagreements;
    int steps = 0;
    // Connected after the panel: the panel has answered each step.
    QObject::connect(player, &VideoPlayer::positionChanged, view.get(), [&](qint64 ms) {
        if (!panel->isPlaying() || slider->maximum() == 0)
            return;
        ++steps;
        if (panel->currentTimeLabel()->text() != AVPlayerControll::elapsedText(slider->value()))
            disagreements << QStringLiteral("%1 ms: knob %2, clock %3")
                                 .arg(ms)
                                 .arg(slider->value())
                                 .arg(panel->currentTimeLabel()->text());
    });
    ASSERT_TRUE(waitUntil([&] { return player->position() >= 3500; }));
    EXPECT_GT(steps, 3);
    EXPECT_TRUE(disagreements.isEmpty()) << disagreements.join(QLatin1Char('\n')).toStdString();
}

// The volume slider sets the player's volume, by the keys and by the mouse;
// it starts at the player's own.
TEST_F(PlayerViewTest, TheVolumeSliderSetsThePlayersVolume)
{
    VideoPlayer *player = view->player();
    ASSERT_TRUE(player->isAvailable());
    AVPlayerControll *panel = view->conttrollView();
    QSlider *volume = panel->volumeSlider();
    player->setVolume(0.4f);
    view->playFile(Bundle::pathForResource(QStringLiteral("Videos/rule12"), QStringLiteral("webm")));
    EXPECT_EQ(volume->value(), 40);
    EXPECT_EQ(volume->maximum(), 100);
    ASSERT_TRUE(KeyEvents::activate(view.get()));
    volume->setFocus(Qt::TabFocusReason);
    const struct
    {
        Qt::Key key;
        float expected;
    } keys[] = {
        { Qt::Key_Home, 0.0f },
        { Qt::Key_End, 1.0f },
        { Qt::Key_PageDown, 0.9f },
        { Qt::Key_Left, 0.89f },
    };
    for (const auto &k : keys) {
        KeyEvents::press(view.get(), k.key);
        EXPECT_NEAR(player->volume(), k.expected, 0.001) << "key " << k.key;
    }
    // A drag of the knob to the track's left end silences the video.
    QStyleOptionSlider option;
    option.initFrom(volume);
    option.orientation = Qt::Horizontal;
    option.maximum = volume->maximum();
    option.sliderPosition = option.sliderValue = volume->value();
    const QPointF knob = volume->style()
                             ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, volume)
                             .center();
    PointerEvents::mouse(volume, QEvent::MouseButtonPress, knob);
    const QPointF left(-20, knob.y());
    QMouseEvent move(
        QEvent::MouseMove, left, volume->mapToGlobal(left), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(volume, &move);
    PointerEvents::mouse(volume, QEvent::MouseButtonRelease, left);
    EXPECT_EQ(volume->value(), 0);
    EXPECT_NEAR(player->volume(), 0.0f, 0.001);
    EXPECT_TRUE(panel->isPlaying());
}

// Records what the video surface passes on.
class RecordingDelegate : public QObject, public PlayerViewDelegate
{
public:
    void hideNavigation(bool hidden) override { calls.append(hidden); }
    QList<bool> calls;
};

TEST_F(PlayerViewTest, TheSurfacePassesTheBarsStateOnToItsDelegate)
{
    AVPlayerControll *panel = view->conttrollView();
    panel->setPlayerControllItems();
    // Without a delegate nothing is told, and nothing breaks.
    panel->handleTapGesture();
    panel->handleTapGesture();

    auto delegate = std::make_unique<RecordingDelegate>();
    view->setDelegate(delegate.get());
    panel->playVideoFromControls();
    panel->handleTapGesture(); // hides
    panel->handleTapGesture(); // shows
    panel->hideControlls(); // hides
    panel->hideControlls(); // already hidden: nothing
    panel->videoFinished(); // hides
    EXPECT_EQ(delegate->calls, (QList<bool> { true, false, true, true }));

    // A delegate that went away is not called.
    delegate.reset();
    EXPECT_EQ(view->delegate(), nullptr);
    panel->handleTapGesture();
}

TEST(VideoControlsTest, ReadyToPlayWakesTheButtonsAndTheBottomBarFolds)
{
    QWidget host;
    host.resize(390, 300);
    auto *panel = new AVPlayerControll(&host);
    panel->setGeometry(host.rect());
    panel->setPlayerControllItems();
    host.show();

    for (QPushButton *button : { panel->playButton(), panel->forwardButton(), panel->backwardButton() })
        button->setEnabled(false);
    panel->playerReadyToPLay();
    for (QPushButton *button : { panel->playButton(), panel->forwardButton(), panel->backwardButton() })
        EXPECT_TRUE(button->isEnabled()) << button->objectName().toStdString();

    QWidget *bar = panel->bottomBar();
    ASSERT_EQ(bar->height(), AVPlayerControll::kBottomBarHeight);
    // Animated: half way through its time the bar, easing out, has folded
    // more than half; at the end it is hidden.
    const bool animations = Animations::enabled();
    Animations::setEnabled(true);
    panel->hideBottomBar(true);
    auto *fold = panel->findChild<QVariantAnimation *>();
    ASSERT_TRUE(fold);
    EXPECT_EQ(fold->duration(), AVPlayerControll::kBarShowHideMs);
    EXPECT_TRUE(bar->isVisible());
    fold->setCurrentTime(AVPlayerControll::kBarShowHideMs / 2);
    EXPECT_GT(bar->maximumHeight(), 0);
    EXPECT_LT(bar->maximumHeight(), AVPlayerControll::kBottomBarHeight / 2);
    EXPECT_TRUE(bar->isVisible());
    ASSERT_TRUE(waitUntil([&] { return bar->isHidden(); }));
    EXPECT_EQ(bar->maximumHeight(), 0);

    panel->hideBottomBar(false);
    ASSERT_TRUE(waitUntil([&] { return bar->isVisible(); }));
    QApplication::processEvents();
    EXPECT_EQ(bar->height(), AVPlayerControll::kBottomBarHeight);

    // Without animations both happen at once.
    Animations::setEnabled(false);
    panel->hideBottomBar(true);
    EXPECT_TRUE(bar->isHidden());
    panel->hideBottomBar(false);
    EXPECT_FALSE(bar->isHidden());
    EXPECT_EQ(bar->maximumHeight(), AVPlayerControll::kBottomBarHeight);
    Animations::setEnabled(animations);
}

} // namespace
