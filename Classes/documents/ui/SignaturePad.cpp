/*
 * A widget that records mouse-driven strokes into a QImage. A press records a start point. Each
 * move, or a release without movement, calls strokeTo, which redraws everything onto a fresh image
 * and emits drawingStarted only for the first segment. paintEvent draws a white field, a border
 * and a baseline, then the image scaled to the widget.
 */
#include "SignaturePad.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr qreal kStrokeWidth = 5;
} // namespace

SignaturePad::SignaturePad(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("SignaturePad"));
    setAttribute(Qt::WA_AcceptTouchEvents);
    setCursor(Qt::CrossCursor);
}

void SignaturePad::setImage(const QImage &image)
{
    m_image = image;
    update();
}

void SignaturePad::clear()
{
    m_image = QImage();
    update();
}

// The previous picture is drawn scaled into the new widget-sized image, so old strokes stretch if
// the widget was resized. For example, a press at (10,10) followed by a move to (20,10) draws one
// segment. The image stops being null and drawingStarted fires once.
void SignaturePad::strokeTo(const QPointF &point)
{
    const bool first = m_image.isNull();
    QImage next(size(), QImage::Format_ARGB32_Premultiplied);
    next.fill(Qt::transparent);
    QPainter p(&next);
    p.setRenderHint(QPainter::Antialiasing);
    if (!first)
        p.drawImage(QRectF(next.rect()), m_image);
    p.setPen(QPen(QColor(0, 0, 0), kStrokeWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A zero-length line is a dot of the pen's width under its round cap.
    if (point == m_lastPoint)
        p.drawPoint(point);
    else
        p.drawLine(m_lastPoint, point);
    p.end();
    m_image = next;
    m_lastPoint = point;
    update();
    if (first)
        Q_EMIT drawingStarted();
}

// Only the left button starts a stroke. Nothing is drawn until a move or the release.
void SignaturePad::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_moved = false;
    m_lastPoint = event->position();
}

void SignaturePad::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed)
        return;
    m_moved = true;
    strokeTo(event->position());
}

// After a press with no movement, the dot is drawn at the press point.
void SignaturePad::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_pressed || event->button() != Qt::LeftButton)
        return;
    m_pressed = false;
    // A tap: a zero-length line, which the round caps make a dot.
    if (!m_moved)
        strokeTo(m_lastPoint);
}

// The baseline sits at three quarters of the height, inset 20 on each side. The stroke image is
// drawn after it, so strokes cover the line.
void SignaturePad::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The area's edge, and a line to sign on.
    p.setPen(QColor(199, 199, 204));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.drawLine(QPointF(20, height() * 0.75), QPointF(width() - 20, height() * 0.75));
    if (!m_image.isNull())
        p.drawImage(QRectF(rect()), m_image);
}
