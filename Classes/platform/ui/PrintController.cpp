#include "PrintController.h"

#include "SharedInstance.h"

#include <QPainter>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>

PrintController &PrintController::shared()
{
    static SharedInstance<PrintController> shared;
    return shared.get([] { return std::make_unique<PrintController>(); });
}

void PrintController::present(QWidget *parent, Completion completion)
{
    auto printer = std::make_shared<QPrinter>(QPrinter::HighResolution);
    auto *dialog = new QPrintDialog(printer.get(), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (!m_info.jobName.isEmpty())
        dialog->setWindowTitle(m_info.jobName);
    printer->setPageOrientation(m_info.orientation);
    // The job as it is now: a later job may replace the controller's.
    QObject::connect(dialog, &QDialog::finished, dialog, [job = *this, printer, completion](int result) {
        if (result != QDialog::Accepted) {
            if (completion)
                completion(false, {});
            return;
        }
        QString error;
        const bool printed = job.printTo(*printer, &error);
        if (completion)
            completion(printed, error);
    });
    dialog->open();
}

bool PrintController::printTo(QPrinter &printer, QString *error) const
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    if (!m_renderer)
        return fail(QStringLiteral("nothing to print"));
    if (!m_info.jobName.isEmpty())
        printer.setDocName(m_info.jobName);
    printer.setPageOrientation(m_info.orientation);
    printer.setPageMargins(
        QMarginsF(kPaperMargin, kPaperMargin, kPaperMargin, kPaperMargin), QPageLayout::Point);
    if (m_info.outputType == OutputType::Photo)
        printer.setColorMode(QPrinter::Color);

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
    const double scale = printer.resolution() / 72.0;
    for (int page = 0; page < pages; ++page) {
        if (page > 0 && !printer.newPage()) {
            painter.end();
            return fail(QStringLiteral("the printer refused page %1").arg(page + 1));
        }
        painter.save();
        painter.scale(scale, scale);
        painter.translate(-printable.left(), -printable.top());
        m_renderer->drawPageAtIndex(painter, page, paper, printable);
        painter.restore();
    }
    if (!painter.end())
        return fail(QStringLiteral("the print job could not be finished"));
    return true;
}
