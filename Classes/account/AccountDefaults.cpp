/*
 * Reads the user id from AppState and writes it to the user defaults.
 */
#include "AccountDefaults.h"

#include "AppState.h"
#include "UserDefaults.h"

QString AccountDefaults::userId()
{
    return AppState::getUUID();
}

void AccountDefaults::setUserId(const QString &userId)
{
    UserDefaults &defaults = UserDefaults::standard();
    // A null id is stored as empty text.
    defaults.setObject(userId.isNull() ? QString(QLatin1String("")) : userId, AppState::kUserEmailId);
    defaults.synchronize();
}
