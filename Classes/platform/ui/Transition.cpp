/*
 * Animates a screen change with one QVariantAnimation running from 0 to 1 over 250 ms with
 * OutCubic easing. Each frame moves the views away from the geometry recorded at the start, by a
 * share of their width or height. A function-local list, shared by all calls, holds the animations
 * that are running. Each run first finishes the running ones, so two transitions never overlap.
 */
#include "Transition.h"

#include "Animations.h"

#include <QList>
#include <QVariantAnimation>

namespace {

constexpr int kDurationMs = 250;

// Entries are QPointers, so an animation deleted by other means reads as null; each finished
// animation removes itself.
QList<QPointer<QVariantAnimation>> &running()
{
    static QList<QPointer<QVariantAnimation>> list;
    return list;
}

} // namespace

void Transition::run(
    Kind kind, QWidget *incoming, QWidget *outgoing, bool animated, std::function<void()> done)
{
    // Jumping an animation to its end stops it and emits finished, so the earlier views are back
    // in place and their done ran before this call records geometry.
    finishAll();
    if (kind == Kind::None || !Animations::active(animated)) {
        if (done)
            done();
        return;
    }
    // Guarded, so a view deleted during the animation is skipped, not touched.
    const QPointer<QWidget> in(incoming);
    const QPointer<QWidget> out(outgoing);
    // The geometry now is where the incoming view ends and where the outgoing one starts.
    const QRect inFinal = in ? in->geometry() : QRect();
    const QRect outStart = out ? out->geometry() : QRect();
    auto *animation = new QVariantAnimation;
    animation->setStartValue(0.0);
    animation->setEndValue(1.0);
    animation->setDuration(kDurationMs);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    QObject::connect(animation, &QVariantAnimation::valueChanged, animation, [=](const QVariant &value) {
        const double t = value.toDouble();
        switch (kind) {
        case Kind::Push:
            if (in)
                in->move(inFinal.topLeft() + QPoint(int((1 - t) * inFinal.width()), 0));
            if (out)
                out->move(outStart.topLeft() - QPoint(int(t * outStart.width() / 3), 0));
            break;
        case Kind::Pop:
            if (in)
                in->move(inFinal.topLeft() - QPoint(int((1 - t) * inFinal.width() / 3), 0));
            if (out)
                out->move(outStart.topLeft() + QPoint(int(t * outStart.width()), 0));
            break;
        case Kind::Present:
            if (in)
                in->move(inFinal.topLeft() + QPoint(0, int((1 - t) * inFinal.height())));
            break;
        case Kind::Dismiss:
            if (out)
                out->move(outStart.topLeft() + QPoint(0, int(t * outStart.height())));
            break;
        case Kind::None:
            break;
        }
    });
    QObject::connect(animation, &QVariantAnimation::finished, animation, [=] {
        // Removed before done runs, so isRunning is false inside done, and a run started from done
        // does not finish this animation again.
        running().removeAll(animation);
        // Back in place, at the size they have now: a container that grew
        // meanwhile (a navigation bar hidden by the incoming screen) has
        // resized them, and the size from before would leave a band.
        if (in)
            in->move(inFinal.topLeft());
        if (out)
            out->move(outStart.topLeft());
        if (done)
            done();
        // deleteLater because this runs inside the animation's own signal.
        animation->deleteLater();
    });
    running().append(animation);
    animation->start();
}

void Transition::finishAll()
{
    // A copy, because finishing an animation removes it from the list during the loop.
    const auto list = running();
    for (const auto &animation : list) {
        if (animation && animation->state() == QAbstractAnimation::Running)
            animation->setCurrentTime(animation->totalDuration());
    }
}

bool Transition::isRunning()
{
    // Any live entry counts; finished animations have already removed themselves.
    for (const auto &animation : running()) {
        if (animation)
            return true;
    }
    return false;
}
