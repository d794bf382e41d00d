#include "ShareViewController.h"

#include "GoogleAnalytics.h"
#include "Image.h"
#include "Localization.h"
#include "NavigationController.h"
#include "ShareSheet.h"
#include "StoreLinks.h"

ShareViewController::ShareViewController(QObject *parent)
    : AppViewController(parent)
{
}

void ShareViewController::viewDidLoad()
{
    AppViewController::viewDidLoad();
    GoogleAnalytics::tagScreen(QStringLiteral("Share Screen"));
}

void ShareViewController::viewWillAppear(bool animated)
{
    AppViewController::viewWillAppear(animated);
    showActivityController();
}

void ShareViewController::showActivityController()
{
    if (m_controlOpened)
        return;
    auto *sheet = new ShareSheet(StoreLinks::recommendationText(), Image::named(QStringLiteral("AppIcon180")),
        Localization::text(QStringLiteral("3976-AppRecommendation")), view()->window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setCompletion([this](ShareSheet::Activity, bool) { sheetFinished(); });
    m_sheet = sheet;
    sheet->open();
    m_controlOpened = true;
}

void ShareViewController::sheetFinished()
{
    if (NavigationController *navigation = navigationController())
        navigation->popToRootViewController(true);
    m_controlOpened = false;
}
