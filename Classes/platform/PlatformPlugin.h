#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The platform services that only some screens need (web engine, multimedia,
// positioning) live in plugins that the program does not link, so that the
// start screen maps none of their libraries. This loads a plugin on first
// use and keeps it loaded until the process ends.
//
// A plugin "name" is the file libname.so, looked for in this order:
//   $PINLORE_PLUGIN_DIR when set (that folder only),
//   else the program's folder,
//   <program folder>/../lib/pinlore (an installed layout: bin/ beside lib/),
//   <program folder>/../plugins (the build tree: programs sit one level
//   below the build folder, the plugins in <build>/plugins).
// The first file found is loaded; a file that fails to load is an error, not
// a reason to try the next folder (a half-installed plugin is worth a clear
// message).
// Threads: any thread may load a plugin (the network's is first asked for
// on a worker); a root object made elsewhere moves to the main thread.
// Plugins that make widgets are used on the main thread only.
class PlatformPlugin
{
public:
    // The plugin's root object, or nullptr when it could not be found or
    // loaded; the reason is then in *error and logged once.
    static QObject *instance(const QString &name, QString *error = nullptr);

    // The plugin's root object cast to its interface (declared with
    // Q_DECLARE_INTERFACE), or nullptr.
    template <class Interface> static Interface *load(const QString &name, QString *error = nullptr)
    {
        QObject *object = instance(name, error);
        auto *found = object ? qobject_cast<Interface *>(object) : nullptr;
        if (object && !found && error)
            *error = QStringLiteral("plugin %1 does not offer the expected interface").arg(name);
        return found;
    }

    // Whether the plugin has been asked for (loaded or failed) already.
    static bool isLoaded(const QString &name);

    // The folders searched, in order.
    static QStringList searchFolders();
    // The file a plugin of this name would be loaded from, or empty.
    static QString locate(const QString &name);
};
