#pragma once

#include "PrintBackend.h"

#include <QObject>

// The print dialog and printers through Qt Print Support.
// Threads: the main thread only.
class PrintPlugin : public QObject, public PrintDialogFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PinlorePrintDialogFactory_iid)
    Q_INTERFACES(PrintDialogFactory)

public:
    void open(QWidget *parent, const Job &job, Draw draw, Completion completion) override;
    void prepare(QPagedPaintDevice &device, const Job &job) override;
};
