#pragma once

#include "Constraint.h"

#include <QLayout>
#include <QList>
#include <QPointer>

// A layout of equalities between edges, centres and sizes of a container's
// children (and the container itself), solved per axis: constraints whose
// right side is known fix their left side until nothing changes; a widget
// with two of leading, trailing, centre and width known gets the others; an
// unknown size falls back to the widget's size hint and an unknown position
// to 0. Changing a constraint's constant lays the container out again.
// Main thread only.
class AnchorLayout : public QLayout
{
    Q_OBJECT

public:
    explicit AnchorLayout(QWidget *container);
    ~AnchorLayout() override;

    // The container's anchor layout, made when it has none yet (nullptr
    // when it already has another kind of layout).
    static AnchorLayout *of(QWidget *container);

    // first = second + constant; owned by the layout.
    Constraint *add(const Anchor &first, const Anchor &second, double constant, QWidget *holder);
    // first = constant (a size).
    Constraint *add(const Anchor &first, double constant, QWidget *holder);
    void remove(Constraint *constraint);
    QList<Constraint *> constraints() const;

    void addItem(QLayoutItem *item) override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    int count() const override { return int(m_items.size()); }
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    void track(QWidget *widget);
    Constraint *insert(Constraint *constraint);

    QList<QLayoutItem *> m_items;
    QList<QPointer<Constraint>> m_constraints;
};
