#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>

// The drawing area of the capture screen: finger, pen or mouse strokes in
// black, 5 points wide with round caps; a touch that does not move leaves a
// round dot. Each segment is drawn into a fresh picture of the area's size
// (one pixel per point) over the picture so far, as the phone drew it.
// Touch and pen input reach it as the mouse events Qt makes of them. Main
// thread only.
class SignaturePad : public QWidget
{
    Q_OBJECT

public:
    explicit SignaturePad(QWidget *parent = nullptr);

    // The strokes so far; null when nothing was drawn (or after clear()).
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    void clear();

Q_SIGNALS:
    // The first stroke of a picture began.
    void drawingStarted();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void strokeTo(const QPointF &point);

    QImage m_image;
    QPointF m_lastPoint;
    bool m_pressed = false;
    bool m_moved = false;
};
