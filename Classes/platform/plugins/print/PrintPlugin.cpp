/*
 * Opens Qt's print dialog without blocking and, once the user accepts, calls the caller's draw on
 * the chosen printer. prepare applies a job's name and color to a device only when it is a
 * QPrinter.
 */
#include "PrintPlugin.h"

#include <QPrintDialog>
#include <QPrinter>

#include <memory>

void PrintPlugin::open(QWidget *parent, const Job &job, Draw draw, Completion completion)
{
    // The finished handler holds a shared reference to the printer, so it stays alive until draw
    // has run.
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto *dialog = new QPrintDialog(printer.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!job.name.isEmpty())
        dialog->setWindowTitle(job.name);
    printer->setPageOrientation(job.orientation);
    QObject::connect(dialog, &QDialog::finished, dialog,
        [printer, draw = std::move(draw), completion = std::move(completion)](int result) {
            // A cancel reports false with an empty error; after an accept, the error text from
            // draw reaches completion whatever the outcome.
            if (result != QDialog::Accepted) {
                if (completion)
                    completion(false, {});
                return;
            }
            QString error;
            const bool printed = draw(*printer, &error);
            if (completion)
                completion(printed, error);
        });
    dialog->open();
}

void PrintPlugin::prepare(QPagedPaintDevice &device, const Job &job)
{
    auto *printer = dynamic_cast<QPrinter *>(&device);
    // Devices other than printers are left untouched; color is only ever switched on here, never
    // off.
    if (!printer)
        return;
    if (!job.name.isEmpty())
        printer->setDocName(job.name);
    if (job.color)
        printer->setColorMode(QPrinter::Color);
}
