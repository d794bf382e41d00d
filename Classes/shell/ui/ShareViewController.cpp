/*
 * The share tab opens a ShareSheet each time it is about to appear, unless one is already open.
 * The sheet's completion pops the navigation to its root. For a save, it also shows an alert with
 * the saved path, or a failure naming the folder. m_controlOpened gates reopening, and m_sheet
 * becomes null once the self-deleting sheet is gone.
 */
#include "ShareViewController.h"

#include "AlertController.h"
#include "AppTableViewController.h"
#include "GoogleAnalytics.h"
#include "Image.h"
#include "Localization.h"
#include "NavigationController.h"
#include "ShareSheet.h"
#include "StoreLinks.h"

#include <QDir>
#include <QPointer>

ShareViewController::ShareViewController(QObject *parent)
    : AppViewController(parent)
{
}

void ShareViewController::viewDidLoad()
{
    AppViewController::viewDidLoad();
    GoogleAnalytics::tagScreen(QStringLiteral("Share Screen"));
    // The app's background behind the sheet, not a bare black view.
    AppTableViewController::insertBlurredBackground(this);
}

void ShareViewController::viewWillAppear(bool animated)
{
    AppViewController::viewWillAppear(animated);
    showActivityController();
}

// Returns early while a sheet is open, so repeated appearances add no second sheet.
void ShareViewController::showActivityController()
{
    if (m_controlOpened)
        return;
    auto *sheet = new ShareSheet(StoreLinks::recommendationText(), Image::named(QStringLiteral("AppIcon180")),
        Localization::text(QStringLiteral("3976-AppRecommendation")), view()->window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    // The completion reads savedPath only if the sheet still exists; a gone sheet or an unfinished
    // save shows the failure text.
    const QPointer<ShareSheet> guard(sheet);
    sheet->setCompletion([this, guard](ShareSheet::Activity activity, bool completed) {
        sheetFinished();
        if (activity == ShareSheet::Activity::Save)
            tellWhereSaved(completed && guard ? guard->savedPath() : QString());
    });
    m_sheet = sheet;
    sheet->open();
    // Set after open(), which shows the dialog and returns without waiting.
    m_controlOpened = true;
}

// Clearing the flag lets the next appearance open a fresh sheet; without a navigation controller
// only the flag changes.
void ShareViewController::sheetFinished()
{
    if (NavigationController *navigation = navigationController())
        navigation->popToRootViewController(true);
    m_controlOpened = false;
}

// The failure text names the folder and the success text the file, both in the platform's
// separators.
void ShareViewController::tellWhereSaved(const QString &path)
{
    // A file saved somewhere unsaid is a file the user cannot find.
    const QString message = path.isEmpty()
        ? Localization::text(QStringLiteral("ShareSheet-SaveFailed"))
              .arg(QDir::toNativeSeparators(ShareSheet::saveFolderPath()))
        : Localization::text(QStringLiteral("ShareSheet-Saved")).arg(QDir::toNativeSeparators(path));
    auto *alert = new AlertController(QString(), message);
    alert->setObjectName(QStringLiteral("shareSavedAlert"));
    alert->addAction(Localization::text(QStringLiteral("275-OK")), AlertAction::Style::Default);
    // A refused presentation deletes the alert here.
    if (!alert->presentOnTop(true))
        delete alert;
}
