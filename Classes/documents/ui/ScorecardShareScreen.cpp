/*
 * Implements the share menu, the mail-format menu, the mail dialog and printing for screens built
 * on ViewController or ZRDocumentViewer. sendAsEmail opens the menu, and its callback leads to
 * alertClicked. That method sends each key to the mail-format menu, the social alert, printImage
 * or the subclass's last entry. printRound chooses what to print from up to three files and keeps
 * one print controller for the screen's lifetime. Callbacks hold QPointers, so a choice that
 * arrives after the screen is gone is dropped.
 */
#include "ScorecardShareScreen.h"

#include "DocumentTexts.h"
#include "PlainFile.h"
#include "ViewController.h"
#include "ViewControllerAlerts.h"
#include "ZRDocumentViewer.h"

#include <QFile>
#include <QImage>

namespace {

// An empty path, or a file PlainFile::open cannot open, both yield an empty string. Callers treat
// that the same as a file with no content.
QString readText(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !PlainFile::open(file))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

template <class Screen>
ScorecardShareScreen<Screen>::ScorecardShareScreen(QObject *parent)
    : Screen(parent)
{ }

// The screen stops being the delegate before its members are destroyed, so the print controller
// keeps no pointer to a half-destroyed screen.
template <class Screen> ScorecardShareScreen<Screen>::~ScorecardShareScreen()
{
    if (m_printing)
        m_printing->setDelegate(nullptr);
}

template <class Screen> void ScorecardShareScreen<Screen>::sendAsEmail()
{
    AlertController *sheet = ScorecardShare::menu(
        menuEntries(), [self = QPointer<ScorecardShareScreen>(this)](const QString &key) {
            if (self)
                self->alertClicked(key);
        });
    m_menu = sheet;
    // If presenting fails the sheet is deleted here. m_menu is a QPointer, so it becomes null.
    if (!this->presentViewController(sheet, true))
        delete sheet;
}

// "130-ButtonNO" never arrives, because the menu gives it no handler. The last-entry test comes
// after the fixed keys, so a last entry equal to one of them would take the earlier branch.
template <class Screen> void ScorecardShareScreen<Screen>::alertClicked(const QString &key)
{
    if (key == QLatin1String("1360-EmailShare")) {
        AlertController *sheet = ScorecardShare::mailFormatMenu(
            [self = QPointer<ScorecardShareScreen>(this)](ScoreCardAttachmentType type) {
                if (self)
                    self->sendWithEmail(type);
            });
        m_mailFormat = sheet;
        if (!this->presentViewController(sheet, true))
            delete sheet;
    } else if (key == QLatin1String("1361-FacebookShare") || key == QLatin1String("3003-TwitterShare")) {
        ScorecardShare::postUnavailable(this, key);
    } else if (key == QLatin1String("3007-TextPrint")) {
        printImage();
    } else if (key == menuEntries().constLast()) {
        lastEntryChosen();
    }
}

template <class Screen> void ScorecardShareScreen<Screen>::presentMail(const std::optional<MailMessage> &mail)
{
    m_mail = ScorecardShare::presentMail(this, mail);
}

// The fallback order is print document, then sheet picture, then screen document, then the alert.
// A whitespace-only text counts as empty. For example, an empty print document plus a picture that
// decodes prints the picture and never reads the HTML file. A picture that does not decode falls
// through to the HTML file.
template <class Screen>
void ScorecardShareScreen<Screen>::printRound(
    const QString &printPath, const QString &picturePath, const QString &htmlPath)
{
    QString html = readText(printPath);
    if (html.trimmed().isEmpty()) {
        const QImage picture
            = picturePath.isEmpty() ? QImage() : QImage::fromData(PlainFile::read(picturePath).bytes);
        if (!picture.isNull()) {
            AppPrintingController::printPicture(picture, this->view());
            return;
        }
        html = readText(htmlPath);
    }
    if (html.trimmed().isEmpty()) {
        ViewControllerAlerts::showOkAlertWithMessage(
            this, DocumentTexts::text(QStringLiteral("TextSCNotPrintable")));
        return;
    }
    // The controller is created on the first HTML print and reused afterwards. Picture prints go
    // through the static call and never create it.
    if (!m_printing)
        m_printing = std::make_unique<AppPrintingController>();
    m_printing->setDelegate(this);
    m_printing->printhtml(html, this->view());
}

// These explicit instantiations match the extern declarations in the header, so the template
// bodies are compiled only here.
template class ScorecardShareScreen<ViewController>;
template class ScorecardShareScreen<ZRDocumentViewer>;
