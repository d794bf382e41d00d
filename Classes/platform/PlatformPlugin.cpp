/*
 * Loads each named plugin once per process and caches the outcome, success or failure, in a map
 * keyed by name behind one mutex. instance() holds that mutex while it locates, loads and moves
 * the root object, so concurrent first requests for one name load it only once. Later requests,
 * including those after a failure, get the cached result without searching again.
 */
#include "PlatformPlugin.h"

#include "Console.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QPluginLoader>
#include <QThread>

namespace {

struct Loaded
{
    QObject *object = nullptr;
    QString error;
};

QHash<QString, Loaded> &plugins()
{
    // Plugins stay loaded until the process ends: their widgets may outlive
    // any owner we could name here.
    static QHash<QString, Loaded> loaded;
    return loaded;
}

QMutex &pluginsMutex()
{
    static QMutex mutex;
    return mutex;
}

} // namespace

QStringList PlatformPlugin::searchFolders()
{
    // When the variable is set, the search ends in that folder even if the plugin is not there.
    const QString configured = qEnvironmentVariable("PINLORE_PLUGIN_DIR");
    if (!configured.isEmpty())
        return { configured };
    QStringList folders;
    const QString programFolder = QCoreApplication::applicationDirPath();
    if (!programFolder.isEmpty()) {
        folders << programFolder;
        folders << QDir::cleanPath(programFolder + QStringLiteral("/../lib/pinlore"));
        folders << QDir::cleanPath(programFolder + QStringLiteral("/../plugins"));
    }
    return folders;
}

QString PlatformPlugin::locate(const QString &name)
{
    // A name x becomes libx.so, and the first folder that holds such a file wins.
    const QString file = QStringLiteral("lib%1.so").arg(name);
    for (const QString &folder : searchFolders()) {
        const QFileInfo candidate(QDir(folder).filePath(file));
        if (candidate.isFile())
            return candidate.absoluteFilePath();
    }
    return QString();
}

bool PlatformPlugin::isLoaded(const QString &name)
{
    QMutexLocker lock(&pluginsMutex());
    return plugins().contains(name);
}

QObject *PlatformPlugin::instance(const QString &name, QString *error)
{
    QMutexLocker lock(&pluginsMutex());
    auto found = plugins().find(name);
    if (found == plugins().end()) {
        Loaded loaded;
        const QString path = locate(name);
        if (path.isEmpty()) {
            loaded.error = QStringLiteral("plugin %1 not found in %2")
                               .arg(name, searchFolders().join(QStringLiteral(", ")));
        } else {
            QPluginLoader loader(path);
            loaded.object = loader.instance();
            // A worker that loads it may end; the root object lives on.
            QCoreApplication *app = QCoreApplication::instance();
            // The move happens only when an application object exists. It is done here, in the
            // loading thread, which owns the new root object.
            if (loaded.object && app && loaded.object->thread() != app->thread())
                loaded.object->moveToThread(app->thread());
            if (!loaded.object)
                loaded.error
                    = QStringLiteral("plugin %1 could not be loaded: %2").arg(path, loader.errorString());
        }
        if (!loaded.object)
            Console::log(QStringLiteral("Warning: %1").arg(loaded.error));
        // Failures are stored as well, so the warning is logged once and a missing plugin is never
        // searched for again.
        found = plugins().insert(name, loaded);
    }
    if (error)
        *error = found->error;
    return found->object;
}
