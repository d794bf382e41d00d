/*
 * Sets up and starts print jobs on the shared print controller, either for an HTML scorecard with
 * its local logos or for a single picture. Each job first sets the controller's print info and
 * page renderer. Then it either shows the print dialog or prints straight to a given device.
 */
#include "AppPrintingController.h"

#include "AppPrintRenderer.h"
#include "PrintController.h"
#include "PrintPhotoPageRenderer.h"
#include "ScorecardPictures.h"

AppPrintingController::~AppPrintingController()
{
    *m_alive = false;
    m_delegate = nullptr;
}

void AppPrintingController::prepareHtmlJob(const QString &html)
{
    PrintController &controller = PrintController::shared();
    controller.setPrintInfo({ PrintController::OutputType::General, QString(), QPageLayout::Portrait });
    // The logos print from this device's pictures: printing has no network.
    controller.setPageRenderer(
        std::make_shared<AppPrintRenderer>(html, ScorecardPictures::forDocument(html)));
}

void AppPrintingController::preparePictureJob(const QImage &picture)
{
    PrintController &controller = PrintController::shared();
    // A picture wider than tall prints landscape; a square one prints portrait.
    controller.setPrintInfo({ PrintController::OutputType::Photo, QStringLiteral("Test"),
        picture.width() > picture.height() ? QPageLayout::Landscape : QPageLayout::Portrait });
    auto renderer = std::make_shared<PrintPhotoPageRenderer>();
    renderer->setImageToPrint(picture);
    controller.setPageRenderer(renderer);
}

void AppPrintingController::printhtml(const QString &html, QWidget *sender)
{
    prepareHtmlJob(html);
    const std::weak_ptr<bool> alive = m_alive;
    PrintController::shared().present(sender, [this, alive](bool, const QString &error) {
        const auto stillAlive = alive.lock();
        if (stillAlive && *stillAlive && m_delegate)
            m_delegate->printDidFinish(this, error);
    });
}

void AppPrintingController::printPicture(
    const QImage &picture, QWidget *sender, std::function<void()> completed)
{
    preparePictureJob(picture);
    PrintController::shared().present(sender, [completed](bool printed, const QString &) {
        // completed runs only when the controller reports that the job was printed.
        if (printed && completed)
            completed();
    });
}

bool AppPrintingController::printHtmlTo(const QString &html, QPagedPaintDevice &printer, QString *error)
{
    prepareHtmlJob(html);
    return PrintController::shared().printTo(printer, error);
}

bool AppPrintingController::printPictureTo(const QImage &picture, QPagedPaintDevice &printer, QString *error)
{
    preparePictureJob(picture);
    return PrintController::shared().printTo(printer, error);
}
