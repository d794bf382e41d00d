#include "SwipeGesture.h"
#include "PointerEvents.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QVBoxLayout>

namespace {

void mouse(QWidget *target, QEvent::Type type, int x,
    const QPointingDevice *device = QPointingDevice::primaryPointingDevice())
{
    PointerEvents::mouse(target, type, QPointF(x, 10), device);
}

void touch(QWidget *target, const QPointingDevice *device, QEvent::Type type, int x)
{
    PointerEvents::touch(target, device, type, QPointF(x, 10));
}

// An area with a button inside and a sibling outside it.
struct Screen
{
    Screen()
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(area);
        layout->addWidget(outside);
        new QVBoxLayout(area);
        area->layout()->addWidget(inside);
        window.resize(400, 300);
        window.show();
        QObject::connect(swipe, &SwipeGesture::swipedLeft, [this] { turns << "left"; });
        QObject::connect(swipe, &SwipeGesture::swipedRight, [this] { turns << "right"; });
    }

    QWidget window;
    QWidget *area = new QWidget(&window);
    QPushButton *inside = new QPushButton(QStringLiteral("inside"), area);
    QWidget *outside = new QWidget(&window);
    SwipeGesture *swipe = new SwipeGesture(area);
    QStringList turns;
};

TEST(SwipeGestureTest, SidewaysDragsOverTheAreaAndItsChildrenOnly)
{
    struct Case
    {
        const char *name;
        int from;
        int to;
        bool onChild;
        QStringList expected;
    };
    for (const Case &c : { Case { "left", 300, 100, false, { "left" } },
             Case { "right over a child", 100, 300, true, { "right" } },
             Case { "exactly the distance", 100, 100 + SwipeGesture::kDistance, false, { "right" } },
             Case { "too short", 100, 100 + SwipeGesture::kDistance - 1, true, {} } }) {
        Screen screen;
        QWidget *target = c.onChild ? static_cast<QWidget *>(screen.inside) : screen.area;
        mouse(target, QEvent::MouseButtonPress, c.from);
        mouse(target, QEvent::MouseButtonRelease, c.to);
        EXPECT_EQ(screen.turns, c.expected) << c.name;
    }

    // Outside the area, or while it is hidden, nothing turns.
    Screen screen;
    mouse(screen.outside, QEvent::MouseButtonPress, 300);
    mouse(screen.outside, QEvent::MouseButtonRelease, 50);
    screen.area->hide();
    mouse(screen.area, QEvent::MouseButtonPress, 300);
    mouse(screen.area, QEvent::MouseButtonRelease, 50);
    EXPECT_TRUE(screen.turns.isEmpty());
}

// A child that takes touches itself, as a web page does.
class TouchTaker : public QWidget
{
public:
    using QWidget::QWidget;

protected:
    bool event(QEvent *event) override
    {
        if (event->type() == QEvent::TouchBegin || event->type() == QEvent::TouchEnd) {
            event->accept();
            return true;
        }
        return QWidget::event(event);
    }
};

TEST(SwipeGestureTest, AFingerIsOneSwipeWhetherQtSendsItAsTouchOrAsMouseEvents)
{
    Screen screen;
    QPointingDevice finger(QStringLiteral("finger"), 4343, QInputDevice::DeviceType::TouchScreen,
        QPointingDevice::PointerType::Finger, QInputDevice::Capability::Position, 1, 0);
    // What Qt sends for a finger on a child that leaves touches to the
    // mouse: the touch events only where the child says it wants them
    // (here it does not), then the same finger as mouse events.
    const auto leftToTheMouse = [&](int from, int to) {
        touch(screen.inside, &finger, QEvent::TouchBegin, from);
        mouse(screen.inside, QEvent::MouseButtonPress, from, &finger);
        touch(screen.inside, &finger, QEvent::TouchEnd, to);
        mouse(screen.inside, QEvent::MouseButtonRelease, to, &finger);
    };
    leftToTheMouse(50, 250);
    // A child that wants touches but ignores them gets the begin as a
    // touch and the rest as mouse events: still one swipe.
    screen.inside->setAttribute(Qt::WA_AcceptTouchEvents);
    leftToTheMouse(250, 20);
    EXPECT_EQ(screen.turns, (QStringList { "right", "left" }));

    // A child that takes the touches: touch events alone.
    auto *page = new TouchTaker(screen.area);
    page->setAttribute(Qt::WA_AcceptTouchEvents);
    screen.area->layout()->addWidget(page);
    page->show();
    touch(page, &finger, QEvent::TouchBegin, 20);
    touch(page, &finger, QEvent::TouchEnd, 300);
    EXPECT_EQ(screen.turns, (QStringList { "right", "left", "right" }));
}

} // namespace
