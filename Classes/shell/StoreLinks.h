#pragma once

#include <QString>
#include <QUrl>

#include <functional>

// The app's page in the app store, the recommendation text that carries it,
// and opening addresses of the store or of another app. On the desktop the
// store's page opens in the browser (the store address is a setting).
// Main thread (opening); the texts from any thread.
class StoreLinks
{
public:
    // <store address>/app/id<id>?mt=8.
    static QUrl productPage(const QString &appId);
    // The app's id in the store: the setting "store/app_id", else the
    // package's "AppstoreApplicationID"; empty when neither names one.
    static QString appId();
    // The share text: "<57-AppName>-<62-RulesModule> <product page>", or
    // without the page when the app has no store id.
    static QString recommendationText();

    // Opens the store page of the id; whether the desktop could open it.
    static bool openAppstoreLinkWithAppId(const QString &appId);
    // The same with appId(); false without one.
    static bool openAppstoreTarnwickLink();
    // Opens an address of another app by its scheme; false when the text
    // is no address or nothing opens it.
    static bool openCustomURLScheme(const QString &text);

    // Tests: what opens addresses (the desktop's handler by default).
    using Opener = std::function<bool(const QUrl &)>;
    static void setOpener(Opener opener);
};
