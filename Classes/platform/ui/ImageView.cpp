/*
 * Implements the view's three picture sources and its spin. setImage holds a plain pixmap,
 * setCachedImageWithName reads Caches and observes a notification that calls updateImage, and
 * setPictureToFill leaves all decoding to paintEvent. paintEvent first tries Image::drawToFill
 * strip by strip, else decodes once at the needed pixel size and keeps it. The spin's value, 0 to
 * 2π, becomes m_angle, and paintEvent rotates about the centre by it.
 */
#include "ImageView.h"

#include "Image.h"
#include "NotificationCenter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>
#include <limits>

ImageView::ImageView(QWidget *parent)
    : QWidget(parent)
{ }

ImageView::ImageView(const QPixmap &image, QWidget *parent)
    : QWidget(parent)
    , m_image(image)
{ }

ImageView::~ImageView()
{
    NotificationCenter::defaultCenter().removeObserver(static_cast<QObject *>(this));
}

void ImageView::setPictureToFill(const QString &name)
{
    m_fillName = name;
    // Resetting the kept state lets the next paint try the strip-by-strip draw again, and drops
    // any picture decoded for the previous name.
    m_fillKept = false;
    m_fillArea = QSize();
    m_image = QPixmap();
    update();
}

void ImageView::setImage(const QPixmap &image)
{
    m_fillName.clear();
    m_image = image;
    updateGeometry();
    update();
}

void ImageView::setContentMode(ContentMode mode)
{
    m_mode = mode;
    update();
}

void ImageView::setBackgroundColor(const QColor &color)
{
    m_background = color;
    update();
}

void ImageView::setCachedImageWithName(const QString &name)
{
    const QPixmap picture = Image::cached(name);
    if (!picture.isNull())
        setImage(picture);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Only one name is observed at a time; the QPointer makes a notification that arrives after
    // the view is gone do nothing.
    center.removeObserver(static_cast<QObject *>(this));
    const QPointer<ImageView> self(this);
    center.addObserver(this, name, [self](const Notification &notification) {
        if (self)
            self->updateImage(notification.name);
    });
}

void ImageView::updateImage(const QString &name)
{
    const QPixmap picture = Image::cached(name);
    if (!picture.isNull())
        setImage(picture);
}

void ImageView::rotate360WithDuration(double seconds, float repeatCount)
{
    stopAllAnimations();
    auto *spin = new QVariantAnimation(this);
    spin->setStartValue(0.0);
    spin->setEndValue(2 * M_PI);
    // Duration in milliseconds, at least 1: 0.4 s gives 400, and 0.0001 s rounds to 0 and is
    // raised to 1.
    spin->setDuration(std::max(1, int(std::lround(seconds * 1000))));
    const bool endless = repeatCount <= 0 || repeatCount >= float(std::numeric_limits<int>::max());
    // A count of 0 or less, or one past int's range, loops forever (-1); a fractional count rounds
    // up, so 2.5 gives 3 loops.
    spin->setLoopCount(endless ? -1 : std::max(1, int(std::ceil(repeatCount))));
    connect(spin, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_angle = value.toDouble();
        update();
    });
    m_spin = spin;
    // The animation deletes itself when it stops, and the QPointer then reads null, so isAnimating
    // turns false.
    spin->start(QAbstractAnimation::DeleteWhenStopped);
}

void ImageView::stopAllAnimations()
{
    if (m_spin)
        m_spin->stop();
    m_spin = nullptr;
    m_angle = 0;
    update();
}

void ImageView::pauseAnimations()
{
    if (m_spin && m_spin->state() == QAbstractAnimation::Running)
        m_spin->pause();
}

void ImageView::resumeAnimations()
{
    // The animation continues from the time it was paused at, so the
    // picture does not jump.
    if (m_spin && m_spin->state() == QAbstractAnimation::Paused)
        m_spin->resume();
}

bool ImageView::isAnimating() const
{
    return m_spin && m_spin->state() == QAbstractAnimation::Running;
}

QSize ImageView::sizeHint() const
{
    return m_image.isNull() ? QSize(0, 0) : m_image.deviceIndependentSize().toSize();
}

void ImageView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (m_background.isValid())
        painter.fillRect(rect(), m_background);
    if (!m_fillName.isEmpty()) {
        // Strips are tried only while nothing is kept and the view is upright; once this fails or
        // the view has turned, m_fillKept stays set.
        if (!m_fillKept && m_angle == 0 && Image::drawToFill(painter, m_fillName, size(), event->rect()))
            return;
        m_fillKept = true;
        const QSize area = (QSizeF(size()) * devicePixelRatioF()).toSize();
        // Pixels, not points: a 400×300 view at ratio 2 asks for 800×600. The picture is decoded
        // again only when the view grows past that area.
        if (m_image.isNull() || area.width() > m_fillArea.width() || area.height() > m_fillArea.height()) {
            m_fillArea = area;
            m_image = Image::namedToFill(m_fillName, area);
        }
    }
    if (m_image.isNull())
        return;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(rect());
    if (m_angle != 0) {
        painter.translate(width() / 2.0, height() / 2.0);
        painter.rotate(m_angle * 180 / M_PI);
        painter.translate(-width() / 2.0, -height() / 2.0);
    }
    const QSizeF source = m_image.deviceIndependentSize();
    QRectF target(rect());
    switch (m_mode) {
    case ContentMode::ScaleToFill:
        break;
    case ContentMode::AspectFit:
    case ContentMode::AspectFill: {
        QSizeF scaled = source.scaled(rect().size(),
            m_mode == ContentMode::AspectFit ? Qt::KeepAspectRatio : Qt::KeepAspectRatioByExpanding);
        // Centred: fitting a 200×100 picture into 100×100 gives 100×50 at y 25, and filling gives
        // 200×100 at x −50, which the clip cuts.
        target = QRectF(QPointF((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        break;
    }
    case ContentMode::Center:
        target = QRectF(QPointF((width() - source.width()) / 2, (height() - source.height()) / 2), source);
        break;
    }
    painter.drawPixmap(target, m_image, QRectF(QPointF(0, 0), m_image.size()));
}
