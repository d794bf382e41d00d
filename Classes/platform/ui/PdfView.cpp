/*
 * Puts a plugin-provided PDF document behind a stacked layout. The message label is always added
 * first, and the backend's view only when the plugin loaded. open() switches to the document view
 * on success and otherwise to the message, whose text joins a localized heading with the reason in
 * parentheses.
 */
#include "PdfView.h"

#include "Localization.h"
#include "PdfBackend.h"
#include "PlatformPlugin.h"

#include <QLabel>
#include <QStackedLayout>

PdfView::PdfView(QWidget *parent)
    : QWidget(parent)
{
    m_stack = new QStackedLayout(this);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("pdfMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setMargin(16);
    m_stack->addWidget(m_message);
    // When the plugin can't be loaded, m_unavailable receives the reason and m_document stays
    // null, so every later open() shows that reason.
    if (auto *factory = PlatformPlugin::load<PdfFactory>(QStringLiteral("pinlore_pdf"), &m_unavailable)) {
        m_document.reset(factory->createDocument());
        m_stack->addWidget(m_document->view(this));
    }
}

PdfView::~PdfView() = default;

bool PdfView::open(const QString &path)
{
    if (!m_document) {
        showMessage(m_unavailable);
        return false;
    }
    QString error;
    if (!m_document->open(path, &error)) {
        showMessage(error);
        return false;
    }
    m_stack->setCurrentWidget(m_document->view(this));
    return true;
}

void PdfView::showMessage(const QString &reason)
{
    m_message->setText(Localization::text(QStringLiteral("PdfViewUnavailable")) + QStringLiteral("\n(")
        + reason + QLatin1Char(')'));
    m_stack->setCurrentWidget(m_message);
}

int PdfView::pageCount() const
{
    // Without a backend the page accessors report 0 and goToPage() does nothing.
    return m_document ? m_document->pageCount() : 0;
}

int PdfView::currentPage() const
{
    return m_document ? m_document->currentPage() : 0;
}

void PdfView::goToPage(int page)
{
    if (m_document)
        m_document->goToPage(page);
}

bool PdfView::showsMessage() const
{
    return m_stack->currentWidget() == m_message;
}

QString PdfView::message() const
{
    return m_message->text();
}
