/*
 * Builds one slider page as a vertical column with 8 by 4 margins: an aspect-fit image that takes
 * the spare height, over a centred, wrapping white title. setReliefContentWithTitle fills both,
 * loading the image from the cache by name.
 */
#include "ReliefSliderViewCell.h"

#include "Fonts.h"
#include "ImageView.h"

#include <QLabel>
#include <QVBoxLayout>

ReliefSliderViewCell::ReliefSliderViewCell(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(kReuseIdentifier);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(4);
    m_image = new ImageView(this);
    m_image->setObjectName(QStringLiteral("reliefImage"));
    m_image->setContentMode(ImageView::ContentMode::AspectFit);
    // Stretch 1 gives the picture all the height the title does not need.
    column->addWidget(m_image, 1);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("reliefTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setWordWrap(true);
    m_title->setFont(Fonts::named(QStringLiteral("HelveticaNeue"), 15));
    m_title->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    column->addWidget(m_title);
}

void ReliefSliderViewCell::setReliefContentWithTitle(const QString &title, const QString &imageName)
{
    m_title->setText(title);
    m_image->setCachedImageWithName(imageName);
}
