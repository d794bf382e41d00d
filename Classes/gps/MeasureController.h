#pragma once

#include "GeoPosition.h"

#include <QString>

#include <optional>

// A shot measurement: Start takes the current fix as the start point, each
// later fix moves the end point, Stop starts a hold during which fixes
// still count, and the end of the hold freezes the distance until the next
// Start. The hold's timer belongs to the screen; this class only knows the
// states. Main thread only.
class MeasureController
{
public:
    enum class State { Idle, Measuring, Holding };

    // The last fix (handed over at creation, then each forwarded one).
    void setCurrentLocation(const GeoPosition &fix) { m_current = fix; }
    std::optional<GeoPosition> currentLocation() const { return m_current; }

    // Starts from the current fix (without one, from the next to arrive).
    void start();
    void stop();
    void holdExpired();
    // A forwarded fix: moves the end point while measuring or holding.
    void location(const GeoPosition &fix);

    State state() const { return m_state; }
    // Set from Start until the hold ends.
    bool isMeasuring() const { return m_state != State::Idle; }
    bool hasMeasurement() const { return m_start.has_value(); }

    // The straight line from the start point to the end point, in metres.
    double distanceMetres() const;
    // That distance in the user's unit, "%.0f"; "0" before any Start.
    QString distanceText(const QString &unitSetting) const;

private:
    std::optional<GeoPosition> m_current;
    std::optional<GeoPosition> m_start;
    std::optional<GeoPosition> m_end;
    State m_state = State::Idle;
};
