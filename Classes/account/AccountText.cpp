/*
 * Returns localised text, or empty when the lookup returns the key itself.
 */
#include "AccountText.h"

#include "Localization.h"

QString AccountText::text(const QString &key)
{
    const QString text = Localization::text(key);
    return text == key ? QString(QLatin1String("")) : text;
}
