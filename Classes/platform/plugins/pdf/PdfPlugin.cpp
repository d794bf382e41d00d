/*
 * Wraps a Qt PDF document in the PdfDocumentBackend interface. The factory makes a new Document on
 * each call; open loads a file into the held QPdfDocument, and view builds a multi-page,
 * fit-to-width QPdfView over that same document. Page count comes from the document, while
 * currentPage and goToPage go through the view's page navigator, so until view has been called
 * they answer 0 or do nothing.
 */
#include "PdfPlugin.h"

#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfView>
#include <QPointer>

namespace {

class Document : public PdfDocumentBackend
{
public:
    QWidget *view(QWidget *parent) override
    {
        // The view is made once and then reused; QPointer clears m_view if the parent deletes the
        // widget, so the next call builds a fresh one.
        if (!m_view) {
            m_view = new QPdfView(parent);
            m_view->setPageMode(QPdfView::PageMode::MultiPage);
            m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
            m_view->setDocument(&m_document);
        }
        return m_view;
    }

    bool open(const QString &path, QString *error) override
    {
        const QPdfDocument::Error result = m_document.load(path);
        // A file that loads but has zero pages counts as a failure; describe turns Error::None
        // into "no pages" for that case.
        if (result == QPdfDocument::Error::None && m_document.pageCount() > 0)
            return true;
        if (error)
            *error = describe(result);
        return false;
    }

    int pageCount() const override { return m_document.pageCount(); }
    int currentPage() const override { return m_view ? m_view->pageNavigator()->currentPage() : 0; }
    void goToPage(int page) override
    {
        // Pages outside 0..pageCount-1 are ignored; the jump keeps the current zoom.
        if (m_view && page >= 0 && page < m_document.pageCount())
            m_view->pageNavigator()->jump(page, QPointF(), m_view->pageNavigator()->currentZoom());
    }

private:
    static QString describe(QPdfDocument::Error error)
    {
        switch (error) {
        case QPdfDocument::Error::FileNotFound:
            return QStringLiteral("the file is missing");
        case QPdfDocument::Error::InvalidFileFormat:
            return QStringLiteral("the file is not a PDF document");
        case QPdfDocument::Error::IncorrectPassword:
            return QStringLiteral("the document is locked");
        case QPdfDocument::Error::UnsupportedSecurityScheme:
            return QStringLiteral("the document's protection is not supported");
        case QPdfDocument::Error::None:
            return QStringLiteral("the document has no pages");
        default:
            return QStringLiteral("the document cannot be read");
        }
    }

    QPdfDocument m_document;
    QPointer<QPdfView> m_view;
};

} // namespace

PdfDocumentBackend *PdfPlugin::createDocument()
{
    return new Document;
}
