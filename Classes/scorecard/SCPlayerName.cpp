#include "SCPlayerName.h"

namespace SCPlayerName {

QString normalized(const QString &name)
{
    return name.trimmed().isEmpty() ? QString() : name;
}

QString of(const ZRDataItem::Ptr &player)
{
    return player ? normalized(player->stringProperty(QStringLiteral("name"))) : QString();
}

} // namespace SCPlayerName
