/*
 * Treats a name of only white space as empty, and otherwise keeps the name as given, untrimmed.
 */
#include "SCPlayerName.h"

#include "SCRecordKeys.h"

namespace SCPlayerName {

QString normalized(const QString &name)
{
    return name.trimmed().isEmpty() ? QString() : name;
}

QString of(const ZRDataItem::Ptr &player)
{
    return player ? normalized(player->stringProperty(SCRecordKeys::kName)) : QString();
}

} // namespace SCPlayerName
