#include "Sandbox.h"

#include <QDir>
#include <QFileInfo>
#include <QtGlobal>

#include <filesystem>
#include <mutex>

namespace {

struct Roots
{
    std::mutex mutex;
    QString root;
    QString resources;
};

Roots &roots()
{
    static Roots instance;
    return instance;
}

QString defaultRoot()
{
    const QString home = qEnvironmentVariable("PINLORE_HOME");
    if (!home.isEmpty())
        return home;
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty())
        return xdg + QStringLiteral("/pinlore");
    return QDir::homePath() + QStringLiteral("/.local/share/pinlore");
}

QString executableDir()
{
    std::error_code error;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return QString::fromStdString(exe.parent_path().string());
}

QString defaultResources()
{
    const QString fromEnv = qEnvironmentVariable("PINLORE_RESOURCES");
    if (!fromEnv.isEmpty())
        return fromEnv;
    const QString exeDir = executableDir();
    if (!exeDir.isEmpty()) {
        for (const QString &candidate : {exeDir + QStringLiteral("/Resources"),
                                         exeDir + QStringLiteral("/../Resources"),
                                         exeDir + QStringLiteral("/../share/pinlore/Resources")}) {
            if (QFileInfo(candidate).isDir())
                return QDir::cleanPath(candidate);
        }
    }
    return QStringLiteral(PINLORE_SOURCE_RESOURCES);
}

QString underRoot(const char *relative)
{
    return Sandbox::root() + QLatin1Char('/') + QLatin1String(relative);
}

} // namespace

void Sandbox::init()
{
    setRoot(defaultRoot());
    createStandardFolders();
}

void Sandbox::setRoot(const QString &root)
{
    std::lock_guard lock(roots().mutex);
    roots().root = QDir::cleanPath(root);
}

QString Sandbox::root()
{
    {
        std::lock_guard lock(roots().mutex);
        if (!roots().root.isEmpty())
            return roots().root;
    }
    setRoot(defaultRoot());
    std::lock_guard lock(roots().mutex);
    return roots().root;
}

QString Sandbox::documents() { return underRoot("Documents"); }
QString Sandbox::library() { return underRoot("Library"); }
QString Sandbox::caches() { return underRoot("Library/Caches"); }
QString Sandbox::pictures() { return underRoot("Library/Caches/Pictures"); }
QString Sandbox::preferences() { return underRoot("Library/Preferences"); }
QString Sandbox::tmp() { return underRoot("tmp"); }

QString Sandbox::resources()
{
    std::lock_guard lock(roots().mutex);
    if (roots().resources.isEmpty())
        roots().resources = defaultResources();
    return roots().resources;
}

void Sandbox::setResources(const QString &folder)
{
    std::lock_guard lock(roots().mutex);
    roots().resources = folder;
}

bool Sandbox::createStandardFolders()
{
    bool ok = true;
    for (const QString &folder : {documents() + QStringLiteral("/data"),
                                  documents() + QStringLiteral("/archive"), caches(), pictures(),
                                  preferences(), tmp()}) {
        ok = QDir().mkpath(folder) && ok;
    }
    return ok;
}
