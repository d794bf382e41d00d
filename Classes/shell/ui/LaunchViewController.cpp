#include "LaunchViewController.h"

#include "Image.h"
#include "ImageView.h"
#include "UIDevice.h"

namespace {
const char *const kSizes[]
    = { "640x960", "640x1136", "750x1334", "1242x2208", "1125x2436", "1242x2688", "828x1792" };
} // namespace

LaunchViewController::LaunchViewController(QObject *parent)
    : ViewController(parent)
{ }

QString LaunchViewController::imageNameForScreenType(int type)
{
    if (type < 0 || type > 6)
        return {};
    return QStringLiteral("QS_Loading_Screen_") + QLatin1String(kSizes[type]);
}

QPixmap LaunchViewController::getImageForCurrentScreenType() const
{
    const QString name = imageNameForScreenType(UIDevice::getCurrentScreenType());
    return name.isEmpty() ? QPixmap() : Image::named(name);
}

void LaunchViewController::loadView()
{
    m_image = new ImageView;
    m_image->setObjectName(QStringLiteral("LaunchViewController"));
    m_image->setContentMode(ImageView::ContentMode::AspectFill);
    m_image->setBackgroundColor(Qt::black);
    // Start-up often replaces this screen before the window is first
    // painted: the big picture is decoded only when it is shown, and only
    // the part that fills the screen.
    const QString name = imageNameForScreenType(UIDevice::getCurrentScreenType());
    if (!name.isEmpty())
        m_image->setPictureToFill(name);
    setView(m_image);
}

ImageView *LaunchViewController::launchImageView()
{
    view();
    return m_image;
}
