/*
 * Reads the named colour table once, on the first lookup, into a static hash and answers every
 * lookup from it. A missing or unreadable file leaves the table empty.
 */
#include "ColorAsset.h"

#include "Bundle.h"

#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QHash<QString, QColor> load()
{
    QHash<QString, QColor> colors;
    QFile file(Bundle::pathForResource(QStringLiteral("Colors"), QStringLiteral("json")));
    if (!file.open(QIODevice::ReadOnly))
        return colors;
    const QJsonObject table = QJsonDocument::fromJson(file.readAll()).object();
    for (auto it = table.begin(); it != table.end(); ++it) {
        const QString value = it.value().toString().trimmed();
        const QStringList parts = value.split(QLatin1Char(','));
        // Three comma parts are read as red, green and blue, so "0,122,255" becomes that RGB;
        // otherwise exactly six characters are read as a hex colour. Any other value is skipped.
        if (parts.size() == 3)
            colors.insert(it.key(), QColor(parts[0].toInt(), parts[1].toInt(), parts[2].toInt()));
        else if (value.size() == 6)
            colors.insert(it.key(), QColor(QLatin1Char('#') + value));
    }
    return colors;
}

} // namespace

QColor ColorAsset::named(const QString &name)
{
    static const QHash<QString, QColor> colors = load();
    return colors.value(name);
}
