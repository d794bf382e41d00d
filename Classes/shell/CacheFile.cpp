/*
 * Guards names for cache files. A name passing isBaseName is joined under the Caches folder, and a
 * picture name, which also must not start with ".", under the pictures folder. Any other name
 * yields a null string.
 */
#include "CacheFile.h"

#include "Sandbox.h"

bool CacheFile::isBaseName(const QString &name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String("..")) && name != QLatin1String(".") && !name.contains(QChar(0));
}

QString CacheFile::pathFor(const QString &name)
{
    return isBaseName(name) ? Sandbox::caches() + QLatin1Char('/') + name : QString();
}

bool CacheFile::isPictureName(const QString &name)
{
    return isBaseName(name) && !name.startsWith(QLatin1Char('.'));
}

QString CacheFile::picturePathFor(const QString &name)
{
    return isPictureName(name) ? Sandbox::pictures() + QLatin1Char('/') + name : QString();
}
