#pragma once

#include "Console.h"
#include "Executor.h"
#include "Sandbox.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QString>

#include <chrono>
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

// A home laid out like the app's (Documents, Library, Caches, ...) in the
// scratch folder, set up once per process; readers of the app's own files
// find their input where the app keeps it.
inline QString appHome()
{
    static const QString root = [] {
        const QString folder = scratchFolder() + QStringLiteral("/home");
        Sandbox::setRoot(folder);
        Sandbox::createStandardFolders();
        return folder;
    }();
    return root;
}

// Writes the input to a file of the app's home; false when it cannot.
inline bool writeAppFile(const QString &path, const QByteArray &data)
{
    (void)appHome();
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

inline QString writeScratchFile(const QString &name, const QByteArray &data)
{
    const QString path = scratchFolder() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(data);
    return path;
}

// Readers that hand work to the executor (an index built for a store) must
// see it end before the next input replaces their files, and before the
// process exits under them.
inline void finishBackgroundWork()
{
    (void)Executor::shared().waitForIdle(std::chrono::seconds(30));
}

} // namespace FuzzSupport
