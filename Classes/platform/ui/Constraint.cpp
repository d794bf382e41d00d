/*
 * Stores one layout equality and emits changed only when the constant or the active flag really
 * changes, so setting an equal value never causes a relayout.
 */
#include "Constraint.h"

Constraint::Constraint(const Anchor &first, const Anchor &second, bool hasSecond, double constant,
    QWidget *holder, QObject *parent)
    : QObject(parent)
    , m_first(first)
    , m_second(second)
    , m_hasSecond(hasSecond)
    , m_constant(constant)
    , m_holder(holder)
{ }

void Constraint::setConstant(double constant)
{
    if (m_constant == constant)
        return;
    m_constant = constant;
    Q_EMIT changed();
}

void Constraint::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    Q_EMIT changed();
}
