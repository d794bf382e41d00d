#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

class QEvent;

// A sideways swipe over an area: a press and a release at least kDistance
// pixels to the left or right of it, made with the mouse or a finger. Qt
// ends a touch either as touch events (to a widget that takes them, such
// as a web page) or as mouse events, never both, so a finger is one swipe.
// It watches the whole application, so children that take the input
// themselves (a web page, cards, buttons) do not hide a swipe over them.
// Only while the area is visible. Main thread only.
class SwipeGesture : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDistance = 60;

    explicit SwipeGesture(QWidget *area, QObject *parent = nullptr);

Q_SIGNALS:
    // Emitted from within the release's delivery: a receiver that rebuilds
    // the widgets under the finger should queue its work.
    void swipedLeft();
    void swipedRight();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOverArea(QObject *watched) const;
    void begin(double x);
    void end(double x);

    QPointer<QWidget> m_area;
    // Where the press was (global x), while one is down.
    double m_startX = 0;
    bool m_down = false;
};
