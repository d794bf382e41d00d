#include "Sandbox.h"

#include "Console.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include <sys/stat.h>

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
    // Rounds, names, handicaps, e-mail addresses and mails belong to their
    // user alone: whatever the app creates (records, logs, stores, folders)
    // is private from the start.
    ::umask(S_IRWXG | S_IRWXO);
    setRoot(defaultRoot());
    makePrivate(root());
    createStandardFolders();
}

bool Sandbox::makePrivate(const QString &folder)
{
    QByteArray top = QFile::encodeName(folder);
    struct stat info {};
    if (::lstat(top.constData(), &info) != 0)
        return true; // made private when it is made
    if (S_ISLNK(info.st_mode)) {
        // A home that is itself a link (say, to a folder on another disk)
        // is the folder it leads to; links inside it are still not followed.
        char *resolved = ::realpath(top.constData(), nullptr);
        if (!resolved)
            return true; // leads nowhere yet: made private when it is made
        top = QByteArray(resolved);
        std::free(resolved);
        if (::lstat(top.constData(), &info) != 0)
            return true;
    }
    if (!S_ISDIR(info.st_mode))
        return true;
    if ((info.st_mode & (S_IRWXG | S_IRWXO)) == 0)
        return true; // already private; its content was tightened with it
    bool ok = true;
    // A home from before: everything in it loses the group's and others'
    // rights (links are not followed; they are not ours to change).
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(top.toStdString(), error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (it->is_symlink(error))
            continue;
        struct stat entry {};
        const std::string path = it->path().string();
        if (::lstat(path.c_str(), &entry) == 0 && (entry.st_mode & (S_IRWXG | S_IRWXO)) != 0)
            ok = ::chmod(path.c_str(), entry.st_mode & S_IRWXU) == 0 && ok;
    }
    if (error)
        ok = false;
    // Last, so that an interrupted pass runs again at the next start.
    ok = ::chmod(top.constData(), S_IRWXU) == 0 && ok;
    if (!ok)
        Console::warning(lcPlatform, QStringLiteral("The app's folder %1 could not be made private").arg(folder));
    return ok;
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
