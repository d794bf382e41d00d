/*
 * Tracks a measurement's start and end fixes through the three states: location() records every
 * fix as the current one but moves the end point only outside Idle, and distanceMetres() measures
 * between the two points.
 */
#include "MeasureController.h"

#include "GpsMath.h"

void MeasureController::start()
{
    // Without a fix yet, the first one to arrive is the start point.
    m_start = m_current && m_current->isValid() ? m_current : std::nullopt;
    m_end = m_start;
    m_state = State::Measuring;
}

void MeasureController::stop()
{
    if (m_state == State::Measuring)
        m_state = State::Holding;
}

void MeasureController::holdExpired()
{
    if (m_state == State::Holding)
        m_state = State::Idle;
}

void MeasureController::location(const GeoPosition &fix)
{
    m_current = fix;
    // Invalid fixes still become the current one but never a measurement point.
    if (m_state == State::Idle || !fix.isValid())
        return;
    if (!m_start)
        m_start = fix;
    m_end = fix;
}

double MeasureController::distanceMetres() const
{
    if (!m_start || !m_end)
        return 0;
    return GpsMath::distanceMetres(m_start->latitude, m_start->longitude, m_end->latitude, m_end->longitude);
}

QString MeasureController::distanceText(const QString &unitSetting) const
{
    return GpsMath::measuredDistanceText(distanceMetres(), unitSetting);
}
