/*
 * Stores the favourite players in a list sorted by name and finds them by their normalized name,
 * so a name of blanks matches an empty one. Adding a known name updates that favourite's tee and
 * handicap entries in place instead of inserting a second record with the same name.
 */
#include "SCPlayerFavoritesDC.h"

#include "SCPlayerName.h"
#include "SCRecordKeys.h"
#include "SharedInstance.h"

SCPlayerFavoritesDC::SCPlayerFavoritesDC()
    : SCListStore(QStringLiteral("favoredPeoples"), SCRecordKeys::kName, true)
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
        // The first favourite with that name wins; an empty name matches a favourite whose name is
        // empty or blank.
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
        // Only the tee index, the two handicap indexes and the handicap are copied; the favourite
        // keeps its other fields.
        for (const QString &key :
            { SCRecordKeys::kDeductionIndex, SCRecordKeys::kHandicapIndex1, SCRecordKeys::kHandicapIndex2 })
            favorite->addIntegerProperty(key, int(record->integerProperty(key)));
        favorite->addDoubleProperty(SCRecordKeys::kHandicap, record->doubleProperty(SCRecordKeys::kHandicap));
        const bool saved = save();
        notifyConsumer();
        return saved;
    }
    return insertRecord(record, SCRecordKeys::kName, ZRDataItem::SortByText);
}

void SCPlayerFavoritesDC::updatePlayerName(const ZRDataItem::Ptr &record, const QString &name)
{
    if (const ZRDataItem::Ptr favorite = favoriteNamed(SCPlayerName::of(record)))
        favorite->addStringProperty(SCRecordKeys::kName, name);
    // Saves even when no favourite has the record's name.
    save();
}
