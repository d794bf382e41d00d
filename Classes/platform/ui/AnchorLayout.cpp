/*
 * Places a container's direct child widgets from constraints that tie one widget's attribute to
 * another's plus a constant, or to a constant alone. Each pass builds a frame of optional edges,
 * centre and size for every widget involved, and fixes the container and outside widgets from
 * their geometry. It then repeats rounds in which every active constraint fills whichever side is
 * still unknown and complete derives the rest of each axis. Unfixed sizes then come from size
 * hints and unfixed positions from 0, each followed by another round. Changing a constraint reruns
 * the pass at once.
 */
#include "AnchorLayout.h"

#include <QHash>
#include <QWidgetItem>

#include <cmath>
#include <optional>

namespace {

using A = Anchor::Attribute;

// Positions of one widget on both axes while solving.
struct Frame
{
    // One slot per attribute, indexed by its int value; empty means not yet known.
    std::optional<double> value[8];
    std::optional<double> &operator[](A attribute) { return value[int(attribute)]; }
};

// With two of (start, end, centre, size) known, the others follow.
bool complete(Frame &frame, A start, A end, A centre, A size)
{
    auto &s = frame[start];
    auto &e = frame[end];
    auto &c = frame[centre];
    auto &z = frame[size];
    const int known = int(s.has_value()) + int(e.has_value()) + int(c.has_value()) + int(z.has_value());
    // Returning false at four known keeps propagate from counting a finished axis as progress.
    // With three known, the first matching pair below wins and the third value is recomputed from
    // it.
    if (known < 2 || known == 4)
        return false;
    if (s && e) {
        z = *e - *s;
        c = *s + *z / 2;
    } else if (s && z) {
        e = *s + *z;
        c = *s + *z / 2;
    } else if (e && z) {
        s = *e - *z;
        c = *s + *z / 2;
    } else if (c && z) {
        s = *c - *z / 2;
        e = *c + *z / 2;
    } else if (s && c) {
        // Example: start 10 and centre 30 give size 40 and end 50.
        z = 2 * (*c - *s);
        e = *s + *z;
    } else if (e && c) {
        z = 2 * (*e - *c);
        s = *e - *z;
    }
    return true;
}

} // namespace

AnchorLayout::AnchorLayout(QWidget *container)
    : QLayout(container)
{
    setContentsMargins(0, 0, 0, 0);
}

AnchorLayout::~AnchorLayout()
{
    qDeleteAll(m_items);
}

AnchorLayout *AnchorLayout::of(QWidget *container)
{
    if (!container)
        return nullptr;
    // The new layout installs itself on the container, which then owns it.
    if (!container->layout())
        return new AnchorLayout(container);
    // A container that already has another kind of layout yields nullptr.
    return qobject_cast<AnchorLayout *>(container->layout());
}

void AnchorLayout::track(QWidget *widget)
{
    // Only direct children of the container are laid out, and each is tracked once.
    if (!widget || widget == parentWidget() || widget->parentWidget() != parentWidget())
        return;
    for (QLayoutItem *item : m_items) {
        if (item->widget() == widget)
            return;
    }
    addChildWidget(widget);
    m_items.append(new QWidgetItem(widget));
}

Constraint *AnchorLayout::insert(Constraint *constraint)
{
    track(constraint->first().widget);
    if (constraint->hasSecond())
        track(constraint->second().widget);
    m_constraints.append(constraint);
    // Any change lays the container out again at once rather than waiting for the next resize.
    connect(constraint, &Constraint::changed, this, [this] {
        invalidate();
        if (parentWidget())
            setGeometry(parentWidget()->rect());
    });
    invalidate();
    return constraint;
}

Constraint *AnchorLayout::add(const Anchor &first, const Anchor &second, double constant, QWidget *holder)
{
    return insert(new Constraint(first, second, true, constant, holder, this));
}

Constraint *AnchorLayout::add(const Anchor &first, double constant, QWidget *holder)
{
    return insert(new Constraint(first, {}, false, constant, holder, this));
}

void AnchorLayout::remove(Constraint *constraint)
{
    if (!constraint || !m_constraints.contains(constraint))
        return;
    m_constraints.removeAll(constraint);
    // Removed from the list now, but the object itself is deleted later from the event loop.
    constraint->deleteLater();
    invalidate();
}

QList<Constraint *> AnchorLayout::constraints() const
{
    QList<Constraint *> result;
    for (const auto &constraint : m_constraints) {
        if (constraint)
            result.append(constraint);
    }
    return result;
}

void AnchorLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

QLayoutItem *AnchorLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem *AnchorLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize AnchorLayout::sizeHint() const
{
    // The container's current size, so the layout never asks it to grow or shrink.
    return parentWidget() ? parentWidget()->size() : QSize();
}

void AnchorLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    QWidget *container = parentWidget();
    if (!container)
        return;
    QHash<QWidget *, Frame> frames;
    auto known = [&](QWidget *widget) -> Frame & {
        auto it = frames.find(widget);
        if (it != frames.end())
            return it.value();
        Frame &frame = frames[widget];
        // The container and widgets outside this layout are fixed.
        const bool outside = widget == container || widget->parentWidget() != container;
        if (outside) {
            // The container's frame starts at 0,0, and other outside widgets are mapped into the
            // container's coordinates, the same space the children are solved in.
            const QRect r = widget == container
                ? QRect(QPoint(0, 0), rect.size())
                : QRect(widget->mapTo(container, QPoint(0, 0)), widget->size());
            frame[A::Leading] = r.left();
            frame[A::Width] = r.width();
            frame[A::Top] = r.top();
            frame[A::Height] = r.height();
            complete(frame, A::Leading, A::Trailing, A::CenterX, A::Width);
            complete(frame, A::Top, A::Bottom, A::CenterY, A::Height);
        }
        return frame;
    };
    // Constraints that are switched off or whose widget pointers are null take no part.
    QList<Constraint *> active;
    for (const auto &constraint : m_constraints) {
        if (constraint && constraint->isActive() && constraint->first().widget
            && (!constraint->hasSecond() || constraint->second().widget))
            active.append(constraint);
    }
    for (Constraint *constraint : active) {
        known(constraint->first().widget);
        if (constraint->hasSecond())
            known(constraint->second().widget);
    }

    auto propagate = [&] {
        bool progress = true;
        int rounds = 0;
        // At most 64 rounds; a round counts as progress only when it fills at least one slot.
        while (progress && rounds++ < 64) {
            progress = false;
            for (Constraint *constraint : active) {
                auto &lhs = known(constraint->first().widget)[constraint->first().attribute];
                if (!constraint->hasSecond()) {
                    if (!lhs) {
                        lhs = constraint->constant();
                        progress = true;
                    }
                    continue;
                }
                auto &rhs = known(constraint->second().widget)[constraint->second().attribute];
                // The first value to arrive wins, and a constraint whose two sides are both known
                // is not checked. Example: button Leading = container Leading + 8, with the
                // container at 0, sets 8; a width hint of 80 then lets complete give Trailing 88
                // and CenterX 48.
                if (rhs && !lhs) {
                    lhs = *rhs + constraint->constant();
                    progress = true;
                } else if (lhs && !rhs) {
                    rhs = *lhs - constraint->constant();
                    progress = true;
                }
            }
            for (auto it = frames.begin(); it != frames.end(); ++it) {
                progress |= complete(it.value(), A::Leading, A::Trailing, A::CenterX, A::Width);
                progress |= complete(it.value(), A::Top, A::Bottom, A::CenterY, A::Height);
            }
        }
    };
    propagate();
    // Sizes nobody fixed come from the widgets, then positions from 0.
    for (auto it = frames.begin(); it != frames.end(); ++it) {
        // An invalid hint of -1 counts as 0.
        const QSize hint = it.key()->sizeHint().expandedTo(QSize(0, 0));
        if (!it.value()[A::Width] && !(it.value()[A::Leading] && it.value()[A::Trailing]))
            it.value()[A::Width] = hint.width();
        if (!it.value()[A::Height] && !(it.value()[A::Top] && it.value()[A::Bottom]))
            it.value()[A::Height] = hint.height();
    }
    propagate();
    for (auto it = frames.begin(); it != frames.end(); ++it) {
        // Only an axis with no known position is pinned to 0.
        if (!it.value()[A::Leading] && !it.value()[A::Trailing] && !it.value()[A::CenterX])
            it.value()[A::Leading] = 0;
        if (!it.value()[A::Top] && !it.value()[A::Bottom] && !it.value()[A::CenterY])
            it.value()[A::Top] = 0;
    }
    propagate();
    for (auto it = frames.begin(); it != frames.end(); ++it) {
        QWidget *widget = it.key();
        if (widget == container || widget->parentWidget() != container)
            continue;
        Frame &frame = it.value();
        // Values round to the nearest pixel, anything still unknown becomes 0, and negative sizes
        // clamp to 0.
        const QRect geometry(int(std::lround(frame[A::Leading].value_or(0))),
            int(std::lround(frame[A::Top].value_or(0))),
            std::max(0, int(std::lround(frame[A::Width].value_or(0)))),
            std::max(0, int(std::lround(frame[A::Height].value_or(0)))));
        // Shifted by the layout's rect, since the solve treated the container's corner as 0,0.
        widget->setGeometry(geometry.translated(rect.topLeft()));
    }
}
