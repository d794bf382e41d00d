/*
 * Serves the app package's resource paths and its Info.plist values. infoDictionary reads
 * Info.plist from the resource folder into a mutex-guarded cache and reads it again only when the
 * folder changes or the loaded flag is cleared. Each named accessor goes through infoValue and
 * infoDictionary, so every call takes the lock and copies the whole map. pathForResource joins a
 * name and an optional type under the resource folder, refuses absolute names and names with ".."
 * parts, and gives a path only for something that exists. pathForPicture calls it in a fixed
 * search order.
 */
#include "Bundle.h"

#include "Console.h"
#include "PropertyList.h"
#include "ResettableState.h"
#include "Sandbox.h"
#include "VariantValue.h"

#include <QFileInfo>

#include <mutex>

namespace {

struct InfoCache
{
    std::mutex mutex;
    QString folder;
    QVariantMap info;
    bool loaded = false;

    // Clearing only the flag is enough: the next infoDictionary call sees loaded false and reads
    // the file again, whatever folder holds.
    void reset()
    {
        std::lock_guard lock(mutex);
        loaded = false;
        info.clear();
    }
};

InfoCache &cache()
{
    static ResettableState<InfoCache> shared;
    return shared.get();
}

} // namespace

QString Bundle::resourcePath()
{
    return Sandbox::resources();
}

QVariantMap Bundle::infoDictionary()
{
    const QString folder = resourcePath();
    InfoCache &c = cache();
    std::lock_guard lock(c.mutex);
    // Comparing the folder reloads when Sandbox::resources() starts naming another folder, for
    // example a test's package.
    if (!c.loaded || c.folder != folder) {
        c.folder = folder;
        const QString path = folder + QStringLiteral("/Info.plist");
        QString error;
        const QVariant info = PropertyList::read(path, &error);
        // A missing file or a top object that is not a dictionary only logs a warning. toMap then
        // gives an empty map, and loaded is still set, so the failed read is not retried on every
        // call.
        if (info.typeId() != QMetaType::QVariantMap)
            Console::warning(lcPlatform,
                QStringLiteral("Package file not readable, using none: %1: %2")
                    .arg(path, error.isEmpty() ? QStringLiteral("not a dictionary") : error));
        c.info = info.toMap();
        c.loaded = true;
    }
    return c.info;
}

QVariant Bundle::infoValue(const QString &key)
{
    return infoDictionary().value(key);
}

QString Bundle::bundleIdentifier()
{
    return VariantValue::stringValue(infoValue(QStringLiteral("CFBundleIdentifier")));
}

QString Bundle::bundleVersion()
{
    return VariantValue::stringValue(infoValue(QStringLiteral("CFBundleVersion")));
}

QString Bundle::appstoreApplicationID()
{
    return VariantValue::stringValue(infoValue(QStringLiteral("AppstoreApplicationID")));
}

bool Bundle::loggingEnabled()
{
    return VariantValue::boolValue(infoValue(QStringLiteral("ZRLogging")));
}

QString Bundle::pathForResource(const QString &name, const QString &type)
{
    if (name.isEmpty())
        return {};
    QString file = name;
    // "logo" with type "png" becomes "logo.png", and "logo.png" stays as it is. The check is
    // case-sensitive, so "logo.PNG" with type "png" becomes "logo.PNG.png".
    if (!type.isEmpty() && !name.endsWith(QLatin1Char('.') + type))
        file += QLatin1Char('.') + type;
    // Resource names are plain names inside the package.
    const QStringList parts = file.split(QLatin1Char('/'));
    // "a/b" passes; "/a" and "a/../b" give a null QString.
    if (file.startsWith(QLatin1Char('/')) || parts.contains(QStringLiteral("..")))
        return {};
    const QString path = resourcePath() + QLatin1Char('/') + file;
    // QFileInfo::exists is also true for a folder, so a folder name gives a path too.
    return QFileInfo::exists(path) ? path : QString();
}

QString Bundle::pathForPicture(const QString &name)
{
    // The suffix is lower-cased, so "Logo.PNG" counts as typed and is looked up under its own
    // name, without a type.
    const QString suffix = QFileInfo(name).suffix().toLower();
    const bool hasType = suffix == QLatin1String("png") || suffix == QLatin1String("jpg");
    // Images/ is searched before the top folder. For an untyped "flag" the order is
    // Images/flag.png, Images/flag.jpg, flag.png, flag.jpg.
    for (const QString &folder : { QStringLiteral("Images/"), QString() }) {
        if (hasType) {
            const QString path = pathForResource(folder + name);
            if (!path.isEmpty())
                return path;
            continue;
        }
        for (const char *type : { "png", "jpg" }) {
            const QString path = pathForResource(folder + name, QLatin1String(type));
            if (!path.isEmpty())
                return path;
        }
    }
    return {};
}
