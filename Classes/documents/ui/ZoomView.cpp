/*
 * Implements a graphics view whose zoom is one uniform scale factor kept between a minimum and a
 * maximum. Pinch, Ctrl with the wheel and the zoom keys all multiply or reset the current factor
 * and pass it to setZoom, which clamps it and replaces the whole transform. The first show scrolls
 * to the scene's top left corner. sheetScreen builds a column with a toolbar above a white view
 * whose zoom runs from 1 to 5.
 */
#include "ZoomView.h"

#include "Toolbar.h"

#include <QGestureEvent>
#include <QKeyEvent>
#include <QPinchGesture>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// One wheel notch or key press zooms by a quarter.
constexpr qreal kStep = 1.25;

} // namespace

ZoomView::ZoomView(QWidget *parent)
    : QGraphicsView(parent)
{
    // When the transform changes, the scene point under the cursor stays in place, so wheel
    // zooming centres on the pointer.
    setTransformationAnchor(QGraphicsView::AnchorUnderMouse);
    // A scaled scene smaller than the viewport sits in the top left corner instead of being
    // centred.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    setFrameShape(QFrame::NoFrame);
    // Pinch gestures are delivered to the viewport, which is why viewportEvent handles them rather
    // than event.
    viewport()->grabGesture(Qt::PinchGesture);
}

void ZoomView::setZoomRange(qreal minimum, qreal maximum)
{
    m_minimum = minimum;
    // A maximum below the minimum is raised to it, so std::clamp in setZoom always gets a low
    // bound no greater than the high one.
    m_maximum = std::max(minimum, maximum);
    // Clamps the current factor into the new range at once.
    setZoom(m_zoom);
}

void ZoomView::setZoom(qreal zoom)
{
    // The transform is rebuilt rather than multiplied. For example, asking for 6 with a range of 1
    // to 5 stores and shows 5.
    m_zoom = std::clamp(zoom, m_minimum, m_maximum);
    setTransform(QTransform::fromScale(m_zoom, m_zoom));
}

bool ZoomView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Gesture) {
        auto *gesture = static_cast<QGestureEvent *>(event);
        // scaleFactor is the change since the previous gesture update, so multiplying it in builds
        // up the pinch step by step.
        if (auto *pinch = static_cast<QPinchGesture *>(gesture->gesture(Qt::PinchGesture))) {
            setZoom(m_zoom * pinch->scaleFactor());
            return true;
        }
    }
    return QGraphicsView::viewportEvent(event);
}

void ZoomView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    // angleDelta counts eighths of a degree, 120 per standard notch. One notch up gives 1.25, two
    // give 1.5625 and one down gives 0.8, and a touchpad's partial notch zooms by a fractional
    // power.
    const qreal notches = event->angleDelta().y() / 120.0;
    setZoom(m_zoom * std::pow(kStep, notches));
    event->accept();
}

void ZoomView::keyPressEvent(QKeyEvent *event)
{
    // The platform's zoom shortcut or a bare plus or minus key steps by kStep, Ctrl+0 returns to
    // the minimum, and any other key scrolls as usual.
    if (event->matches(QKeySequence::ZoomIn) || event->key() == Qt::Key_Plus)
        setZoom(m_zoom * kStep);
    else if (event->matches(QKeySequence::ZoomOut) || event->key() == Qt::Key_Minus)
        setZoom(m_zoom / kStep);
    else if (event->key() == Qt::Key_0 && (event->modifiers() & Qt::ControlModifier))
        setZoom(m_minimum);
    else
        QGraphicsView::keyPressEvent(event);
}

void ZoomView::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    // Only the first show resets the scroll position; later shows keep wherever the user left it.
    if (m_shown)
        return;
    m_shown = true;
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
}

// toolbar and zoomView must point to valid storage. The three widgets belong to the returned root,
// which belongs to the caller.
QWidget *ZoomView::sheetScreen(const QString &objectName, Toolbar **toolbar, ZoomView **zoomView)
{
    auto *root = new QWidget;
    root->setObjectName(objectName);
    auto *column = new QVBoxLayout(root);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    *toolbar = new Toolbar(root);
    *zoomView = new ZoomView(root);
    (*zoomView)->setZoomRange(1.0, 5.0);
    (*zoomView)->setBackgroundBrush(Qt::white);
    column->addWidget(*toolbar);
    // Stretch 1 gives the view all the height the toolbar does not take.
    column->addWidget(*zoomView, 1);
    return root;
}
