#pragma once

#include "PositionBackend.h"

#include <QObject>

// Positions through Qt Positioning; NMEA logs replayed in simulation mode.
class PositioningPlugin : public QObject, public PositioningFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PinlorePositioningFactory_iid)
    Q_INTERFACES(PositioningFactory)

public:
    QStringList availableSources() override;
    PositionBackend *createSource(
        PositionBackend::Listener *listener, const QString &nmeaFile, QString *error) override;
};
