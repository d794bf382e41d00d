#pragma once

#include <QImage>
#include <QString>

#include <functional>
#include <memory>

class AppPrintingController;
class QPagedPaintDevice;
class QWidget;

class AppPrintingControllerDelegate
{
public:
    virtual ~AppPrintingControllerDelegate() = default;
    // The print panel closed: printed, cancelled or failed (error not empty).
    virtual void printDidFinish(AppPrintingController *controller, const QString &error) = 0;
};

// The scorecard print jobs: an HTML document with page numbers, and one
// picture on one page (the signed card). Main thread only.
class AppPrintingController
{
public:
    AppPrintingController() = default;
    ~AppPrintingController();

    // Not owned; cleared when the controller goes.
    void setDelegate(AppPrintingControllerDelegate *delegate) { m_delegate = delegate; }
    AppPrintingControllerDelegate *delegate() const { return m_delegate; }

    // Shows the print dialog for the HTML over `sender`.
    void printhtml(const QString &html, QWidget *sender);
    // Shows the print dialog for the picture; `completed` runs only when the
    // job was printed.
    static void printPicture(const QImage &picture, QWidget *sender, std::function<void()> completed = {});

    // The same jobs straight to a printer (a PDF file in tests).
    static bool printHtmlTo(const QString &html, QPagedPaintDevice &printer, QString *error = nullptr);
    static bool printPictureTo(const QImage &picture, QPagedPaintDevice &printer, QString *error = nullptr);

private:
    static void prepareHtmlJob(const QString &html);
    static void preparePictureJob(const QImage &picture);

    AppPrintingControllerDelegate *m_delegate = nullptr;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
