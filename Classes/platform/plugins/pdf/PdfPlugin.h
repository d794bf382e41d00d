/*
 * Declares the plugin that hands out PDF document backends built on Qt PDF.
 */
#pragma once

#include "PdfBackend.h"

#include <QObject>

// PDF documents through Qt PDF.
class PdfPlugin : public QObject, public PdfFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PinlorePdfFactory_iid)
    Q_INTERFACES(PdfFactory)

public:
    PdfDocumentBackend *createDocument() override;
};
