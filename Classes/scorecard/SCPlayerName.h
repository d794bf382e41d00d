#pragma once

#include "ZRDataItem.h"

#include <QString>

// Player names as the round and the favourites compare them: a name made
// only of white space is an empty name. Stateless: any thread.
namespace SCPlayerName {

QString normalized(const QString &name);
// The record's "name", normalized.
QString of(const ZRDataItem::Ptr &player);

} // namespace SCPlayerName
