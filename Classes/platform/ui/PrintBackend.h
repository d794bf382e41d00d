#pragma once

#include <QObject>
#include <QPageLayout>
#include <QString>

#include <functional>

class QPagedPaintDevice;
class QWidget;

// The seam between the app's print controller (PrintController, in the
// program) and Qt Print Support (the "pinlore_print" plugin, loaded when
// something is printed): start-up does not map the printing library.
// Main thread only.
class PrintDialogFactory
{
public:
    struct Job
    {
        QString name; // empty: the printer's default
        QPageLayout::Orientation orientation = QPageLayout::Portrait;
        bool color = false;
    };
    // Draws the job on the printer the user chose; false with the reason.
    using Draw = std::function<bool(QPagedPaintDevice &printer, QString *error)>;
    using Completion = std::function<void(bool completed, const QString &error)>;

    virtual ~PrintDialogFactory() = default;
    // Opens the print dialog over `parent` (it deletes itself when closed);
    // when the user agrees, `draw` prints; `completion` follows once.
    virtual void open(QWidget *parent, const Job &job, Draw draw, Completion completion) = 0;
    // Gives a printer the job's name and colour (other devices have none).
    virtual void prepare(QPagedPaintDevice &device, const Job &job) = 0;
};

#define PinlorePrintDialogFactory_iid "org.pinlore.PrintDialogFactory/1"
Q_DECLARE_INTERFACE(PrintDialogFactory, PinlorePrintDialogFactory_iid)
