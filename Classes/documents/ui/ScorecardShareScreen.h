#pragma once

#include "AlertController.h"
#include "AppPrintingController.h"
#include "MailComposeDialog.h"
#include "ScorecardHelper.h"
#include "ScorecardShare.h"
#include "ViewController.h"
#include "ZRDocumentViewer.h"

#include <QPointer>

#include <memory>
#include <optional>

// A screen with the scorecard share menu (the sheet screen on a plain
// screen, the archive viewer on the kit's document viewer): the menu, the
// mail-format menu, the social entries and the print job; the screen says
// which entries it has, which file each format mails and which print
// document it prints. Made for ViewController and ZRDocumentViewer. Main
// thread only.
template <class Screen> class ScorecardShareScreen : public Screen, public AppPrintingControllerDelegate
{
public:
    explicit ScorecardShareScreen(QObject *parent = nullptr);
    ~ScorecardShareScreen() override;

    // The platform's social compose sheets (none on this desktop).
    void setSocialServices(const ScorecardShare::SocialServices &services) { m_social = services; }

    // The share menu (toolbar).
    void sendAsEmail();
    // A menu entry by its key, as the menu hands it on.
    void alertClicked(const QString &key);
    virtual void sendWithEmail(ScoreCardAttachmentType type) = 0;
    virtual void printImage() = 0;

    AlertController *shareMenu() const { return m_menu; }
    AlertController *mailFormatMenu() const { return m_mailFormat; }
    MailComposeDialog *mailDialog() const { return m_mail; }
    AppPrintingController *printingController() const { return m_printing.get(); }

    void printDidFinish(AppPrintingController *, const QString &) override { }

protected:
    const ScorecardShare::SocialServices &socialServices() const { return m_social; }
    virtual QStringList menuEntries() const = 0;
    // The menu's last entry (sign, or save the picture).
    virtual void lastEntryChosen() = 0;

    void presentMail(const std::optional<MailMessage> &mail);
    // Prints the round's print document. A round without one (it came from
    // another device, which sends the picture and the screen document only)
    // prints its sheet picture, else its screen document; with none of them
    // the user is told that it can't be printed here. One print controller
    // serves the screen's life.
    void printRound(const QString &printPath, const QString &picturePath, const QString &htmlPath);

private:
    ScorecardShare::SocialServices m_social = ScorecardShare::platformSocialServices();
    std::unique_ptr<AppPrintingController> m_printing;
    QPointer<AlertController> m_menu;
    QPointer<AlertController> m_mailFormat;
    QPointer<MailComposeDialog> m_mail;
};

extern template class ScorecardShareScreen<ViewController>;
extern template class ScorecardShareScreen<ZRDocumentViewer>;
