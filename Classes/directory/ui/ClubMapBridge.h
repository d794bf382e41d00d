#pragma once

#include <QObject>

// What the club map's page may tell the app, published to it through the
// web channel: that it is ready for data, that the user tapped a pin (by
// its index in the last list shown) and that pins were drawn. Each report
// but the first carries the session the app gave the page (the map screen
// holding it then), so that what one screen showed never reaches the next.
// Nothing else of the app is reachable from the page. Main thread only.
class ClubMapBridge : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    Q_INVOKABLE void pageReady() { Q_EMIT ready(); }
    Q_INVOKABLE void pinSelected(int session, int index) { Q_EMIT selected(session, index); }
    Q_INVOKABLE void pinsDrawn(int session, int count) { Q_EMIT drawn(session, count); }

Q_SIGNALS:
    void ready();
    void selected(int session, int index);
    void drawn(int session, int count);
};
