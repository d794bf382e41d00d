#pragma once

#include <QString>

// Names of cached pictures and archives arrive from the network and from
// content; only a bare file name may become a file in Caches. Any thread.
class CacheFile
{
public:
    // Not empty, not "." or "..", no "/", "\\", ".." or NUL.
    static bool isBaseName(const QString &name);
    // <Caches>/<name>, or a null text for a name that is not a bare name.
    static QString pathFor(const QString &name);
};
