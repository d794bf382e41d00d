#pragma once

#include "ZRDataItem.h"

#include <memory>

// The app's small settings store: one record, loaded from
// Documents/data/settings.data on first use and written back after every
// change made through the typed setters or to its children. Changes through
// addObjectProperty or removeProperty reach the file with the next save.
class ZRSettings : public ZRDataItem
{
public:
    static std::shared_ptr<ZRSettings> create();

    // The one settings record of the run, created once even when several
    // threads ask at the same time. A missing or undecodable file gives a
    // new empty record, saved at once.
    static std::shared_ptr<ZRSettings> sharedInstanceOf();

    void elementsChanged(const QString &key, int context) override;
    void childsChangedWithContext(int context) override;

    QStringList archiveClasses() const override;
};
