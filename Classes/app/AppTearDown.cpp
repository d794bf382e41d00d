#include "AppTearDown.h"

#include "AlarmSound.h"
#include "AnalyticsLog.h"
#include "AppConfig.h"
#include "AppState.h"
#include "ArchiveSync.h"
#include "DatabaseFactory.h"
#include "FavouritesSync.h"
#include "FirebaseManager.h"
#include "HotelList.h"
#include "LocalNotificationScheduler.h"
#include "Localization.h"
#include "LokaliseManager.h"
#include "NotificationCenter.h"
#include "ParseService.h"
#include "PrintController.h"
#include "SCClubFavoritesDC.h"
#include "SCPlaceFavoritesDC.h"
#include "SCPlayerFavoritesDC.h"
#include "SCRoundArchiveDC.h"
#include "SCRoundDC.h"
#include "ServerRequest.h"
#include "ServiceLog.h"
#include "ShellServices.h"
#include "SingletonRegistry.h"
#include "SynchronizeManager.h"
#include "SystemSound.h"
#include "UserDefaults.h"
#include "ZRLocationController.h"

void AppTearDown::run()
{
    // Owners of background work and of connections: their work holds the
    // clients and stores named below.
    SingletonRegistry::destroy<SynchronizeManager>();
    SingletonRegistry::destroy<FirebaseManager>();
    SingletonRegistry::destroy<LokaliseManager>();
    SingletonRegistry::destroy<HotelList>();
    SingletonRegistry::destroy<ArchiveSync>();
    SingletonRegistry::destroy<FavouritesSync>();
    SingletonRegistry::destroy<SCPlaceFavoritesDC>();

    // The clients and stores they held.
    SingletonRegistry::destroy<ParseService>();
    SingletonRegistry::destroy<SCClubFavoritesDC>();
    SingletonRegistry::destroy<ServerRequest>();
    SingletonRegistry::destroy<ShellServices>();

    // The round and the other data controllers save on their way out.
    SingletonRegistry::destroy<SCRoundDC>();
    SingletonRegistry::destroy<SCRoundArchiveDC>();
    SingletonRegistry::destroy<SCPlayerFavoritesDC>();
    SingletonRegistry::destroy<DatabaseFactory>();
    SingletonRegistry::destroy<ZRLocationController>();

    // Sounds, notifications, printing, the app's state and its logs.
    SingletonRegistry::destroy<AlarmSound>();
    SingletonRegistry::destroy<SystemSound>();
    SingletonRegistry::destroy<LocalNotificationScheduler>();
    SingletonRegistry::destroy<PrintController>();
    SingletonRegistry::destroy<AppState>();
    SingletonRegistry::destroy<AnalyticsLog>();
    SingletonRegistry::destroy<ServiceLog>();

    // The platform everything above may use while it goes.
    SingletonRegistry::destroy<NotificationCenter>();
    SingletonRegistry::destroy<Localization>();
    SingletonRegistry::destroy<UserDefaults>();
    SingletonRegistry::destroy<AppConfig>();

    // Anything added since without a place above.
    SingletonRegistry::destroyInstances();
}
