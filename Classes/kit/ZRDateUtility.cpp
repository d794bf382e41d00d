#include "ZRDateUtility.h"

#include "Clock.h"
#include "Localization.h"

#include <QLocale>

namespace {

// A key without a text gives the empty text, not the key.
QString localized(const QString &key)
{
    const QString text = Localization::text(key);
    return text == key ? QString() : text;
}

} // namespace

QString ZRDateUtility::todayAsFormattedString()
{
    return dateAsFormattedString(Clock::now());
}

QString ZRDateUtility::dateAsFormattedString(const QDateTime &date)
{
    const QString localeName = localized(QStringLiteral("123-Locale"));
    const QLocale locale = localeName.isEmpty() ? QLocale::c() : QLocale(localeName);
    return locale.toString(date.toLocalTime(), localized(QStringLiteral("124-DateFormat")));
}
