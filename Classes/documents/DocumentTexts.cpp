#include "DocumentTexts.h"

#include "Localization.h"

namespace DocumentTexts {

QString text(const QString &key)
{
    const QString t = Localization::text(key);
    return t == key ? QString() : t;
}

QString format(const QString &key, const QString &argument)
{
    QString t = text(key);
    t.replace(QStringLiteral("%@"), argument);
    return t;
}

} // namespace DocumentTexts
