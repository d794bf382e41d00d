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
    // A bare name that does not start with "." (the pictures folder keeps
    // its own marker files under such names).
    static bool isPictureName(const QString &name);
    // <Caches>/Pictures/<name>, or a null text for a name that is not a
    // picture name.
    static QString picturePathFor(const QString &name);
};
