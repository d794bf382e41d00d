#pragma once

#include "PrintController.h"

#include <QImage>
#include <mutex>

// Prints one picture on one page: scaled to fit the printable area (also
// enlarged) and centred on the paper. Main thread; the picture may be set
// from any thread.
class PrintPhotoPageRenderer : public PrintPageRenderer
{
public:
    void setImageToPrint(const QImage &image);
    QImage imageToPrint() const;

    int numberOfPages(const QRectF &, const QRectF &) override { return 1; }
    void drawPageAtIndex(
        QPainter &painter, int index, const QRectF &paperRect, const QRectF &printableRect) override;

    // Where the picture goes on the paper.
    static QRectF drawnRect(const QSizeF &picture, const QRectF &paperRect, const QRectF &printableRect);

private:
    mutable std::mutex m_mutex;
    QImage m_image;
};
