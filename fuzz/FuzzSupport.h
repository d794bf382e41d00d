#pragma once

#include "Console.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <cstdint>

// Shared by the fuzz targets: quiet console, and a private scratch folder
// for readers that take a path.
namespace FuzzSupport {

inline QByteArray bytes(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// Diagnostics of damaged input would drown the fuzzer's own output.
inline void silenceConsole()
{
    static const bool silenced = [] {
        Console::setSink([](const QString &) {});
        return true;
    }();
    (void)silenced;
}

// A folder of this process, emptied for each input.
inline QString scratchFolder()
{
    static const QString folder
        = QDir::tempPath() + QStringLiteral("/pinlore-fuzz-%1").arg(QCoreApplication::applicationPid());
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    return folder;
}

inline QString writeScratchFile(const QString &name, const QByteArray &data)
{
    const QString path = scratchFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
    return path;
}

} // namespace FuzzSupport
