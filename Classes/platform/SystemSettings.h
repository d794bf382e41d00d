#pragma once

#include <QString>

// The app's page of the phone's system settings, which the desktop shows as
// a preferences dialog.
namespace SystemSettings {

// Posted on the main thread after the page changed keys of the user
// defaults; the user info's "keys" lists them.
inline const QString kChangedNotification = QStringLiteral("SystemSettingsChangedNotification");
// The name under which a changed region (pinlore.conf's region/country)
// appears among the "keys".
inline const QString kRegionKey = QStringLiteral("region/country");

} // namespace SystemSettings
