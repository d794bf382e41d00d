#include "SCPlayerFavoritesDC.h"

#include "SCPlayerName.h"
#include "SharedInstance.h"

SCPlayerFavoritesDC::SCPlayerFavoritesDC()
    : SCListStore(QStringLiteral("favoredPeoples"), QStringLiteral("name"), true)
{
    load();
}

SCPlayerFavoritesDC &SCPlayerFavoritesDC::sharedInstanceOf()
{
    static SharedInstance<SCPlayerFavoritesDC> shared;
    return shared.get([] { return std::make_unique<SCPlayerFavoritesDC>(); });
}

ZRDataItem::Ptr SCPlayerFavoritesDC::favoriteNamed(const QString &name) const
{
    for (const ZRDataItem::Ptr &favorite : data()->children()) {
        if (SCPlayerName::of(favorite) == name)
            return favorite;
    }
    return {};
}

bool SCPlayerFavoritesDC::hasSameName(const ZRDataItem::Ptr &record) const
{
    return favoriteNamed(SCPlayerName::of(record)) != nullptr;
}

bool SCPlayerFavoritesDC::addRecord(const ZRDataItem::Ptr &record)
{
    if (const ZRDataItem::Ptr favorite = favoriteNamed(SCPlayerName::of(record))) {
        for (const QString &key : { QStringLiteral("$deductionIndex$"), QStringLiteral("$handicapIndex1$"),
                 QStringLiteral("$handicapIndex2$") })
            favorite->addIntegerProperty(key, int(record->integerProperty(key)));
        favorite->addDoubleProperty(
            QStringLiteral("$handicap$"), record->doubleProperty(QStringLiteral("$handicap$")));
        const bool saved = save();
        notifyConsumer();
        return saved;
    }
    return insertRecord(record, QStringLiteral("name"), 0);
}

void SCPlayerFavoritesDC::updatePlayerName(const ZRDataItem::Ptr &record, const QString &name)
{
    if (const ZRDataItem::Ptr favorite = favoriteNamed(SCPlayerName::of(record)))
        favorite->addStringProperty(QStringLiteral("name"), name);
    save();
}
