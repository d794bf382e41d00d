/*
 * Builds the scorecard share menus that the sheet screen and the archive viewer both use, and
 * handles the mail and social entries for them. The entry list is built as a fixed sequence, and
 * each screen supplies its own last key. Every chosen entry except "No" reaches the caller on a
 * later turn of the main queue. presentMail either opens a compose dialog that deletes itself when
 * closed or shows an alert. The social entries end in an OK alert, since the platform's social
 * services report none.
 */
#include "ScorecardShare.h"

#include "AlertController.h"
#include "DocumentTexts.h"
#include "MailComposeDialog.h"
#include "MainQueue.h"
#include "ViewController.h"
#include "ViewControllerAlerts.h"

namespace ScorecardShare {

namespace {

QString text(const QString &key)
{
    return DocumentTexts::text(key);
}

// The order is fixed: "No", Email, Facebook when offered, Twitter when either network is, Print,
// then `last`. With the default services (both flags false) this gives four keys: No, Email,
// Print, last. With facebook set it gives six.
QStringList entries(const SocialServices &services, const QString &last)
{
    QStringList keys = { QStringLiteral("130-ButtonNO"), QStringLiteral("1360-EmailShare") };
    if (services.facebook)
        keys.append(QStringLiteral("1361-FacebookShare"));
    if (services.facebook || services.tweet)
        keys.append(QStringLiteral("3003-TwitterShare"));
    keys.append(QStringLiteral("3007-TextPrint"));
    keys.append(last);
    return keys;
}

} // namespace

// Value-initialised, so both flags are false and neither social entry appears unless a screen sets
// its own services.
SocialServices platformSocialServices()
{
    return {};
}

QStringList sheetEntries(const SocialServices &services)
{
    return entries(services, QStringLiteral("3624-TextSignatureEdit"));
}

QStringList viewerEntries(const SocialServices &services)
{
    return entries(services, QStringLiteral("3972-SaveImage"));
}

// Each key becomes one action in the given order. Every action except "No" posts `chosen` through
// MainQueue::async, so the callback runs on a later turn of the main queue rather than inside the
// action's handler.
AlertController *menu(const QStringList &keys, std::function<void(const QString &key)> chosen)
{
    auto *sheet = new AlertController(
        text(QStringLiteral("1359-ScorecardShare")), QString(), AlertController::Style::ActionSheet);
    sheet->setObjectName(QStringLiteral("shareMenu"));
    for (const QString &key : keys) {
        // "No" only closes the menu, which makes it the one Escape presses
        // (it keeps its place at the top).
        if (key == QLatin1String("130-ButtonNO")) {
            sheet->addAction(text(key), AlertAction::Style::Default);
            continue;
        }
        sheet->addAction(text(key), AlertAction::Style::Default,
            [chosen, key] { MainQueue::async([chosen, key] { chosen(key); }); });
    }
    return sheet;
}

// "No" goes first and has no handler. The three formats follow in the order HTML, picture, CSV.
AlertController *mailFormatMenu(std::function<void(ScoreCardAttachmentType type)> chosen)
{
    auto *sheet = new AlertController(
        text(QStringLiteral("1359-ScorecardShare")), QString(), AlertController::Style::ActionSheet);
    sheet->setObjectName(QStringLiteral("mailFormatMenu"));
    sheet->addAction(text(QStringLiteral("130-ButtonNO")), AlertAction::Style::Default);
    const std::pair<const char *, ScoreCardAttachmentType> formats[] = {
        { "3159-SendHtml", ScoreCardAttachmentType::Html },
        { "3160-SendImage", ScoreCardAttachmentType::Picture },
        { "3161-SendCSV", ScoreCardAttachmentType::Csv },
    };
    for (const auto &[key, type] : formats) {
        // The type is copied by an init-capture because a structured binding cannot be named in a
        // lambda capture before C++20.
        sheet->addAction(text(QLatin1String(key)), AlertAction::Style::Default,
            [chosen, type = type] { MainQueue::async([chosen, type] { chosen(type); }); });
    }
    return sheet;
}

// Without a message it shows the setup-error alert and returns a null pointer. Otherwise the
// dialog is deleted when it closes (WA_DeleteOnClose), and the returned QPointer then turns null
// by itself.
QPointer<MailComposeDialog> presentMail(ViewController *screen, const std::optional<MailMessage> &mail)
{
    if (!mail) {
        ViewControllerAlerts::showOkAlertWithMessage(screen, text(QStringLiteral("3684-TextMailSetupError")));
        return {};
    }
    auto *dialog = new MailComposeDialog(*mail, screen->view());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Whatever the result, the composer only closes.
    dialog->setResultHandler([](MailComposer::Result, const QString &) {});
    dialog->open();
    return dialog;
}

void postUnavailable(ViewController *screen, const QString &entryKey)
{
    // Only the Facebook key gets the Facebook message. Any other key, Twitter included, gets the
    // Twitter one.
    const QString message = entryKey == QLatin1String("1361-FacebookShare")
        ? text(QStringLiteral("2855-FBSharingFailed"))
        : text(QStringLiteral("3005-TwitterSharingCancelled"));
    ViewControllerAlerts::showOkAlertWithMessage(screen, message);
}

} // namespace ScorecardShare
