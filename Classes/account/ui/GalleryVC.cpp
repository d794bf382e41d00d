/*
 * Shows a list of photos one at a time. GalleryCollectionViewCell is a graphics view with one
 * pixmap item; fit() scales it to the viewport times a zoom kept between 1 and kMaxZoom, and pinch
 * gestures or Ctrl and the wheel change that zoom. GalleryVC stacks the page, a counter label and
 * a toolbar, and builds its GalleryState in viewDidLoad from the index and the image count. So
 * setImagesArray and setIndex must come before the view loads. Every move goes through scrollItem,
 * which updates the state, page, arrow buttons and counter together.
 */
#include "GalleryVC.h"

#include "BarButtonItem.h"
#include "Button.h"
#include "Image.h"
#include "Label.h"
#include "Toolbar.h"

#include <QGestureEvent>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QPinchGesture>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {
const QColor kBarColor(30, 54, 81);
const QColor kTint(0, 122, 255);
constexpr double kMaxZoom = 4.0;
} // namespace

GalleryCollectionViewCell::GalleryCollectionViewCell(QWidget *parent)
    : QGraphicsView(parent)
{
    setScene(new QGraphicsScene(this));
    // The single item that each new image replaces; it holds an empty pixmap until
    // setGalleryImage.
    m_item = scene()->addPixmap(QPixmap());
    m_item->setTransformationMode(Qt::SmoothTransformation);
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(Qt::black);
    setDragMode(QGraphicsView::ScrollHandDrag);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->grabGesture(Qt::PinchGesture);
}

void GalleryCollectionViewCell::setGalleryImage(const QImage &image)
{
    m_item->setPixmap(QPixmap::fromImage(image));
    // The scene rect follows the new picture, so dragging stays within it.
    scene()->setSceneRect(m_item->boundingRect());
    // Each new page starts at the fitted size instead of the previous page's zoom.
    m_zoom = 1.0;
    fit();
}

void GalleryCollectionViewCell::setZoomScale(double zoom)
{
    // Example: a zoom of 3.5 times a pinch of 1.5 gives 5.25, which is clamped to 4; 0.8 times 0.8
    // gives 0.64, which is clamped to 1, the fitted size.
    m_zoom = std::clamp(zoom, 1.0, kMaxZoom);
    fit();
}

void GalleryCollectionViewCell::fit()
{
    // The transform is rebuilt from identity each time, so scales never compound.
    resetTransform();
    const QRectF bounds = m_item->boundingRect();
    // With no picture, or a viewport not yet laid out, the view stays unscaled.
    if (bounds.isEmpty() || viewport()->width() <= 0)
        return;
    // The smaller ratio fits the whole picture. A 2000x1000 photo in a 400x400 viewport gives
    // min(0.2, 0.4) = 0.2, so at zoom 2 the scale is 0.4.
    const double base = std::min(viewport()->width() / bounds.width(), viewport()->height() / bounds.height());
    scale(base * m_zoom, base * m_zoom);
}

bool GalleryCollectionViewCell::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::Gesture) {
        auto *gesture = static_cast<QGestureEvent *>(event);
        // The pointer is null when the gesture event carries no pinch; such events go on to the
        // base class.
        if (auto *pinch = static_cast<QPinchGesture *>(gesture->gesture(Qt::PinchGesture))) {
            if (pinch->changeFlags() & QPinchGesture::ScaleFactorChanged)
                setZoomScale(m_zoom * pinch->scaleFactor());
            return true;
        }
    }
    return QGraphicsView::viewportEvent(event);
}

void GalleryCollectionViewCell::wheelEvent(QWheelEvent *event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        // Up zooms by 1.25 and down by 0.8, its inverse, so one notch up then one down returns to
        // the same zoom unless a clamp intervened.
        setZoomScale(m_zoom * (event->angleDelta().y() > 0 ? 1.25 : 0.8));
        return;
    }
    QGraphicsView::wheelEvent(event);
}

void GalleryCollectionViewCell::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    // The page follows size changes (rotation, a resized window).
    fit();
}

GalleryVC::GalleryVC(QObject *parent)
    : AccountViewController(parent)
{ }

void GalleryVC::loadView()
{
    auto *view = new QWidget;
    auto *column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_page = new GalleryCollectionViewCell(view);
    m_lblCount = new Label(view);
    m_lblCount->setAlignment(Qt::AlignCenter);
    m_lblCount->setTextColor(Qt::white);
    m_lblCount->setBackgroundColor(kBarColor);
    m_toolBar = new Toolbar(view);
    column->addWidget(m_page, 1);
    column->addWidget(m_lblCount);
    column->addWidget(m_toolBar);
    setView(view);
}

void GalleryVC::viewDidLoad()
{
    showImages();
    // Built after the toolbar items exist, since scrollItem enables them; an out-of-range index is
    // left to GalleryState.
    m_state = GalleryState(m_index, int(m_imagesArray.size()));
    scrollItem(m_state.index());
}

void GalleryVC::showImages()
{
    m_toolBar->setBarTintColor(kBarColor);
    m_toolBar->setTintColor(kTint);
    Button *back = backArrowButton(text(QStringLiteral("253-ButtonBack")), 95);
    QObject::connect(back, &Button::clicked, this, [this] { btnClicked(kBackTag); });
    // Bar pictures take the bar's tint, as the arrows' shapes are drawn white.
    const auto arrow
        = [](const char *name) { return Image::tinted(Image::named(QLatin1String(name)), kTint); };
    m_btnPrevious = new BarButtonItem(
        arrow("previous"), [this] { btnClicked(kPreviousTag); }, this);
    m_btnNext = new BarButtonItem(
        arrow("next"), [this] { btnClicked(kNextTag); }, this);
    m_toolBar->setItems({ BarButtonItem::customView(back, this), BarButtonItem::flexibleSpace(this), m_btnPrevious,
        BarButtonItem::fixedSpace(45, this), m_btnNext, BarButtonItem::flexibleSpace(this) });
}

void GalleryVC::btnClicked(int tag)
{
    // Tag 0 closes just as Back does. With one image or none, Previous and Next do nothing.
    if (tag == 0 || tag == kBackTag)
        dismissViewController(false);
    else if (tag == kPreviousTag && m_imagesArray.size() > 1)
        previous();
    else if (tag == kNextTag && m_imagesArray.size() > 1)
        next();
}

void GalleryVC::previous()
{
    // Works on a copy, because m_state changes only through scrollItem, which refreshes page,
    // buttons and counter together. At an end the move fails and nothing changes.
    GalleryState moved = m_state;
    if (moved.previous())
        scrollItem(moved.index());
}

void GalleryVC::next()
{
    GalleryState moved = m_state;
    if (moved.next())
        scrollItem(moved.index());
}

void GalleryVC::scrollItem(int index)
{
    m_state.show(index);
    // With no images the page is left alone, but the buttons and counter still follow the state.
    if (m_state.count() > 0)
        m_page->setGalleryImage(m_imagesArray.at(m_state.index()));
    m_btnPrevious->setEnabled(m_state.previousEnabled());
    m_btnNext->setEnabled(m_state.nextEnabled());
    m_lblCount->setText(m_state.counterText());
}
