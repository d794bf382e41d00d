#pragma once

#include <QObject>

// What the club map's page may tell the app, published to it through the
// web channel: that it is ready for data, that the user tapped a pin (by
// its index in the last list shown) and that pins were drawn. Nothing
// else of the app is reachable from the page. Main thread only.
class ClubMapBridge : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE void pageReady() { Q_EMIT ready(); }
    Q_INVOKABLE void pinSelected(int index) { Q_EMIT selected(index); }
    Q_INVOKABLE void pinsDrawn(int count) { Q_EMIT drawn(count); }

Q_SIGNALS:
    void ready();
    void selected(int index);
    void drawn(int count);
};
