/*
 * Routes a club's contact data out of the app. URLs go to a replaceable opener or to the desktop;
 * when nothing takes one, an alert offers to copy its text. Mail goes to a compose dialog, web
 * pages go to the in-app browser in a navigation of their own, and the map is pushed as a module
 * screen. The opener lives in a function-local static, so setUrlOpener affects every later openUrl
 * call.
 */
#include "ClubLinks.h"

#include "AlertController.h"
#include "JQWebBrowserViewController.h"
#include "Localization.h"
#include "MailComposeDialog.h"
#include "MailComposer.h"
#include "MailMessage.h"
#include "ModuleScreens.h"
#include "NavigationController.h"
#include "ViewControllerAlerts.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>

namespace {

ClubLinks::UrlOpener &urlOpener()
{
    // Starts empty, which sends addresses to the desktop.
    static ClubLinks::UrlOpener opener;
    return opener;
}

} // namespace

void ClubLinks::setUrlOpener(UrlOpener opener)
{
    urlOpener() = std::move(opener);
}

bool ClubLinks::openUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    // A set opener fully replaces QDesktopServices, including the result returned.
    return urlOpener() ? urlOpener()(url) : QDesktopServices::openUrl(url);
}

bool ClubLinks::openOrOffer(
    ViewController *from, const QUrl &url, const QString &shown, const QString &messageKey)
{
    if (openUrl(url))
        return true;
    // A desktop often has no dialler, and may have no browser or maps:
    // the user learns so and can take the number or address elsewhere.
    const QString what = shown.isEmpty() ? url.toDisplayString() : shown;
    // With no screen, or no text to offer, no alert is shown; the false still reports that nothing
    // opened.
    if (!from || what.isEmpty())
        return false;
    // The text behind messageKey gets the shown value in place of "%1".
    auto *alert = new AlertController(QString(), Localization::text(messageKey).arg(what));
    alert->setObjectName(QStringLiteral("linkNotOpenedAlert"));
    alert->addAction(Localization::text(QStringLiteral("ClubLinkCopy")), AlertAction::Style::Default,
        [what] { QGuiApplication::clipboard()->setText(what); });
    alert->addAction(Localization::text(QStringLiteral("275-OK")), AlertAction::Style::Cancel);
    if (!alert->presentOnTop(true))
        delete alert;
    return false;
}

void ClubLinks::composeMail(ViewController *from, const QString &address)
{
    if (!from)
        return;
    // Without mail set up, the user gets an OK alert and no dialog is made.
    if (!MailComposer::canSendMail()) {
        ViewControllerAlerts::showOkAlertWithMessage(
            from, Localization::text(QStringLiteral("3684-TextMailSetupError")));
        return;
    }
    MailMessage message;
    message.setToRecipients({ address });
    auto *dialog = new MailComposeDialog(message, from->view());
    dialog->setObjectName(QStringLiteral("clubMail"));
    // Deleted when closed, and its result is ignored, so nothing here keeps the dialog.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setResultHandler([](MailComposer::Result, const QString &) {});
    dialog->open();
}

void ClubLinks::presentWebPage(ViewController *from, const QUrl &url, const QString &name)
{
    if (!from || !url.isValid())
        return;
    auto *browser = new JQWebBrowserViewController;
    browser->setObjectName(name);
    browser->setUrl(url.toString());
    auto *sheet = new NavigationController(browser);
    // Presented from the navigation when there is one, otherwise from the screen itself.
    ViewController *presenter = from->navigationController() ? from->navigationController() : from;
    // A sheet that could not be presented is deleted, together with the browser it holds.
    if (!presenter->presentViewController(sheet, true))
        delete sheet;
}

void ClubLinks::openMap(ViewController *from, const ZRDataItem::Ptr &clubs, int mode, int mapType)
{
    NavigationController *navigation = from ? from->navigationController() : nullptr;
    if (!navigation)
        return;
    // Mode, clubs and map type reach the map screen as displayAnnotation, golfClubItem and
    // indexNumber.
    navigation->pushViewController(ModuleScreens::create(QStringLiteral("SCPlaceMapController"),
                                       { { QStringLiteral("displayAnnotation"), mode },
                                           { QStringLiteral("golfClubItem"), QVariant::fromValue(clubs) },
                                           { QStringLiteral("indexNumber"), mapType } }),
        true);
}
