#include "ScorecardShareScreen.h"

#include <QFile>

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

void ScorecardShareScreen::printHtmlFile(const QString &path)
{
    if (!m_printing)
        m_printing = std::make_unique<AppPrintingController>();
    m_printing->setDelegate(this);
    QFile file(path);
    const QString html = file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    m_printing->printhtml(html, view());
}
