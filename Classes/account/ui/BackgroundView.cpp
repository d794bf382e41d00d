/*
 * Builds a screen view whose aspect-filled picture lies under a vertical column with 24-point
 * margins and 10-point spacing.
 */
#include "BackgroundView.h"

#include "ImageView.h"
#include "ViewController.h"

#include <QResizeEvent>
#include <QVBoxLayout>

BackgroundView::BackgroundView(const QString &imageName, QWidget *parent)
    : QWidget(parent)
{
    m_background = new ImageView(this);
    m_background->setPictureToFill(imageName);
    m_background->setContentMode(ImageView::ContentMode::AspectFill);
    m_background->lower();
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(24, 24, 24, 24);
    m_column->setSpacing(10);
}

void BackgroundView::resizeEvent(QResizeEvent *event)
{
    // Keeps the picture covering the whole widget at every size.
    m_background->setGeometry(QRect(QPoint(0, 0), event->size()));
    QWidget::resizeEvent(event);
}
