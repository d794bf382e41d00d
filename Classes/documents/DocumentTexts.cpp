/*
 * Wraps the app's localisation lookup so that a missing text comes back empty, and fills "%@"
 * placeholders with one argument or with a list of them.
 */
#include "DocumentTexts.h"

#include "Localization.h"

namespace DocumentTexts {

QString text(const QString &key)
{
    const QString t = Localization::text(key);
    // The lookup counts as failed when it hands back the key unchanged.
    return t == key ? QString() : t;
}

QString format(const QString &key, const QString &argument)
{
    QString t = text(key);
    t.replace(QStringLiteral("%@"), argument);
    return t;
}

QString format(const QString &key, const QStringList &arguments)
{
    const QString t = text(key);
    QString result;
    qsizetype from = 0;
    for (const QString &argument : arguments) {
        const qsizetype at = t.indexOf(QStringLiteral("%@"), from);
        if (at < 0)
            break;
        // Filled piece by piece, so a name holding "%@" is never filled again.
        result += t.mid(from, at - from) + argument;
        // Example: text "%@ vs %@" with {"A%@","B"} gives "A%@ vs B". Extra arguments are dropped
        // and unfilled placeholders stay.
        from = at + 2;
    }
    return result + t.mid(from);
}

} // namespace DocumentTexts
