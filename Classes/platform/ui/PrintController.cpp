/*
 * Prints the current job through its renderer onto any QPagedPaintDevice, with the print dialog
 * supplied by a plugin loaded when needed. present() hands the dialog a draw callback holding a
 * copy of the controller, so the info and renderer in effect when the dialog opened are the ones
 * printed. printTo() sets orientation and margins, asks the renderer for a page count from the
 * resulting layout, then draws each page in points.
 */
#include "PrintController.h"

#include "PlatformPlugin.h"
#include "PrintBackend.h"
#include "SharedInstance.h"

#include <QPagedPaintDevice>
#include <QPainter>

namespace {

PrintDialogFactory *printing(QString *error)
{
    return PlatformPlugin::load<PrintDialogFactory>(QStringLiteral("pinlore_print"), error);
}

PrintDialogFactory::Job jobOf(const PrintController::PrintInfo &info)
{
    // Only OutputType::Photo makes a colour job; General prints without colour.
    return { info.jobName, info.orientation, info.outputType == PrintController::OutputType::Photo };
}

} // namespace

PrintController &PrintController::shared()
{
    static SharedInstance<PrintController> shared;
    return shared.get([] { return std::make_unique<PrintController>(); });
}

void PrintController::present(QWidget *parent, Completion completion)
{
    QString error;
    PrintDialogFactory *factory = printing(&error);
    if (!factory) {
        if (completion)
            completion(false, error);
        return;
    }
    // The job as it is now: a later job may replace the controller's.
    factory->open(
        parent, jobOf(m_info),
        [job = *this](QPagedPaintDevice &printer, QString *why) { return job.printTo(printer, why); },
        std::move(completion));
}

bool PrintController::printTo(QPagedPaintDevice &printer, QString *error) const
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!m_renderer)
        return fail(QStringLiteral("nothing to print"));
    QString unavailable;
    // The plugin is optional here: without it the device still prints, only without the job's name
    // and colour.
    if (PrintDialogFactory *factory = printing(&unavailable))
        factory->prepare(printer, jobOf(m_info));
    printer.setPageOrientation(m_info.orientation);
    printer.setPageMargins(
        QMarginsF(kPaperMargin, kPaperMargin, kPaperMargin, kPaperMargin), QPageLayout::Point);

    const QPageLayout layout = printer.pageLayout();
    const QRectF paper = layout.fullRect(QPageLayout::Point);
    const QRectF printable = layout.paintRect(QPageLayout::Point);
    const int pages = m_renderer->numberOfPages(paper, printable);
    if (pages <= 0)
        return fail(QStringLiteral("the document has no pages"));
    QPainter painter;
    if (!painter.begin(&printer))
        return fail(QStringLiteral("the printer cannot be opened"));
    // Draw in points with the origin at the paper's corner; the painter's
    // own origin is the printable area's corner.
    const double scale = printer.logicalDpiX() / 72.0;
    for (int page = 0; page < pages; ++page) {
        // Ends the painter before failing; the refused page is reported counting from 1, so the
        // second page reads as page 2.
        if (page > 0 && !printer.newPage()) {
            painter.end();
            return fail(QStringLiteral("the printer refused page %1").arg(page + 1));
        }
        // save() and restore() reset the transform for each page, so the scale and offset never
        // build up.
        painter.save();
        // The scale turns points into device pixels (300 dpi gives 300/72, about 4.17), and the
        // translation puts point (0,0) at the paper's corner.
        painter.scale(scale, scale);
        painter.translate(-printable.left(), -printable.top());
        m_renderer->drawPageAtIndex(painter, page, paper, printable);
        painter.restore();
    }
    if (!painter.end())
        return fail(QStringLiteral("the print job could not be finished"));
    return true;
}
