#pragma once

#include <QObject>
#include <QString>

class QWidget;

// The seam between the app's document view (PdfView, in the program) and
// Qt PDF (the "pinlore_pdf" plugin, loaded on first use). Main thread only.
class PdfDocumentBackend
{
public:
    virtual ~PdfDocumentBackend() = default;
    // The widget that shows the pages, made once, owned by parent.
    virtual QWidget *view(QWidget *parent) = 0;
    // False with the reason when the file is not a readable PDF.
    virtual bool open(const QString &path, QString *error) = 0;
    virtual int pageCount() const = 0;
    virtual int currentPage() const = 0;
    virtual void goToPage(int page) = 0;
};

// The plugin's root object.
class PdfFactory
{
public:
    virtual ~PdfFactory() = default;
    virtual PdfDocumentBackend *createDocument() = 0;
};

#define PinlorePdfFactory_iid "org.pinlore.PdfFactory/1"
Q_DECLARE_INTERFACE(PdfFactory, PinlorePdfFactory_iid)
