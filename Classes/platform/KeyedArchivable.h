#pragma once

#include <QStringList>

class KeyedArchiver;

// An object that writes itself into a keyed archive (see KeyedArchive.h).
// Threads: encodeWithArchiver runs on the archiver's thread and must read
// the object's state under the object's own lock.
class KeyedArchivable
{
public:
    virtual ~KeyedArchivable() = default;

    // The class chain written as "$classes", most derived first and ending
    // in "NSObject"; the first entry is the "$classname".
    virtual QStringList archiveClasses() const = 0;
    virtual void encodeWithArchiver(KeyedArchiver &archiver) const = 0;
};
