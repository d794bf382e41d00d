/*
 * Draws the accuracy indicator as a picture over a black backing at 30% opacity, with both views
 * stretched to the widget on every resize. setLevel picks the picture and forwards changed levels
 * to the watch. The two copy methods move a picture and its geometry to and from another
 * indicator.
 */
#include "GPSSignalControl.h"

#include "AppState.h"
#include "Image.h"
#include "ImageView.h"
#include "SCRoundDC.h"
#include "ShellServices.h"
#include "WatchLink.h"

#include <QGraphicsOpacityEffect>

GPSSignalControl::GPSSignalControl(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("accuracyControl"));
    prepare();
}

void GPSSignalControl::prepare()
{
    m_backgroundView = new ImageView(this);
    m_backgroundView->setBackgroundColor(QColor(0, 0, 0));
    auto *dim = new QGraphicsOpacityEffect(m_backgroundView);
    dim->setOpacity(0.3);
    m_backgroundView->setGraphicsEffect(dim);
    m_imageView = new ImageView(this);
    m_imageView->setObjectName(QStringLiteral("accuracyImage"));
    m_imageView->setContentMode(ImageView::ContentMode::AspectFit);
    setMinimumSize(120, 30);
    setLevel(0);
}

QString GPSSignalControl::pictureName(int level)
{
    // Levels outside 1 to 5 fall back to the best picture. For example, level 3 gives
    // GPSAccuracy3, while 0 or 9 give GPSAccuracy5.
    return QStringLiteral("GPSAccuracy%1").arg(level >= 1 && level <= 5 ? level : 5);
}

void GPSSignalControl::setLevel(int level)
{
    m_level = level;
    m_imageView->setImage(Image::named(pictureName(level)));
    AppState &state = AppState::shared();
    // The picture is refreshed on every call, but the watch only hears of a level that differs
    // from the shared last-sent value, so repeated fixes at the same level send nothing.
    if (level == state.prevAccuracy)
        return;
    state.prevAccuracy = level;
    ShellServices::shared().watch()->sendAccuracy(level, SCRoundDC::sharedInstanceOf().currentHole());
}

void GPSSignalControl::setImageView(const ImageView *view)
{
    if (!view)
        return;
    m_imageView->setGeometry(view->geometry());
    m_imageView->setImage(view->image());
}

ImageView *GPSSignalControl::getImageView(QWidget *parent) const
{
    auto *copy = new ImageView(m_imageView->image(), parent);
    copy->setContentMode(ImageView::ContentMode::AspectFit);
    copy->setGeometry(m_imageView->geometry());
    return copy;
}

void GPSSignalControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_backgroundView->setGeometry(rect());
    m_imageView->setGeometry(rect());
}
