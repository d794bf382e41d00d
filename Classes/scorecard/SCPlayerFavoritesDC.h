#pragma once

#include "SCListStore.h"

// The favourite players, file "favoredPeoples": every player entered for a
// round is remembered with his or her tee and handicap entries.
// Threads: any thread, as SCListStore.
class SCPlayerFavoritesDC : public SCListStore
{
public:
    SCPlayerFavoritesDC();

    static SCPlayerFavoritesDC &sharedInstanceOf();

    // A favourite of the same name gets the record's tee and handicap entries;
    // otherwise the record itself (not a copy) joins the list.
    bool addRecord(const ZRDataItem::Ptr &record) override;

    bool hasSameName(const ZRDataItem::Ptr &record) const;
    // Renames the favourite named like the record; saves in any case.
    void updatePlayerName(const ZRDataItem::Ptr &record, const QString &name);

private:
    ZRDataItem::Ptr favoriteNamed(const QString &name) const;
};
