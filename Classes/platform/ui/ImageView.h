#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <any>

class QVariantAnimation;

// Shows a picture scaled by a content mode. Besides the plain picture it can
// show a picture from the Caches folder and reload it whenever a
// notification named like the file is posted (a finished download), and
// spin the picture a full turn per period, with pause and resume that keep
// the angle. It keeps one value for its owner (the associated object).
// Main thread only.
class ImageView : public QWidget
{
    Q_OBJECT

public:
    enum class ContentMode { ScaleToFill, AspectFit, AspectFill, Center };

    explicit ImageView(QWidget *parent = nullptr);
    explicit ImageView(const QPixmap &image, QWidget *parent = nullptr);
    ~ImageView() override;

    QPixmap image() const { return m_image; }
    void setImage(const QPixmap &image);
    // A packaged picture (Image::named) filling the view, decoded as it is
    // drawn, on every paint, at the size that fills the view and only as
    // far as the paint reaches (Image::drawToFill): a big background is
    // never in memory whole, nor before it is shown, nor after. A picture
    // that can't be drawn so is decoded at that size once and kept.
    void setPictureToFill(const QString &name);
    ContentMode contentMode() const { return m_mode; }
    void setContentMode(ContentMode mode);
    void setBackgroundColor(const QColor &color);

    // Shows Caches/Pictures/<name> (keeps the current picture when there is none),
    // drops every notification this view observed and observes <name>.
    void setCachedImageWithName(const QString &name);
    // Reads the picture named like the notification again; keeps the
    // current one when it still cannot be decoded.
    void updateImage(const QString &name);

    // A full turn per period, repeated count times (0: until stopped).
    void rotate360WithDuration(double seconds, float repeatCount);
    void stopAllAnimations();
    void pauseAnimations();
    void resumeAnimations();
    bool isAnimating() const;
    // The current rotation in radians.
    double rotationAngle() const { return m_angle; }

    // Any value its owner ties to this view (a record behind the picture,
    // say); the view keeps it, a shared pointer alive with it, until the
    // next value replaces it or the view goes. Empty until one is set.
    void setAssociatedObject(std::any object) { m_associatedObject = std::move(object); }
    const std::any &associatedObject() const { return m_associatedObject; }

protected:
    void paintEvent(QPaintEvent *event) override;
    QSize sizeHint() const override;

private:
    QPixmap m_image;
    ContentMode m_mode = ContentMode::ScaleToFill;
    QColor m_background;
    double m_angle = 0;
    QPointer<QVariantAnimation> m_spin;
    QString m_fillName;
    // The picture to fill is decoded and kept (it could not be drawn as
    // decoded), for the area (pixels) it was last decoded for.
    bool m_fillKept = false;
    QSize m_fillArea;
    std::any m_associatedObject;
};
