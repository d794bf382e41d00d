#pragma once

#include "PrintController.h"

#include <QHash>
#include <QImage>
#include <QMarginsF>
#include <QString>

#include <memory>

class QTextDocument;

// Prints an HTML text on as many pages as it needs, with a page number in
// the footer of each page. The HTML is laid out by Qt's rich text engine,
// which renders no scripts and loads nothing from the network: its pictures
// are the ones it is given. Main thread.
class AppPrintRenderer : public PrintPageRenderer
{
public:
    // `pictures`: the document's images by the address it names them with.
    // Insets: top, left, bottom, right in points.
    explicit AppPrintRenderer(const QString &html, const QHash<QString, QImage> &pictures = {},
        double headerHeight = 4, double footerHeight = 6, QMarginsF formatterInsets = QMarginsF(4, 0, 4, 0),
        QMarginsF contentInsets = QMarginsF(6, 0, 6, 0));
    ~AppPrintRenderer() override;

    int numberOfPages(const QRectF &paperRect, const QRectF &printableRect) override;
    void drawPageAtIndex(
        QPainter &painter, int index, const QRectF &paperRect, const QRectF &printableRect) override;
    // The page number, right-aligned between the content insets.
    void drawFooterForPageAtIndex(QPainter &painter, int index, const QRectF &footerRect) const;

    const QMarginsF &contentInsets() const { return m_contentInsets; }

private:
    QRectF contentRect(const QRectF &printableRect) const;

    std::unique_ptr<QTextDocument> m_document;
    double m_headerHeight;
    double m_footerHeight;
    QMarginsF m_formatterInsets;
    QMarginsF m_contentInsets;
};
