#pragma once

#include "MailComposeDialog.h"
#include "MailMessage.h"
#include "ScorecardHelper.h"

#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class AlertController;
class MailComposeDialog;
class ViewController;

// What the sheet screen and the archive viewer share: the share menu with
// the entries the platform offers, the mail-format menu, the mail compose
// dialog and the answer of a social network that cannot be reached. Main
// thread only.
namespace ScorecardShare {

// The social networks whose compose sheets the platform offers. This
// desktop has none, so their entries are not shown; a screen can be told
// otherwise.
struct SocialServices
{
    bool facebook = false;
    bool tweet = false;
};
SocialServices platformSocialServices();

// Entry keys of the sheet screen's menu (the last one signs), and of the
// viewer's (the last one saves the picture). Twitter is offered whenever
// either network is.
QStringList sheetEntries(const SocialServices &services);
QStringList viewerEntries(const SocialServices &services);

// The action sheet titled "1359-ScorecardShare" with the entries in order;
// the chosen key reaches `chosen` through the main queue, but for "No",
// which only closes the sheet (and so answers Escape).
AlertController *menu(const QStringList &keys, std::function<void(const QString &key)> chosen);
// "No", HTML, picture, CSV; the chosen type reaches `chosen` through the
// main queue.
AlertController *mailFormatMenu(std::function<void(ScoreCardAttachmentType type)> chosen);

// Presents the compose dialog over the screen, or the alert
// "3684-TextMailSetupError" when there is no mail. The dialog closes
// itself whatever the result.
QPointer<MailComposeDialog> presentMail(ViewController *screen, const std::optional<MailMessage> &mail);

// The social entries: the platform offers no compose sheet here, so the
// network's "not posted" message is shown.
void postUnavailable(ViewController *screen, const QString &entryKey);

} // namespace ScorecardShare
