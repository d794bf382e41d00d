#include "AppPrintRenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextOption>
#include <QUrl>
#include <QVariant>

namespace {

// Images of the documents live on the network (club and maker logos);
// printing loads nothing from it. The pictures this device holds take their
// place; any other leaves its place empty instead of a broken-image mark.
class OfflineTextDocument : public QTextDocument
{
public:
    explicit OfflineTextDocument(QHash<QString, QImage> pictures)
        : m_pictures(std::move(pictures))
    { }

protected:
    QVariant loadResource(int type, const QUrl &name) override
    {
        if (type == QTextDocument::ImageResource) {
            const QImage picture = m_pictures.value(name.toString());
            if (!picture.isNull())
                return picture;
            QImage blank(1, 1, QImage::Format_ARGB32);
            blank.fill(Qt::transparent);
            return blank;
        }
        return QTextDocument::loadResource(type, name);
    }

private:
    QHash<QString, QImage> m_pictures;
};

// The scorecard markup is written for web browsers; Qt's rich text engine
// needs four things said its way to lay it out alike.
QString forRichText(const QString &html)
{
    QString markup = html;
    // A bare "RRGGBB" colour as the scorecards write it.
    static const QRegularExpression kBareColour(QStringLiteral("bgcolor=\"([0-9A-Fa-f]{6})\""));
    markup.replace(kBareColour, QStringLiteral("bgcolor=\"#\\1\""));
    // Cell heights, which keep the hole column level with the players'
    // columns: a floating spacer of that height.
    static const QRegularExpression kCellHeight(QStringLiteral("<td height=\"(\\d+)\"([^>]*)>"));
    markup.replace(kCellHeight,
        QStringLiteral("<td\\2><img src=\"spacer:\" width=\"1\" height=\"\\1\" style=\"float: left\">"));
    // "</br>", which browsers read as a line break.
    markup.replace(QStringLiteral("</br>"), QStringLiteral("<br>"));
    // A page break between players: an empty paragraph is dropped, so the
    // next table starts the page.
    markup.replace(QStringLiteral("<p style=\"page-break-after: always\"></p><table>"),
        QStringLiteral("<table style=\"page-break-before: always\">"));
    return markup;
}

} // namespace

AppPrintRenderer::AppPrintRenderer(const QString &html, const QHash<QString, QImage> &pictures,
    double headerHeight, double footerHeight, QMarginsF formatterInsets, QMarginsF contentInsets)
    : m_document(std::make_unique<OfflineTextDocument>(pictures))
    , m_headerHeight(headerHeight)
    , m_footerHeight(footerHeight)
    , m_formatterInsets(formatterInsets)
    , m_contentInsets(contentInsets)
{
    m_document->setDocumentMargin(0);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    m_document->setDefaultFont(font);
    // Lines break between words only, as in a browser: a narrow column
    // widens for its longest word rather than splitting it.
    QTextOption option = m_document->defaultTextOption();
    option.setWrapMode(QTextOption::WordWrap);
    m_document->setDefaultTextOption(option);
    m_document->setHtml(forRichText(html));
}

AppPrintRenderer::~AppPrintRenderer() = default;

QRectF AppPrintRenderer::contentRect(const QRectF &printable) const
{
    return QRectF(printable.left() + m_formatterInsets.left(),
        printable.top() + m_headerHeight + m_formatterInsets.top(),
        printable.width() - m_formatterInsets.left() - m_formatterInsets.right(),
        printable.height() - m_headerHeight - m_footerHeight - m_formatterInsets.top()
            - m_formatterInsets.bottom());
}

int AppPrintRenderer::numberOfPages(const QRectF &, const QRectF &printableRect)
{
    m_document->setPageSize(contentRect(printableRect).size());
    return m_document->pageCount();
}

void AppPrintRenderer::drawPageAtIndex(
    QPainter &painter, int index, const QRectF &, const QRectF &printableRect)
{
    const QRectF content = contentRect(printableRect);
    painter.save();
    painter.translate(content.topLeft());
    const QRectF page(0, index * content.height(), content.width(), content.height());
    painter.setClipRect(QRectF(0, 0, content.width(), content.height()));
    painter.translate(0, -page.top());
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = page;
    m_document->documentLayout()->draw(&painter, context);
    painter.restore();

    const QRectF footer(
        printableRect.left(), printableRect.bottom() - m_footerHeight, printableRect.width(), m_footerHeight);
    drawFooterForPageAtIndex(painter, index, footer);
}

void AppPrintRenderer::drawFooterForPageAtIndex(QPainter &painter, int index, const QRectF &footerRect) const
{
    painter.save();
    // The footer is 6 points high; the number's 12-point line starts at its
    // top and runs into the paper margin below it.
    const QRectF box(footerRect.left() + m_contentInsets.left(), footerRect.top() + m_contentInsets.top(),
        footerRect.width() - m_contentInsets.left() - m_contentInsets.right(), 16);
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(box, Qt::AlignRight | Qt::AlignTop, QString::number(index + 1));
    painter.restore();
}
