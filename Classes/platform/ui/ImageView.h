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
    // A packaged picture (Image::named) decoded when the view first paints,
    // at the size that fills the view, and again should the view grow: a
    // big background never is in memory whole, nor before it is shown.
    // With the size the view will have when it first paints, a worker reads
    // the picture meanwhile (a screen's background, read while start-up
    // goes on).
    void setPictureToFill(const QString &name, const QSize &shownSize = {});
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
    // The area (pixels) the picture to fill was last decoded for.
    QSize m_fillArea;
    std::any m_associatedObject;
};
