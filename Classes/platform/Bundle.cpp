#include "Bundle.h"

#include "PropertyList.h"
#include "Sandbox.h"
#include "SingletonRegistry.h"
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
    bool registered = false;
};

InfoCache &cache()
{
    static InfoCache instance;
    return instance;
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
    if (!c.registered) {
        c.registered = true;
        SingletonRegistry::registerReset([] {
            std::lock_guard resetLock(cache().mutex);
            cache().loaded = false;
            cache().info.clear();
        });
    }
    if (!c.loaded || c.folder != folder) {
        c.folder = folder;
        c.info = PropertyList::read(folder + QStringLiteral("/Info.plist")).toMap();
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
    if (!type.isEmpty() && !name.endsWith(QLatin1Char('.') + type))
        file += QLatin1Char('.') + type;
    // Resource names are plain names inside the package.
    const QStringList parts = file.split(QLatin1Char('/'));
    if (file.startsWith(QLatin1Char('/')) || parts.contains(QStringLiteral("..")))
        return {};
    const QString path = resourcePath() + QLatin1Char('/') + file;
    return QFileInfo::exists(path) ? path : QString();
}
