#pragma once

#include <QString>
#include <QWidget>

#include <memory>

class PdfDocumentBackend;
class QLabel;
class QStackedLayout;

// Shows a PDF document's pages, one under the other, fitted to the width.
// Qt PDF is loaded (as a plugin) on first use, never at start-up. A document
// that cannot be shown - plugin missing, file missing or not a PDF - shows
// a message with the reason instead of an empty view. Main thread only.
class PdfView : public QWidget
{
    Q_OBJECT

public:
    explicit PdfView(QWidget *parent = nullptr);
    ~PdfView() override;

    // False (and the message shown) when the document can't be shown.
    bool open(const QString &path);
    int pageCount() const;
    int currentPage() const;
    void goToPage(int page);

    bool showsMessage() const;
    QString message() const;

private:
    void showMessage(const QString &text);

    std::unique_ptr<PdfDocumentBackend> m_document;
    QStackedLayout *m_stack = nullptr;
    QLabel *m_message = nullptr;
    QString m_unavailable;
};
