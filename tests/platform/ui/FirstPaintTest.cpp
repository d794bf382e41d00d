#include "FirstPaint.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QWidget>

namespace {

// Notes whether the watched window has painted.
class PaintSeen : public QObject
{
public:
    bool painted = false;

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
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
