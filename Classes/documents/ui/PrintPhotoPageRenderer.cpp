/*
 * Holds the picture under a mutex so it can be set from any thread, and draws it on the single
 * page in the rectangle drawnRect computes.
 */
#include "PrintPhotoPageRenderer.h"

#include <QPainter>

#include <algorithm>

void PrintPhotoPageRenderer::setImageToPrint(const QImage &image)
{
    std::lock_guard lock(m_mutex);
    m_image = image;
}

QImage PrintPhotoPageRenderer::imageToPrint() const
{
    std::lock_guard lock(m_mutex);
    return m_image;
}

QRectF PrintPhotoPageRenderer::drawnRect(
    const QSizeF &picture, const QRectF &paperRect, const QRectF &printableRect)
{
    if (picture.isEmpty())
        return {};
    // The smaller ratio keeps the aspect: a 100×200 picture in a 400×400 printable area gives
    // min(4, 2) = 2, so it is drawn at 200×400.
    const double s
        = std::min(printableRect.width() / picture.width(), printableRect.height() / picture.height());
    const QSizeF drawn = picture * s;
    // It is centred on the whole paper, not on the printable area.
    return QRectF(paperRect.left() + (paperRect.width() - drawn.width()) / 2,
        paperRect.top() + (paperRect.height() - drawn.height()) / 2, drawn.width(), drawn.height());
}

void PrintPhotoPageRenderer::drawPageAtIndex(
    QPainter &painter, int, const QRectF &paperRect, const QRectF &printableRect)
{
    // A copy taken under the lock, so a concurrent setImageToPrint cannot change it while it is
    // drawn.
    const QImage image = imageToPrint();
    if (image.isNull())
        return;
    painter.drawImage(drawnRect(image.size(), paperRect, printableRect), image);
}
