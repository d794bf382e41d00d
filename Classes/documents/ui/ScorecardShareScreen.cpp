#include "ScorecardShareScreen.h"

#include "DocumentTexts.h"
#include "ViewControllerAlerts.h"

#include <QFile>
#include <QImage>

ScorecardShareScreen::ScorecardShareScreen(QObject *parent)
    : ViewController(parent)
{ }

ScorecardShareScreen::~ScorecardShareScreen()
{
    if (m_printing)
        m_printing->setDelegate(nullptr);
}

void ScorecardShareScreen::sendAsEmail()
{
    AlertController *sheet = ScorecardShare::menu(
        menuEntries(), [self = QPointer<ScorecardShareScreen>(this)](const QString &key) {
            if (self)
                self->alertClicked(key);
        });
    m_menu = sheet;
    if (!presentViewController(sheet, true))
        delete sheet;
}

void ScorecardShareScreen::alertClicked(const QString &key)
{
    if (key == QLatin1String("1360-EmailShare")) {
        AlertController *sheet = ScorecardShare::mailFormatMenu(
            [self = QPointer<ScorecardShareScreen>(this)](ScoreCardAttachmentType type) {
                if (self)
                    self->sendWithEmail(type);
            });
        m_mailFormat = sheet;
        if (!presentViewController(sheet, true))
            delete sheet;
    } else if (key == QLatin1String("1361-FacebookShare") || key == QLatin1String("3003-TwitterShare")) {
        ScorecardShare::postUnavailable(this, key);
    } else if (key == QLatin1String("3007-TextPrint")) {
        printImage();
    } else if (key == menuEntries().constLast()) {
        lastEntryChosen();
    }
}

void ScorecardShareScreen::presentMail(const std::optional<MailMessage> &mail)
{
    m_mail = ScorecardShare::presentMail(this, mail);
}

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

void ScorecardShareScreen::printRound(
    const QString &printPath, const QString &picturePath, const QString &htmlPath)
{
    QString html = readText(printPath);
    if (html.trimmed().isEmpty()) {
        const QImage picture = picturePath.isEmpty() ? QImage() : QImage(picturePath);
        if (!picture.isNull()) {
            AppPrintingController::printPicture(picture, view());
            return;
        }
        html = readText(htmlPath);
    }
    if (html.trimmed().isEmpty()) {
        ViewControllerAlerts::showOkAlertWithMessage(
            this, DocumentTexts::text(QStringLiteral("TextSCNotPrintable")));
        return;
    }
    if (!m_printing)
        m_printing = std::make_unique<AppPrintingController>();
    m_printing->setDelegate(this);
    m_printing->printhtml(html, view());
}
