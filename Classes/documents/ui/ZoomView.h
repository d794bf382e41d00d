#pragma once

#include <QGraphicsView>

class Toolbar;

// A scrolling view of one scene that zooms between two factors: with the
// wheel while Control is held, with a pinch, and with the zoom keys (Ctrl
// and +, -, 0). It opens on the scene's top left corner. Main thread only.
class ZoomView : public QGraphicsView
{
public:
    explicit ZoomView(QWidget *parent = nullptr);

    void setZoomRange(qreal minimum, qreal maximum);
    qreal minimumZoom() const { return m_minimum; }
    qreal maximumZoom() const { return m_maximum; }
    qreal zoom() const { return m_zoom; }
    // Clamped to the range.
    void setZoom(qreal zoom);

    // A sheet screen's view: a toolbar over a white zoom view (1 to 5)
    // that fills the rest. The toolbar and the view are children of it.
    static QWidget *sheetScreen(const QString &objectName, Toolbar **toolbar, ZoomView **zoomView);

protected:
    bool viewportEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    qreal m_minimum = 1.0;
    qreal m_maximum = 5.0;
    qreal m_zoom = 1.0;
    bool m_shown = false;
};
