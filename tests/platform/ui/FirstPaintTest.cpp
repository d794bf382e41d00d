#include "FirstPaint.h"
#include "NextPaint.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Notes whether (and how often) the watched widget has painted.
class PaintSeen : public QObject
{
public:
    bool painted = false;
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            painted = true;
            ++paints;
        }
        return false;
    }
};

bool waitFor(const std::function<bool()> &condition)
{
    // The bound only turns a hang into a failure.
    QElapsedTimer clock;
    clock.start();
    while (!condition() && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return condition();
}

} // namespace

// One process-wide start-up: the steps in order, in one test.
TEST(FirstPaintTest, WorkWaitsForTheWindowsFirstPaintThenRunsAtOnce)
{
    ASSERT_FALSE(FirstPaint::isAwaited());
    int ran = 0;
    // Nothing watched: at once.
    FirstPaint::whenDone(qApp, [&] { ++ran; });
    EXPECT_EQ(ran, 1);

    QWidget window;
    window.resize(200, 100);
    PaintSeen seen;
    window.installEventFilter(&seen);
    FirstPaint::watch(&window);
    ASSERT_TRUE(FirstPaint::isAwaited());
    bool paintedFirst = false;
    FirstPaint::whenDone(qApp, [&] {
        ++ran;
        paintedFirst = seen.painted;
    });
    // Work whose owner went before the paint is dropped.
    auto *gone = new QObject;
    FirstPaint::whenDone(gone, [&] { ran += 100; });
    delete gone;
    QApplication::processEvents();
    EXPECT_EQ(ran, 1);

    window.show();
    ASSERT_TRUE(waitFor([&] { return ran > 1; }));
    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(paintedFirst);
    EXPECT_FALSE(FirstPaint::isAwaited());

    // Start-up is over: a later window holds nothing.
    QWidget later;
    FirstPaint::watch(&later);
    EXPECT_FALSE(FirstPaint::isAwaited());
    FirstPaint::whenDone(qApp, [&] { ++ran; });
    EXPECT_EQ(ran, 3);
}

// Work held for a screen runs after that screen (or a widget inside it)
// painted, not after another window's paint; hidden screens and gone
// owners as they should.
TEST(NextPaintTest, WorkRunsAfterTheScreensPaint)
{
    QWidget other;
    other.resize(100, 100);
    QWidget window;
    window.resize(200, 200);
    auto *screen = new QWidget(&window);
    auto *layout = new QVBoxLayout(screen);
    layout->addWidget(new QLabel(QStringLiteral("inside")));
    screen->resize(200, 200);
    PaintSeen painted;
    screen->installEventFilter(&painted);

    // A hidden screen holds nothing.
    int ran = 0;
    NextPaint::whenPainted(screen, qApp, [&] { ++ran; });
    EXPECT_EQ(ran, 1);

    window.show();
    ASSERT_TRUE(waitFor([&] { return painted.paints > 0; }));
    const int before = painted.paints;
    bool paintedFirst = false;
    NextPaint::whenPainted(screen, qApp, [&] {
        ++ran;
        paintedFirst = painted.paints > before;
    });
    auto *gone = new QObject;
    NextPaint::whenPainted(screen, gone, [&] { ran += 100; });
    delete gone;
    // Another window's paint is not the screen's.
    other.show();
    other.repaint();
    QApplication::processEvents();
    EXPECT_EQ(ran, 1);

    screen->update();
    ASSERT_TRUE(waitFor([&] { return ran > 1; }));
    EXPECT_EQ(ran, 2);
    EXPECT_TRUE(paintedFirst);
}
