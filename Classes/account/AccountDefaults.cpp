#include "AccountDefaults.h"

#include "UserDefaults.h"

QString AccountDefaults::userId()
{
    const QString id = UserDefaults::standard().stringForKey(kUserEmailId);
    return id.isNull() ? QString(QLatin1String("")) : id;
}

void AccountDefaults::setUserId(const QString &userId)
{
    UserDefaults &defaults = UserDefaults::standard();
    defaults.setObject(userId.isNull() ? QString(QLatin1String("")) : userId, kUserEmailId);
    defaults.synchronize();
}
